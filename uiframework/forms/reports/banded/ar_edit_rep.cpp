// The report designer's editable banded grid.
#include "uiframework/forms/reports/banded/ar_edit_rep.h"

#include <QMouseEvent>
#include <QWidget>
#include <cmath>

#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/reports/banded/ar_rects.h"

namespace {}  // namespace

// Qt sends move events without a held button only to a widget that tracks the mouse. EditMouseMove
// picks the drag mode during just such moves, so without tracking no border could be grabbed. The
// steps and the gutter are filled in only where the base left them 0.
TAREditRep::TAREditRep(TComponent* AOwner) : TARGridRep(AOwner) {
  ShowRightMargin = true;
  SetShowBandTitle(true);
  if (GridX == 0) GridX = 4;
  if (GridY == 0) GridY = 4;
  if (Gutter() == 0) SetGutter(100);
  Widget()->setMouseTracking(true);
}

// Left and right come from CellRect, top and bottom from the band itself, because CellRect
// stretches a merged cell over its top and bottom bands. A bad index gives an empty rectangle.
TRect TAREditRep::FrameCellRect(int32_t Band, int32_t Cell) const {
  TRect r = CellRect(Band, Cell);
  if (IsEmptyRect(r)) return {};
  const TRect band = BandRect(Band);
  r.Top = band.Top;
  r.Bottom = band.Bottom;
  return r;
}

void TAREditRep::DeleteSelCells() {
  TARRep* rep = Rep();
  for (int32_t b = 0; b < rep->BandCount(); ++b) {
    TARBand* band = rep->GetBand(b);
    if (band->CellCount() <= 1) continue;
    // Going from the right keeps the indexes still to be visited valid when a cell is deleted.
    for (int32_t c = band->CellCount() - 1; c >= 0; --c)
      if (band->GetCell(c)->Selected()) band->DeleteCell(c);
  }
  // The list holds pointers to cells, and some of those cells have just been deleted.
  selList_.Clear();
  UpdateScrolls();
  Invalidate();
}

void TAREditRep::SetDragMode(TDragMode Mode) {
  dragMode_ = Mode;
  Widget()->setCursor(Mode == dmHeight  ? Qt::SplitVCursor
                      : Mode == dmWidth ? Qt::SplitHCursor
                                        : Qt::ArrowCursor);
}

// Size and Next are in pixels, Wanted and Step in the grid's units. With pixels as units, Step 4
// and Wanted 53, Size 40 becomes 52. With Alt a Next of 40 then becomes 28, so the sum stays 80. A
// Next of 10 would be left with 10 - 13 - 4 = -7, so false is returned and both sizes stay as they
// were.
bool TAREditRep::Resize(int32_t& Size, int32_t* Next, long double Wanted, long double Step,
                        bool Alt) {
  const int32_t snapped = AsPix(AlignToGrid(Step, Wanted));
  if (Alt && Next != nullptr) {
    // The neighbour gives up what this one gains, and keeps one step.
    if (std::nearbyint(AsUnits(*Next) - (Wanted - AsUnits(Size)) - Step) < 0) return false;
    *Next = *Next + Size - snapped;
  }
  Size = snapped;
  return true;
}

