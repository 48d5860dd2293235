// The text a person reads on the pages of a print-markup report, for the
// clipboard: the markup is interpreted as for printing (commands, embedded
// pictures and their data take no room in the text), and each run of text
// is put on its line at the character column of its place on the page.
// Pictures are left out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lib/rtf/rtf_render.h"

// A renderer that keeps the runs of text by page and line instead of
// drawing them. It measures as the RTF renderer does (an A4 page at 300
// dots per inch), so lines and pages break where they break on paper.
class tTextRender : public tRTFRender {
  KALO_CLASS(tTextRender, tRTFRender)
 public:
  tTextRender();
  void TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) override;
  void StretchDraw(const TRect&, TGraphic&, int32_t) override {}
  // The runs so far begin the next page.
  void EndPage();
  // The pages' lines (866), CR LF after each, trailing blanks cut; a
  // blank line between pages; blank lines where the page leaves a line
  // empty.
  std::string Text();

 private:
  struct tRun {
    int32_t Column;
    std::string Text;
  };
  struct tLine {
    std::vector<tRun> Runs;
    double Spacing = 0;  // dots from one line to the next in this line's font
  };
  std::vector<std::map<int32_t, tLine>> pages_;  // baseline -> line
};

// Lines of print markup (866) as the text of their pages (866).
std::string PrintMarkupText(const std::vector<std::string>& Lines);
