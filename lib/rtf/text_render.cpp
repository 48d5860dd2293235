#include "lib/rtf/text_render.h"

#include <algorithm>
#include <cmath>

#include "lib/markup/print_parser.h"

namespace {

constexpr int32_t kDotsPerInch = 300;
// The column of the text is the pica's: ten characters an inch.
constexpr double kColumnDots = kDotsPerInch / 10.0;
// More blank lines than this between two lines say a picture or a jump
// stood there, not text that a reader needs to count.
constexpr int32_t kMostBlankLines = 3;

}  // namespace

tTextRender::tTextRender() {
  // As the RTF export lays out, so lines and pages break as on paper.
  UseA4Page(kDotsPerInch);
  pages_.emplace_back();
}

void tTextRender::TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) {
  if (Text.empty()) return;
  const double scale = Scale > 0 ? Scale : 1.0;
  const double left = X / scale - Paragraph().Left;
  tLine& line = pages_.back()[Y];
  line.Runs.push_back({static_cast<int32_t>(std::lround(std::max(0.0, left) / kColumnDots)), Text});
  line.Spacing = std::max(line.Spacing, GetInterLine(unPoint));
}

void tTextRender::EndPage() { pages_.emplace_back(); }

std::string tTextRender::Text() {
  std::string out;
  bool first = true;
  for (const auto& page : pages_) {
    if (page.empty()) continue;
    if (!first) out += "\r\n";
    first = false;
    bool top = true;
    int32_t lastY = 0;
    double lastSpacing = 0;
    for (const auto& [y, line] : page) {
      if (!top && lastSpacing > 0) {
        const int32_t blanks = static_cast<int32_t>(std::lround((y - lastY) / lastSpacing)) - 1;
        for (int32_t i = 0; i < std::min(blanks, kMostBlankLines); ++i) out += "\r\n";
      }
      top = false;
      lastY = y;
      lastSpacing = line.Spacing;
      std::vector<tRun> runs = line.Runs;
      std::stable_sort(runs.begin(), runs.end(),
                       [](const tRun& a, const tRun& b) { return a.Column < b.Column; });
      std::string text;
      for (const tRun& run : runs) {
        // A run never covers the one before it (a narrower font ran on).
        if (text.size() < static_cast<size_t>(run.Column)) text.resize(run.Column, ' ');
        text += run.Text;
      }
      text.erase(text.find_last_not_of(' ') + 1);
      out += text + "\r\n";
    }
  }
  return out;
}

std::string PrintMarkupText(const std::vector<std::string>& Lines) {
  auto* render = new tTextRender;
  TPrintParser parser(render);
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  parser.PrintPages(text, [render] {
    render->EndPage();
    return true;
  });
  return render->Text();
}