// With no button held the position chooses the drag mode and notes the band and cell to drag. With
// the left button held that choice is carried out, so a drag depends on the hover move and the
// press before it.
void TAREditRep::EditMouseMove(TShiftState Shift, int32_t X, int32_t Y, bool LeftHeld) {
  TARRep* rep = Rep();
  if (!LeftHeld) {
    gutterDrag_ = false;
    int32_t cell = -1, band = -1;
    MouseToCell(X, Y, cell, band);
    // The gutter's edge is tested before the cells and wins over a cell border nearby. With a
    // gutter of 100 it is caught from X 95 to 105.
    if (std::abs(X - Gutter()) <= 5) {
      gutterDrag_ = true;
      SetDragMode(dmWidth);
    } else {
      SetDragMode(dmSelect);
      if (cell >= 0) {
        const int32_t rowBottom = CellRect(band, 0).Bottom;
        TARBand* b = rep->GetBand(band);
        // The last two pixels of the row belong to the height drag. Above them a cell's right
        // border can be caught.
        if (rowBottom - Y > 2) {
          for (int32_t c = 0; c < b->CellCount(); ++c) {
            // GetRights counts from the start of the report, so the gutter is added and the scroll
            // offset taken off. A right of 80 with a gutter of 100 and no scroll lies at 180 and
            // is caught from X 178 to 180.
            const int32_t right = b->GetRights(c) + Gutter() - LeftX();
            if (right - X >= 0 && right - X <= 2) {
              dragBand_ = band;
              dragCell_ = c;
              SetDragMode(dmWidth);
              break;
            }
          }
        } else if (!DisableHeightEdit) {
          dragBand_ = band;
          SetDragMode(dmHeight);
        }
      }
    }
  } else if (dragMode_ == dmHeight && dragBand_ >= 0 && dragBand_ < rep->BandCount()) {
    const long double step = (Shift & ssShift) ? AsUnits(1) : GridY;
    // The height is worked out from the press point each time, so rounding to the grid does not
    // add up over many moves. Pressed at Y 50 on a band 20 high and moved to 63, it wants 33,
    // which a step of 4 in pixels turns into 32. The lower limit is one step.
    const long double wanted = std::max(step, AsUnits(Y + dragStartHeight_ - dragStartY_));
    TARBand* band = rep->GetBand(dragBand_);
    // The last band has no neighbour, so Alt changes nothing there.
    TARBand* next = dragBand_ + 1 < rep->BandCount() ? rep->GetBand(dragBand_ + 1) : nullptr;
    int32_t height = band->Height(), nextHeight = next ? next->Height() : 0;
    if (Resize(height, next ? &nextHeight : nullptr, wanted, step, Shift & ssAlt)) {
      if (next) next->SetHeight(nextHeight);
      band->SetHeight(height);
    }
    UpdateScrolls();
    Invalidate();
    if (OnResizeBand) OnResizeBand(this, dragBand_);
  } else if (dragMode_ == dmWidth) {
    const long double step = (Shift & ssShift) ? AsUnits(1) : GridX;
    const long double raw = AsUnits(X + dragStartWidth_ - dragStartX_);
    if (gutterDrag_) {
      // Unlike a cell or band, which keeps one step, the gutter may shrink to 0.
      SetGutter(std::max(0, AsPix(AlignToGrid(step, raw))));
      if (OnResizeGutter) OnResizeGutter(this);
    } else if (TARCell* cell = rep->GetCell(dragBand_, dragCell_);
               cell != nullptr && dragBand_ < rep->BandCount()) {
      TARBand* band = rep->GetBand(dragBand_);
      TARCell* next = band->GetCell(dragCell_ + 1);
      int32_t width = cell->Width(), nextWidth = next ? next->Width() : 0;
      if (Resize(width, next ? &nextWidth : nullptr, std::max(step, raw), step, Shift & ssAlt)) {
        if (next) next->SetWidth(nextWidth);
        cell->SetWidth(width);
      }
      UpdateScrolls();
      Invalidate();
      if (OnResizeCell) OnResizeCell(this, dragBand_, dragCell_);
    }
  } else if (dragMode_ == dmSelect) {
    int32_t cell = -1, band = -1;
    MouseToCell(X, Y, cell, band);
    // SelAdd toggles, so without this test each small move inside one cell would switch its
    // selection on and off. Dragging back over a selected cell does deselect it.
    if (cell >= 0 && (band != GetCurrBandIdx() || cell != GetCurrCellIdx())) {
      // The band goes first, because SetCurrCellIdx clamps the cell index to the current band.
      SetCurrBandIdx(band);
      SetCurrCellIdx(cell);
      SelAdd(band, cell);
      if (OnSelectCell) OnSelectCell(this, band, cell);
    }
  }
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

// Acts on the mode that the last hover move chose: a border press just notes the start point and
// size for EditMouseMove, while a press elsewhere selects.
void TAREditRep::EditMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbRight) return;
  TARRep* rep = Rep();
  if (std::abs(X - Gutter()) > 5) {
    int32_t cell = -1, band = -1;
    MouseToCell(X, Y, cell, band);
    if (X < Gutter() - 5) {
      if (band < 0) return;
      // Sets the cells' flags and leaves selList_ alone. DeleteSelCells and MergeSelectedCells go
      // by these flags.
      auto selectBand = [&](int32_t b, bool on) {
        TARBand* row = rep->GetBand(b);
        for (int32_t c = 0; c < row->CellCount(); ++c) row->GetCell(c)->SetSelected(on);
      };
      if (Shift & ssShift) {
        // The range runs from the current band to the clicked one in either direction: current 5
        // and clicked 2 give bands 2 to 5. Earlier selections stay, and the current band moves
        // only after the range is taken.
        const int32_t from = std::min(GetCurrBandIdx(), band),
                      to = std::max(GetCurrBandIdx(), band);
        for (int32_t b = from; b <= to; ++b) selectBand(b, true);
      } else {
        if (!(Shift & ssCtrl)) ClearSel();
        TARBand* row = rep->GetBand(band);
        bool any = false;
        // With Ctrl a band holding a selected cell is switched off as a whole. Without Ctrl the
        // selection was just cleared, so the band is switched on.
        for (int32_t c = 0; c < row->CellCount(); ++c) any = any || row->GetCell(c)->Selected();
        selectBand(band, !any);
      }
      SetCurrBandIdx(band);
      Invalidate();
      if (OnSelectBand) OnSelectBand(this, band);
    } else if (cell >= 0) {
      if (dragMode_ == dmHeight) {
        dragStartY_ = Y;
        dragStartHeight_ = GetBandHeight(dragBand_);
      } else if (dragMode_ == dmWidth) {
        dragStartX_ = X;
        TARCell* dragged = rep->GetCell(dragBand_, dragCell_);
        dragStartWidth_ = dragged ? dragged->Width() : 0;
      } else {
        SetCurrBandIdx(band);
        SetCurrCellIdx(cell);
        // After ClearSel the toggle in SelAdd can only select. With Ctrl it may also deselect the
        // clicked cell.
        if (!(Shift & ssCtrl)) ClearSel();
        SelAdd(band, cell);
        if (OnSelectCell) OnSelectCell(this, band, cell);
      }
    }
  } else if (dragMode_ == dmWidth) {
    dragStartX_ = X;
    dragStartWidth_ = Gutter();
  }
}

