// The document preview making the pages of a 200-page print stream (every
// page drawn into its QPicture through the print-markup interpreter),
// against drawing the same pages with the interpreter straight onto a
// QImage of the page's size.
#include <benchmark/benchmark.h>

#include <QImage>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "lib/markup/print_parser.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/preview/preview_text.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kPages = 200;
constexpr int kLinesPerPage = 60;

// Guests in 866 with a form feed after every page's lines.
const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    for (int p = 0; p < kPages; ++p) {
      for (int l = 0; l < kLinesPerPage; ++l)
        out.push_back("Guest " + std::to_string(p * kLinesPerPage + l) + "  room " +
                      std::to_string(100 + l) + "  nights " + std::to_string(l % 14));
      if (p + 1 < kPages) out.back() += "\f";
    }
    return out;
  }();
  return lines;
}

void BM_PreviewPages(benchmark::State& state) {
  StartWidgets();
  TJvDeviceInfo::ScreenDpiOverride = 96;
  for (auto _ : state) {
    TJvPreviewControl control(nullptr);
    control.BeginUpdate();
    TSPreviewRenderStrings renderer(nullptr);
    renderer.Strings = Lines();
    renderer.Restart();
    renderer.PrintPreview = &control;
    renderer.CreatePreview(false);
    benchmark::DoNotOptimize(control.GetPageCount());
    if (control.GetPageCount() != kPages) state.SkipWithError("wrong page count");
  }
}
BENCHMARK(BM_PreviewPages)->Unit(benchmark::kMillisecond);

void BM_DirectImages(benchmark::State& state) {
  StartWidgets();
  TJvDeviceInfo::ScreenDpiOverride = 96;
  TJvDeviceInfo device;
  for (auto _ : state) {
    std::string text;
    const std::vector<std::string>& lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      text += i + 1 < lines.size() ? lines[i] + "\r\n" : lines[i];
    int pages = 0;
    Owned<TPrintParser> parser;
    while (true) {
      QImage image(device.PageWidth, device.PageHeight, QImage::Format_RGB32);
      image.fill(Qt::white);
      TCanvas canvas(&image);
      auto* render = new tExtCanvasRender(&canvas, &device);
      if (parser == nullptr)
        parser = MakeOwned<TPrintParser>(render);
      else
        parser->SetRender(render);
      const bool done = parser->Print(text);
      canvas.Release();
      ++pages;
      if (done || text.empty()) break;
    }
    benchmark::DoNotOptimize(pages);
    if (pages != kPages) state.SkipWithError("wrong page count");
  }
}
BENCHMARK(BM_DirectImages)->Unit(benchmark::kMillisecond);

KALO_RATIO("preview_pages_vs_direct", "BM_PreviewPages", "BM_DirectImages");

}  // namespace
