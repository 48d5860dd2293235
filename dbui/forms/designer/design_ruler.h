// A ruler beside the report designer's surface: centimetres along its
// length (a number at each centimetre, a longer mark at each half and short
// marks at each millimetre) and a red mark where the mouse stands.
//
// The ruler keeps its zero at Offset pixels from its own start, less the
// Start pixels that the surface is scrolled away; the window sets both
// whenever the surface scrolls and the position whenever the mouse moves.
#pragma once

#include <cstdint>

#include "platform/widgets/extctrls.h"

class QPainter;

class tDesignRuler : public TCustomControl {
  KALO_CLASS(tDesignRuler, TCustomControl)
 public:
  // Its thickness across, in screen pixels.
  static constexpr int kThickness = 22;

  tDesignRuler() : tDesignRuler(nullptr) {}
  explicit tDesignRuler(TComponent* AOwner);

  // Along the width (the top ruler) or along the height (the left one).
  bool Vertical() const { return vertical_; }
  void SetVertical(bool Value);
  int32_t Offset() const { return offset_; }
  void SetOffset(int32_t Value);
  int32_t Start() const { return start_; }
  void SetStart(int32_t Value);
  // The cursor's mark, in centimetres.
  double Position() const { return position_; }
  void SetPosition(double Value);

  // The pixel along the ruler where a length in centimetres stands.
  double PixelOf(double Centimetres) const;
  // The ruler drawn on Painter over its whole size, as Paint does.
  void PaintOn(QPainter& Painter);

 protected:
  void Paint() override;

 private:
  bool vertical_ = false;
  int32_t offset_ = 0, start_ = 0;
  double position_ = 0;
};