// The drag mode stays as it is until the next move without a button, which chooses it anew.
void TAREditRep::EditMouseUp() { gutterDrag_ = false; }

bool TAREditRep::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(Event);
      const QPoint p = e->position().toPoint();
      EditMouseMove(ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y(),
                    e->buttons() & Qt::LeftButton);
      return TARGridRep::WidgetEvent(Event);
    }
    case QEvent::MouseButtonPress: {
      // The base handles the press first and takes the focus there, before the selection changes
      // and the events are raised.
      const bool handled = TARGridRep::WidgetEvent(Event);
      auto* e = static_cast<QMouseEvent*>(Event);
      const QPoint p = e->position().toPoint();
      EditMouseDown(e->button() == Qt::RightButton ? mbRight : mbLeft,
                    ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
      return handled;
    }
    case QEvent::MouseButtonRelease:
      EditMouseUp();
      return TARGridRep::WidgetEvent(Event);
    default:
      return TARGridRep::WidgetEvent(Event);
  }
}

// Handles Ctrl with the arrows as resizing and passes the other keys to the base. A result of 0
// means the key is used up.
uint16_t TAREditRep::GridKeyDown(uint16_t Key, TShiftState Shift) {
  TARCell* cell = GetCurrCell();
  TARBand* band = GetCurrBand();
  if ((Shift & ssCtrl) && cell != nullptr) {
    const bool alt = Shift & ssAlt;
    const long double stepX = (Shift & ssShift) ? AsUnits(1) : GridX;
    const long double stepY = (Shift & ssShift) ? AsUnits(1) : GridY;
    TARCell* right = band->GetCell(GetCurrCellIdx() + 1);
    TARBand* below =
        GetCurrBandIdx() + 1 < Rep()->BandCount() ? Rep()->GetBand(GetCurrBandIdx() + 1) : nullptr;
    bool widthChanged = false, heightChanged = false;
    // In pixels with a step of 4, a size of 33 shrinks to 29 and snaps to 28. A size of 5 stops at
    // 4, since one step is the least.
    auto shrink = [&](int32_t size, long double step) {
      return AsPix(AlignToGrid(step, std::max(step, AsUnits(size) - step)));
    };
    // With the same step 33 grows to 37 and snaps to 36, so an uneven size lands on the grid at
    // the first key press.
    auto grow = [&](int32_t size, long double step) {
      return AsPix(AlignToGrid(step, AsUnits(size) + step));
    };
    if (Key == VK_LEFT) {
      const int32_t w = cell->Width(), narrower = shrink(w, stepX);
      if (alt && right) right->SetWidth(right->Width() + w - narrower);
      cell->SetWidth(narrower);
      widthChanged = true;
    } else if (Key == VK_RIGHT) {
      const int32_t w = cell->Width(), wider = grow(w, stepX);
      if (!alt || right == nullptr) {
        cell->SetWidth(wider);
      } else if (AsUnits(right->Width() - (wider - w)) >= stepX) {
        right->SetWidth(right->Width() - (wider - w));
        cell->SetWidth(wider);
      }
      // Set even when the neighbour could not give way, so the key is used up here. In the base
      // the same key would scroll the grid.
      widthChanged = true;
    } else if (Key == VK_UP && !DisableHeightEdit) {
      // With height editing disabled this branch is passed over, and the key goes to the base,
      // where Ctrl with Up or Down scrolls.
      const int32_t h = band->Height(), lower = shrink(h, stepY);
      if (alt && below) below->SetHeight(below->Height() + h - lower);
      band->SetHeight(lower);
      heightChanged = true;
    } else if (Key == VK_DOWN && !DisableHeightEdit) {
      const int32_t h = band->Height(), higher = grow(h, stepY);
      if (!alt || below == nullptr) {
        band->SetHeight(higher);
      } else if (AsUnits(below->Height() - (higher - h)) >= stepY) {
        below->SetHeight(below->Height() - (higher - h));
        band->SetHeight(higher);
      }
      heightChanged = true;
    }
    if (widthChanged) {
      UpdateScrolls();
      Invalidate();
      if (OnResizeCell) OnResizeCell(this, GetCurrBandIdx(), GetCurrCellIdx());
      Key = 0;
    }
    if (heightChanged) {
      UpdateScrolls();
      Invalidate();
      if (OnResizeBand) OnResizeBand(this, GetCurrBandIdx());
      Key = 0;
    }
  }
  if (Key == 0) return 0;
  return TARGridRep::GridKeyDown(Key, Shift);
}

KALO_PUBLISHED(TAREditRep) {
  p.Property("DisableHeightEdit", &TAREditRep::HeightEditDisabled,
             &TAREditRep::SetHeightEditDisabled)
      .Default(0);
}

KALO_WIDGET_CLASS(TAREditRep);
