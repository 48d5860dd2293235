#include "uiframework/forms/text_measure.h"

namespace {

// A canvas over the screen with Font (the default font when nil).
Owned<TCanvas> ScreenCanvas(TFont* Font) {
  auto canvas = MakeOwned<TCanvas>();
  if (Font != nullptr) canvas->Font()->Assign(Font);
  return canvas;
}

}  // namespace

TSize GetTextSize(TFont* Font, const std::string& Text) {
  Owned<TCanvas> canvas = ScreenCanvas(Font);
  return {canvas->TextWidth(Text), canvas->TextHeight(Text)};
}

int32_t GetTextWidth(TWinControl* Control, const std::string& Text) {
  return GetTextSize(Control->Font(), Text).cx;
}

int32_t GetTextWidth(TWinControl* Control, int32_t Count, char Ch) {
  // The metrics as the control's device hands them out, with no font of
  // the control chosen: the screen's default font.
  TTextMetric metrics = ScreenCanvas(nullptr)->TextMetric();
  int32_t w = Ch == ' ' ? MulDivRound(metrics.tmAveCharWidth + 1, Control->Font()->Size(),
                                      GetMinFormFontSize())
                        : GetTextWidth(Control, std::string(1, Ch));
  return metrics.tmOverhang + (w - metrics.tmOverhang) * Count;
}

int32_t GetTextHeight(TControl* Control) { return GetTextSize(Control->Font(), "Yy").cy; }

TTextMetric GetTextMetrics(TFont* Font) { return ScreenCanvas(Font)->TextMetric(); }
