// A flat push button that draws itself: a glyph and caption on its colour
// (or on the part of a background image that lies under it), a raised
// bevel that widens while the mouse is over it and a sunken one while it is
// pressed. Section buttons use it.
#pragma once

#include <cstdint>

#include "platform/widgets/graphic.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/stdctrls.h"

// Where the glyph stands beside the caption.
enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
KALO_ENUM_TYPE(TButtonLayout, "TButtonLayout",
               {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"})
// Kept for stored forms; every style draws flat.
enum TButtonStyle : uint8_t { bsAutoDetect, bsWin31, bsNew };
KALO_ENUM_TYPE(TButtonStyle, "TButtonStyle", {"bsAutoDetect", "bsWin31", "bsNew"})

class TFlatButton : public TButton {
  KALO_CLASS(TFlatButton, TButton)
 public:
  TFlatButton() : TFlatButton(nullptr) {}
  explicit TFlatButton(TComponent* AOwner);

  // Drawn under the button where the two overlap; not owned.
  TImage* Background() const { return background_; }
  void SetBackground(TImage* Value);
  // Bevels: at rest, while the mouse is over the button, while pressed.
  uint8_t BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(uint8_t Value) { SetAndRepaint(bevelWidth_, Value); }
  uint8_t BevelWidthM() const { return bevelWidthM_; }
  void SetBevelWidthM(uint8_t Value) { SetAndRepaint(bevelWidthM_, Value); }
  uint8_t BevelWidthDown() const { return bevelWidthDown_; }
  void SetBevelWidthDown(uint8_t Value) { SetAndRepaint(bevelWidthDown_, Value); }
  // Its bottom-left pixel's colour is drawn transparent.
  TBitmap* Glyph() const { return glyph_.get(); }
  // Replaces the glyph and repaints.
  void SetGlyph(TBitmap* Value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout Value);
  // The glyph's distance from the edge; -1 centres glyph and caption.
  // Values below -1 are refused.
  int32_t Margin() const { return margin_; }
  void SetMargin(int32_t Value);
  // How many images the glyph holds side by side (up, disabled, down,
  // held); cut to 1..4.
  int32_t NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int32_t Value);
  int32_t Spacing() const { return spacing_; }
  void SetSpacing(int32_t Value);
  TButtonStyle Style() const { return style_; }
  void SetStyle(TButtonStyle Value);

  bool MouseOver() const { return mouseOver_; }
  // Whether the last paint drew anything (it draws nothing off a form).
  bool Painted() const { return painted_; }

  bool WidgetEvent(QEvent* Event) override;

 private:
  void SetAndRepaint(uint8_t& Field, uint8_t Value);
  void Repaint();
  void Draw();

  TImage* background_ = nullptr;
  uint8_t bevelWidth_ = 1;
  uint8_t bevelWidthM_ = 2;
  uint8_t bevelWidthDown_ = 1;
  Owned<TBitmap> glyph_ = MakeOwned<TBitmap>();
  TButtonLayout layout_ = blGlyphLeft;
  int32_t margin_ = -1;
  int32_t numGlyphs_ = 1;
  int32_t spacing_ = 4;
  TButtonStyle style_ = bsAutoDetect;
  bool mouseOver_ = false;
  bool painted_ = false;
};
