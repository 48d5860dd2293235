// The editable banded grid of the report designer: cell borders, band
// borders and the gutter edge dragged with the mouse, the current cell or
// band resized with Ctrl and the arrows, sizes snapped to the steps GridX
// and GridY (one pixel with Shift; with Alt the neighbour gives up what a
// cell or band gains), cells selected by dragging and whole bands by their
// titles, and the selected cells deleted.
//
// The drag mode is the cursor: the vertical split drags a band's height,
// the horizontal split a width (a cell's, or the gutter's), the arrow
// selects.
#pragma once

#include "uiframework/forms/reports/banded/ar_grid_rep.h"

using TARMouseMoveEvent = Delegate<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;

class TAREditRep : public TARGridRep {
  KALO_CLASS(TAREditRep, TARGridRep)
 public:
  enum TDragMode : uint8_t { dmSelect, dmHeight, dmWidth };

  TAREditRep() : TAREditRep(nullptr) {}
  // Band titles shown, steps of 4 and a gutter of 100 unless set.
  explicit TAREditRep(TComponent* AOwner);

  // In every band of more than one cell the selected cells go, right to
  // left (a band left empty gets a fresh cell); a selected only cell stays.
  void DeleteSelCells();
  void SetCellWidth(TARCell* Cell, int32_t Width) { Cell->SetWidth(Width); }
  // One row of the cell even when merged.
  TRect FrameCellRect(int32_t Band, int32_t Cell) const override;
  uint16_t GridKeyDown(uint16_t Key, TShiftState Shift) override;

  // Mouse gestures in client pixels (what the widget's events call).
  void EditMouseMove(TShiftState Shift, int32_t X, int32_t Y, bool LeftHeld);
  void EditMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void EditMouseUp();
  TDragMode DragMode() const { return dragMode_; }

  bool DisableHeightEdit = false;
  bool HeightEditDisabled() const { return DisableHeightEdit; }
  void SetHeightEditDisabled(bool Value) { DisableHeightEdit = Value; }
  TNotifyEvent OnResizeGutter;
  TARMouseMoveEvent OnMouseMove;

 protected:
  bool WidgetEvent(QEvent* Event) override;

 private:
  void SetDragMode(TDragMode Mode);
  // Resizes Size (pixels) of an item towards Wanted (units), the next item
  // giving it up with Alt; false when the neighbour cannot.
  bool Resize(int32_t& Size, int32_t* Next, long double Wanted, long double Step, bool Alt);

  TDragMode dragMode_ = dmSelect;
  int32_t dragBand_ = -1, dragCell_ = -1;
  int32_t dragStartY_ = 0, dragStartHeight_ = 0;
  int32_t dragStartX_ = 0, dragStartWidth_ = 0;
  bool gutterDrag_ = false;
};
