/*
 * Turns mouse, key and drag input into edits of report bands and views, and paints the page they
 * stand on. A left press chooses a mode, moves apply it, and the release files dragged views into
 * bands and resets the state; the steps share mode_, handle_, the press point and startRects_. Hit
 * tests, handles and band painting take their geometry from ScreenRect, so they agree on origin,
 * margins and zoom. The object and selection lists are borrowed pointers and may be null, so the
 * page, its dimensions and both lists have to be set before editing works. Changes are announced
 * as events sent on the control itself.
 */
#include "dbui/forms/designer/report_components.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/bus/bus.h"
#include "dbui/forms/designer/cell_editor.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_engine.h"
#include "platform/widgets/reportpack/frx_render.h"
#include "platform/widgets/reportpack/frx_report.h"

namespace {

bool RunCellEditor(TfrxView* View) {
  Owned<TCellEditor> editor(new TCellEditor(View));
  return editor->Execute();
}

// One pointer for the whole program: replacing it affects every surface, and null makes EditObject
// do nothing.
TCellEditorProc gCellEditor = &RunCellEditor;

// Handles round a rectangle, clockwise from the top left corner; the edges
// each one moves: left, top, right, bottom.
struct THandle {
  // Fractions of the rectangle's width and height. On a rectangle at (10, 10), 200 wide and 40
  // high, {1, 0.5} gives the point (210, 30).
  double Fx, Fy;
  bool L, T, R, B;
};
// The position in this table is the handle number: HandleAt returns it, handle_ keeps it and
// ApplyDrag looks up the edges by it.
constexpr THandle kHandles[8] = {
    {0, 0, true, true, false, false}, {0.5, 0, false, true, false, false},
    {1, 0, false, true, true, false}, {1, 0.5, false, false, true, false},
    {1, 1, false, false, true, true}, {0.5, 1, false, false, false, true},
    {0, 1, true, false, false, true}, {0, 0.5, true, false, false, false}};

// The selection list can hold the page itself, so code that moves, marks or deletes filters with
// this first.
bool IsDesignable(TfrxComponent* c) {
  return c != nullptr && (c->Is<TfrxView>() || c->Is<TfrxBand>());
}

// The caption a band shows: its name, and the connector of a data band.
std::string BandCaption(TfrxBand* band) {
  std::string text = band->Name();
  if (auto* data = As<TfrxDataBand>(band); data != nullptr && data->DataSet() != nullptr)
    text += ": " + data->DataSet()->UserName();
  return text;
}

// What a text cell shows while it is designed: its text, or the field it
// is bound to.
std::string DesignText(TfrxCustomMemoView* memo) {
  std::string text = memo->Text();
  // The cell's own text wins over its binding. Field Total of a dataset called Orders shows as
  // [Orders."Total"]; without a dataset the name before the dot is empty.
  if (text.empty() && !memo->DataField().empty()) {
    std::string source = memo->DataSet() != nullptr ? memo->DataSet()->UserName() : "";
    text = "[" + source + ".\"" + memo->DataField() + "\"]";
  }
  return text;
}

}  // namespace

// A caller that replaces the editor for a while can put the returned one back afterwards.
TCellEditorProc SetCellEditorProc(TCellEditorProc Proc) {
  TCellEditorProc previous = gCellEditor;
  gCellEditor = Proc;
  return previous;
}

tReportDesigner::tReportDesigner(TComponent* AOwner) : TCustomControl(AOwner) {
  // Without tracking Qt sends moves only while a button is down, and the cursor position would not
  // be reported during plain hovering.
  Widget()->setMouseTracking(true);
  // Delete and Tab are handled in WidgetEvent, which gets key events only while the widget has the
  // focus.
  Widget()->setFocusPolicy(Qt::StrongFocus);
  InstallEventHandler(this, kEvControlDragOver,
                      TComEventHandler::Bind<&tReportDesigner::hnd_Control_DragOver>(this));
  InstallEventHandler(this, kEvControlDragDrop,
                      TComEventHandler::Bind<&tReportDesigner::hnd_Control_DragDrop>(this));
}

void tReportDesigner::SetPage(TfrxPage* Value) {
  page_ = Value;
  Invalidate();
}

void tReportDesigner::SetZoom(double Value) {
  // ToModel and ApplyDrag divide by the zoom, so zero, negative values and NaN become 1.
  zoom_ = Value > 0 ? Value : 1;
  SetPageDimensions(pageWidth_, pageHeight_, margins_);
}

void tReportDesigner::SetShowBandCaptions(bool Value) {
  showBandCaptions_ = Value;
  Invalidate();
}

// The control's size also depends on the origin but is computed in SetPageDimensions, so set the
// origin before the dimensions.
void tReportDesigner::SetOrigin(int32_t X, int32_t Y) {
  originX_ = X;
  originY_ = Y;
  Invalidate();
}

void tReportDesigner::SetPageDimensions(int32_t Width, int32_t Height, const TRect& Margins) {
  pageWidth_ = Width;
  pageHeight_ = Height;
  margins_ = Margins;
  // The origin counts twice, as a border on both sides. A width of 794 at zoom 1.5 with an origin
  // of 10 gives 1191 + 20 = 1211 pixels.
  SetBounds(Left(), Top(), int32_t(std::lround(Width * zoom_)) + 2 * originX_,
            int32_t(std::lround(Height * zoom_)) + 2 * originY_);
  Invalidate();
}

void tReportDesigner::SetWorkspaceColor(TColor Value) {
  background_ = Value;
  Invalidate();
}

// Margins wider than the paper give 0, not a negative width. Paper of 794 with margins of 38 on
// both sides gives 718.
double tReportDesigner::BandWidth() const {
  return std::max(0, pageWidth_ - margins_.Left - margins_.Right);
}

QPointF tReportDesigner::ToScreen(double X, double Y) const {
  return {originX_ + (margins_.Left + X) * zoom_, originY_ + (margins_.Top + Y) * zoom_};
}

// Exact inverse of ToScreen, without rounding. With origin 10, left margin 38 and zoom 2, model
// 100 is drawn at 10 + 138 * 2 = 286, and 286 comes back as 276 / 2 - 38 = 100.
QPointF tReportDesigner::ToModel(int32_t X, int32_t Y) const {
  return {(X - originX_) / zoom_ - margins_.Left, (Y - originY_) / zoom_ - margins_.Top};
}

QRectF tReportDesigner::ScreenRect(TfrxComponent* Object) const {
  // A band spans the whole printable width whatever its own Left and Width say, so it is also hit
  // and marked over that width.
  double width = Object->Is<TfrxBand>() ? BandWidth() : Object->Width();
  double left = Object->Is<TfrxBand>() ? 0 : Object->AbsLeft();
  QPointF topLeft = ToScreen(left, Object->AbsTop());
  return {topLeft, QSizeF(width * zoom_, Object->Height() * zoom_)};
}

bool tReportDesigner::IsSelected(TfrxComponent* Object) const {
  return selection_ != nullptr &&
         std::find(selection_->begin(), selection_->end(), Object) != selection_->end();
}

void tReportDesigner::SelectOnly(TfrxComponent* Object) {
  // The vector is emptied in place, because its owner looks at the same one. A null Object leaves
  // it empty.
  if (selection_ == nullptr) return;
  selection_->clear();
  if (Object != nullptr) selection_->push_back(Object);
}

TfrxComponent* tReportDesigner::ObjectAt(int32_t X, int32_t Y) const {
  if (objects_ == nullptr) return nullptr;
  QPointF p(X, Y);
  TfrxComponent* band = nullptr;
  // Walking backwards lets the later of two overlapping objects win. A band is only remembered,
  // since returning it at once would hide a view that stands in it but comes earlier in the list.
  for (auto it = objects_->rbegin(); it != objects_->rend(); ++it) {
    TfrxComponent* c = *it;
    if (!IsDesignable(c) || c->Page() != page_ || !ScreenRect(c).contains(p)) continue;
    if (c->Is<TfrxView>()) return c;
    if (band == nullptr) band = c;
  }
  return band;
}

// --- bands, deletion, selection ------------------------------------------------

TfrxBand* tReportDesigner::AddBand(TfrxPage* APage, TClass BandClass) {
  // Checked before anything is created, so this failure leaves nothing to undo.
  if (APage == nullptr || objects_ == nullptr ||
      std::find(objects_->begin(), objects_->end(), APage) == objects_->end())
    throw Exception(_SAddBandNoPage);
  auto* band = static_cast<TfrxBand*>(BandClass->CreateInstance());
  band->SetParent(APage);
  try {
    band->CreateUniqueName();
    band->SetVertical(false);
    if (freeBands_) {
      double bottom = 0;
      // The new band already has the page as its parent and must not count itself. If the lowest
      // horizontal band has top 20 and height 30, bottom is 50 and the new top is 50 + 4 + 4 = 58.
      for (TfrxComponent* c : APage->Objects())
        if (auto* b = As<TfrxBand>(c); b != nullptr && b != band && !b->Vertical())
          bottom = std::max(bottom, double(std::lround(b->Top() + b->Height())));
      band->SetTop(double(std::lround(bottom + kBandGap + 4)));
    } else {
      band->SetTop(10000);
    }
    band->SetHeight(6 * kFrxPixelsPerMm);
    band->SetWidth(BandWidth());
    // A child band hangs on the band that is first in the selection, so this must run before
    // SelectOnly replaces the selection. With no band there, or one that already has a child, it
    // raises and the new band is freed below.
    if (auto* child = As<TfrxChild>(band)) {
      TfrxBand* owner = selection_ != nullptr && !selection_->empty()
                            ? As<TfrxBand>(selection_->front())
                            : nullptr;
      if (owner == nullptr || owner->Child() != nullptr) throw Exception(_SAddBandHasChild);
      owner->SetChild(child);
    }
  } catch (...) {
    // The band enters the object list and the selection only after this block, so neither can hold
    // a band that failed halfway.
    FreeObject(band);
    throw;
  }
  // The band goes in front of the last two entries: among five it lands at index 3. In a list of
  // one it lands at index 0, as the minimum keeps the iterator from stepping before the beginning.
  objects_->insert(objects_->end() - std::min<size_t>(2, objects_->size()), band);
  SelectOnly(band);
  ChangeCellSelect();
  FocusParent();
  ClearInsertion();
  // Clears the press state, so that the next mouse move does not drag the new band.
  MouseUp(mbLeft, 0, 0, 0);
  Invalidate();
  return band;
}

void tReportDesigner::DeleteObjects() {
  if (selection_ == nullptr || selection_->empty() || objects_ == nullptr) return;
  try {
    // Collected first, because SelectOnly below empties the list being walked. An object with a
    // selected ancestor is left out: when a deletable band and a cell in it are both selected,
    // only the band is listed, and the cell goes with it.
    std::vector<TfrxComponent*> doomed;
    for (TfrxComponent* c : *selection_) {
      if (!IsDesignable(c) || (c->Restrictions() & rfDontDelete) != 0) continue;
      bool inside = false;
      for (TfrxComponent* p = c->Parent(); p != nullptr && !inside; p = p->Parent())
        inside = IsDesignable(p) && IsSelected(p);
      if (!inside) doomed.push_back(c);
    }
    // The selection lets go of the objects before they are freed, so it holds no dead pointers
    // even if freeing raises.
    SelectOnly(page_);
    for (TfrxComponent* c : doomed) {
      // The contents are gathered while the object still exists, and they leave the designed list
      // before the memory goes.
      std::vector<TfrxComponent*> gone = c->AllObjects();
      gone.push_back(c);
      std::erase_if(*objects_, [&](TfrxComponent* o) {
        return std::find(gone.begin(), gone.end(), o) != gone.end();
      });
      FreeObject(c);
    }
  } catch (...) {
    Invalidate();
    SendEvent(this, kEvDesignerObjectsDeleted, this);
    throw;
  }
  Invalidate();
  SendEvent(this, kEvDesignerObjectsDeleted, this);
  ChangeCellSelect();
}

void tReportDesigner::EditObject() {
  if (selection_ == nullptr || selection_->size() != 1) return;
  // The single selected object may be the page or a band; the cast then gives null and nothing
  // opens.
  auto* view = As<TfrxView>(selection_->front());
  if (view == nullptr || view->Is<TfrxSubreport>() || gCellEditor == nullptr) return;
  if (gCellEditor(view)) Invalidate();
}

void tReportDesigner::SelectNext() {
  if (objects_ == nullptr || selection_ == nullptr) return;
  std::vector<TfrxComponent*> order;
  for (TfrxComponent* c : *objects_)
    if (IsDesignable(c) && c->Page() == page_) order.push_back(c);
  if (order.empty()) return;
  // Stays 0 when nothing designable is selected, for example the page. With three objects and the
  // last one selected, (2 + 1) % 3 wraps to the first.
  size_t next = 0;
  if (!selection_->empty()) {
    auto at = std::find(order.begin(), order.end(), selection_->front());
    if (at != order.end()) next = size_t(at - order.begin() + 1) % order.size();
  }
  SelectOnly(order[next]);
  ChangeCellSelect();
  Invalidate();
  FocusParent();
}

void tReportDesigner::SimulateMove() {
  pressed_ = true;
  // MouseDown consumes this flag: it goes straight to moving, without looking for a handle or
  // changing the selection, and records the start rectangles for the moves that follow.
  simulating_ = true;
  if (selection_ == nullptr || selection_->empty()) return;
  // A default rectangle is null, which tells the loop that it has to start the union instead of
  // extending it.
  QRectF bounds;
  for (TfrxComponent* c : *selection_)
    if (IsDesignable(c)) bounds = bounds.isNull() ? ScreenRect(c) : bounds.united(ScreenRect(c));
  MouseDown(mbLeft, 0, int32_t(std::lround(bounds.left() / zoom_)) + 20,
            int32_t(std::lround(bounds.top() / zoom_)) + 20);
}

void tReportDesigner::FocusParent() {
  if (Parent() != nullptr && Parent()->Showing()) Parent()->SetFocus();
}

// --- callbacks ---------------------------------------------------------------------

void tReportDesigner::ChangeCellSelect() {
  // An Exception raised by a handler is shown here and goes no further, so the caller carries on
  // with its remaining steps. Other exception types pass through.
  try {
    SendEvent(this, kEvDesignerSelectionChanged, this);
  } catch (const Exception& e) {
    // The mouse must not stay pressed behind the message.
    MouseUp(mbLeft, 0, 0, 0);
    Application()->ShowException(e);
  }
}

void tReportDesigner::PositionChanged(double L, double T, double R, double B) {
  // The rectangle goes out first and only with a selection; the point follows in both cases. Both
  // records are locals, so handlers must not keep the pointer.
  if (selection_ != nullptr && !selection_->empty()) {
    tEvent_DesignerBounds bounds{int32_t(std::lround(L)), int32_t(std::lround(T)),
                                 int32_t(std::lround(R)), int32_t(std::lround(B))};
    SendEvent(this, kEvDesignerSelectionBounds, &bounds);
  }
  tEvent_DesignerPoint point{int32_t(std::lround(L)), int32_t(std::lround(T))};
  SendEvent(this, kEvDesignerCursorPos, &point);
}

void tReportDesigner::Scrolled() { SendEvent(this, kEvDesignerScrolled, this); }

// --- mouse ---------------------------------------------------------------------------

int tReportDesigner::HandleAt(int32_t X, int32_t Y) const {
  // Sizing works on a single object only, although PaintMarks draws handles on each selected one.
  if (selection_ == nullptr || selection_->size() != 1 || !IsDesignable(selection_->front()))
    return -1;
  QRectF r = ScreenRect(selection_->front());
  for (int i = 0; i < 8; ++i) {
    QPointF c(r.left() + r.width() * kHandles[i].Fx, r.top() + r.height() * kHandles[i].Fy);
    // The catch area is larger than the drawn square: a handle centred at 100 takes 95 to 105. On
    // a tiny object several areas overlap, and the first in table order wins.
    if (std::abs(c.x() - X) <= kHandleSize && std::abs(c.y() - Y) <= kHandleSize) return i;
  }
  return -1;
}

void tReportDesigner::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TControl::MouseDown(Button, Shift, X, Y);
  downX_ = lastX_ = X;
  downY_ = lastY_ = Y;
  if (Button == mbLeft && selection_ != nullptr) {
    pressed_ = true;
    // Handles are tried before objects because they reach beyond the rectangle, where ObjectAt
    // would find nothing or a neighbour.
    handle_ = simulating_ ? -1 : HandleAt(X, Y);
    TfrxComponent* hit = handle_ >= 0 ? selection_->front() : ObjectAt(X, Y);
    if (simulating_) {
      // The selection moves wherever the simulated press fell.
      mode_ = kMove;
      simulating_ = false;
    } else if (handle_ >= 0) {
      mode_ = kSize;
    } else if (hit == nullptr) {
      mode_ = kRubber;
      // Shift keeps the current selection, so that the rubber band adds to it.
      if ((Shift & ssShift) == 0) SelectOnly(page_);
      ChangeCellSelect();
    } else {
      mode_ = kMove;
      if ((Shift & ssShift) != 0) {
        if (IsSelected(hit))
          std::erase(*selection_, hit);
        else
          selection_->push_back(hit);
        // The page stands in the list when no object is selected, so it has to leave once objects
        // are picked by Shift.
        std::erase(*selection_, static_cast<TfrxComponent*>(page_));
        ChangeCellSelect();
      } else if (!IsSelected(hit)) {
        // Pressing an object that is already selected changes nothing, which allows a whole group
        // to be dragged.
        SelectOnly(hit);
        ChangeCellSelect();
      }
    }
    // Taken after the selection has settled, since ApplyDrag pairs the two lists by index. The
    // coordinates are relative to each object's parent, not to the page.
    startRects_.clear();
    for (TfrxComponent* c : *selection_)
      startRects_.emplace_back(c->Left(), c->Top(), c->Width(), c->Height());
    Invalidate();
  } else if (Button == mbRight && PopupMenu() == nullptr) {
    pressed_ = moving_ = false;
    mode_ = kNone;
    Invalidate();
  }
}

void tReportDesigner::ApplyDrag(int32_t X, int32_t Y) {
  // Measured from the press, not from the last move, so rounding and clamping do not add up. At
  // zoom 2 a drag from 100 to 130 gives 15, and a Left of 40 at the press becomes 55.
  double dx = (X - downX_) / zoom_, dy = (Y - downY_) / zoom_;
  for (size_t i = 0; i < selection_->size() && i < startRects_.size(); ++i) {
    TfrxComponent* c = (*selection_)[i];
    if (!IsDesignable(c)) continue;
    const QRectF& r = startRects_[i];
    if (mode_ == kMove) {
      if ((c->Restrictions() & rfDontMove) != 0) continue;
      // Bands move only up and down, because they always span the page. The top stops at 0 within
      // the parent.
      if (!c->Is<TfrxBand>()) c->SetLeft(r.left() + dx);
      c->SetTop(std::max(0.0, r.top() + dy));
    } else if (mode_ == kSize && handle_ >= 0) {
      if ((c->Restrictions() & rfDontSize) != 0) continue;
      const THandle& h = kHandles[handle_];
      // The dragged edge stops at the opposite one, so sizes never turn negative. With left 40 and
      // right 100, pulling the left handle by 80 gives min(100, 120) = 100 and a width of 0.
      double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
      if (h.L && !c->Is<TfrxBand>()) left = std::min(right, left + dx);
      if (h.R && !c->Is<TfrxBand>()) right = std::max(left, right + dx);
      if (h.T) top = std::min(bottom, top + dy);
      if (h.B) bottom = std::max(top, bottom + dy);
      c->SetLeft(left);
      c->SetTop(top);
      c->SetWidth(right - left);
      c->SetHeight(bottom - top);
    }
  }
}

void tReportDesigner::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // Returns before the position is stored, so holding Alt freezes a drag and the insertion
  // rectangle.
  if ((Shift & ssAlt) != 0) return;
  lastX_ = X;
  lastY_ = Y;
  QPointF at = ToModel(X, Y);
  if (insertClass_ != nullptr) {
    // Snaps to the nearest grid step of 4: 13 becomes 12, while 14 becomes 16.
    insertLeft_ = std::round(at.x() / kGridStep) * kGridStep;
    insertTop_ = std::round(at.y() / kGridStep) * kGridStep;
    Invalidate();
  }
  if (pressed_ && selection_ != nullptr && (mode_ == kMove || mode_ == kSize)) {
    // Tells MouseUp that a drag really took place; a plain click must not file views into other
    // bands.
    moving_ = true;
    ApplyDrag(X, Y);
    Invalidate();
  } else if (pressed_ && mode_ == kRubber) {
    Invalidate();
  }
  // While pressed, the first selected object's rectangle is reported, otherwise the cursor as a
  // rectangle without size.
  if (pressed_ && selection_ != nullptr && !selection_->empty() &&
      IsDesignable(selection_->front())) {
    TfrxComponent* c = selection_->front();
    PositionChanged(c->AbsLeft(), c->AbsTop(), c->AbsLeft() + c->Width(),
                    c->AbsTop() + c->Height());
  } else {
    PositionChanged(at.x(), at.y(), at.x(), at.y());
  }
}

void tReportDesigner::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (pressed_ && mode_ == kRubber && selection_ != nullptr && objects_ != nullptr) {
    // A drag up or left would give a negative size: from (200, 150) to (120, 90) it becomes 80 by
    // 60.
    QRectF rubber = QRectF(QPointF(downX_, downY_), QPointF(X, Y)).normalized();
    // A shift of up to 2 pixels in both directions still counts as a click and leaves the
    // selection as the press set it.
    if (rubber.width() > 2 || rubber.height() > 2) {
      // The page makes room for the views found and returns if there are none. Touching a view is
      // enough to catch it; bands are not collected.
      std::erase(*selection_, static_cast<TfrxComponent*>(page_));
      for (TfrxComponent* c : *objects_)
        if (c->Is<TfrxView>() && c->Page() == page_ && rubber.intersects(ScreenRect(c)) &&
            !IsSelected(c))
          selection_->push_back(c);
      if (selection_->empty()) selection_->push_back(page_);
      ChangeCellSelect();
    }
  }
  // Has to run before the flags are cleared below.
  if (pressed_ && moving_) FitViewsToBands();
  pressed_ = moving_ = false;
  mode_ = kNone;
  handle_ = -1;
  Invalidate();
}

// A view lies in the band that holds its top; one that no band holds stays
// on the page.
void tReportDesigner::FitViewsToBands() {
  if (selection_ == nullptr || page_ == nullptr) return;
  for (TfrxComponent* c : *selection_) {
    auto* view = As<TfrxView>(c);
    if (view == nullptr || view->Page() != page_) continue;
    // Read before SetParent, because Left and Top count from the parent. A cell at absolute top
    // 130 that goes into a band at 100 gets Top 30, so it stays put on the screen.
    double absLeft = view->AbsLeft(), absTop = view->AbsTop();
    TfrxComponent* target = page_;
    // A band owns its top edge but not its bottom edge, so a view on the border of two touching
    // bands belongs to the lower one. If bands overlap, the last in the page's order wins.
    for (TfrxComponent* b : page_->Objects())
      if (b->Is<TfrxBand>() && absTop >= b->Top() && absTop < b->Top() + b->Height()) target = b;
    if (target == view->Parent()) continue;
    view->SetParent(target);
    view->SetLeft(absLeft - (target == page_ ? 0 : target->AbsLeft()));
    view->SetTop(absTop - (target == page_ ? 0 : target->AbsTop()));
  }
}

// --- drag and drop from other controls ------------------------------------------

void tReportDesigner::hnd_Control_DragOver(TComEvent& Event) {
  auto* d = static_cast<TEvent_Control_DragOver*>(Event.Data);
  // Handled before the Accept test, so the rectangle disappears also when the drag was refused.
  if (d->State == dsDragLeave) {
    pressed_ = moving_ = false;
    mode_ = kNone;
    ClearInsertion();
    Invalidate();
    return;
  }
  if (!d->Accept) return;
  // Must precede MouseMove, which places the rectangle only while an insertion class is set.
  SetInsertion(TfrxView::StaticClass(), std::round(96 / kGridStep) * kGridStep, 20, 0);
  MouseMove(0, d->X, d->Y);
}

void tReportDesigner::hnd_Control_DragDrop(TComEvent& Event) {
  auto* d = static_cast<TEvent_Control_DragDrop*>(Event.Data);
  FocusParent();
  ClearInsertion();
  // The dropped cell is placed like a moved one: into the band under it.
  pressed_ = moving_ = true;
  // With both flags set MouseUp runs FitViewsToBands on the current selection and then clears
  // them. Nothing is created here, so the dropped object has to be in the selection already.
  MouseUp(mbLeft, 0, d->X, d->Y);
  ChangeCellSelect();
  // Comes last, so the drag state is finished before an editor opens.
  EditObject();
}

void tReportDesigner::SetInsertion(TClass Class, double Width, double Height, int32_t) {
  insertClass_ = Class;
  insertWidth_ = Width;
  insertHeight_ = Height;
  Invalidate();
}

// --- Qt events -------------------------------------------------------------------------

bool tReportDesigner::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(Event);
      QPoint p = e->position().toPoint();
      TShiftState shift = 0;
      if (e->modifiers() & Qt::ShiftModifier) shift |= ssShift;
      if (e->modifiers() & Qt::AltModifier) shift |= ssAlt;
      if (e->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
      TMouseButton button = e->button() == Qt::RightButton ? mbRight : mbLeft;
      Guarded([&] {
        if (Event->type() == QEvent::MouseButtonPress)
          MouseDown(button, shift, p.x(), p.y());
        else if (Event->type() == QEvent::MouseButtonRelease)
          MouseUp(button, shift, p.x(), p.y());
        else
          MouseMove(shift, p.x(), p.y());
      });
      return true;
    }
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(Event);
      if (e->key() == Qt::Key_Delete) {
        Guarded([&] { DeleteObjects(); });
        return true;
      }
      // Consumed here, so Tab walks through the objects instead of moving the focus to another
      // widget.
      if (e->key() == Qt::Key_Tab) {
        Guarded([&] { SelectNext(); });
        return true;
      }
      return TCustomControl::WidgetEvent(Event);
    }
    default:
      return TCustomControl::WidgetEvent(Event);
  }
}

// --- painting ------------------------------------------------------------------------

void tReportDesigner::Paint() { PaintOn(Canvas()->Painter()); }

void tReportDesigner::PaintOn(QPainter& p) {
  p.fillRect(QRect(0, 0, Width(), Height()), ToQColor(background_));
  // The background is filled even when the page is not drawn, so no old picture stays behind.
  if (!updates_ || page_ == nullptr) return;
  QRectF paper(originX_, originY_, pageWidth_ * zoom_, pageHeight_ * zoom_);
  auto* reportPage = As<TfrxReportPage>(page_);
  TColor paperColor =
      reportPage != nullptr && reportPage->Color() != clNone ? reportPage->Color() : clWhite;
  p.fillRect(paper, ToQColor(paperColor));
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(paper);
  QRectF printable(ToScreen(0, 0), QSizeF(BandWidth() * zoom_,
                                          (pageHeight_ - margins_.Top - margins_.Bottom) * zoom_));
  p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
  p.drawRect(printable);
  // Each layer may cover the one before: cells lie on the bands, and the marks stay visible on
  // top.
  PaintBands(p);
  PaintViews(p);
  PaintMarks(p);
}

void tReportDesigner::PaintBands(QPainter& p) {
  QFont font;
  font.setPixelSize(11);
  p.setFont(font);
  for (TfrxComponent* c : page_->Objects()) {
    auto* band = As<TfrxBand>(c);
    if (band == nullptr) continue;
    QRectF r = ScreenRect(band);
    p.fillRect(r, band->Is<TfrxDataBand>() ? QColor(255, 250, 230) : QColor(240, 244, 250));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    if (showBandCaptions_) {
      QString caption = ToQString(BandCaption(band));
      // At the band's right end, where cells seldom stand.
      double width = std::min<double>(r.width(), 8 + 7 * caption.size());
      // The label is measured in screen pixels and does not grow with the zoom. Ten characters ask
      // for 8 + 70 = 78, so on a band that ends at 500 it starts at 422.
      QRectF label(r.right() - width, r.top(), width, 14);
      p.fillRect(label, QColor(210, 220, 235));
      p.setPen(QColor(40, 40, 40));
      p.drawText(label.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
    }
  }
}

void tReportDesigner::PaintViews(QPainter& p) {
  // A one-page preview is built anew at each paint, so no copy has to be kept in step with the
  // views.
  TfrxPreviewPages pages;
  TfrxPreparedPage& sheet = pages.AddPage();
  sheet.Width = pageWidth_;
  sheet.Height = pageHeight_;
  std::vector<QRectF> outlines;
  for (TfrxComponent* c : page_->AllObjects()) {
    auto* view = As<TfrxView>(c);
    if (view == nullptr) continue;
    TfrxPreparedItem item;
    // A view that yields no prepared item is shown by its name.
    if (!PreparedItemOfView(view, item)) {
      item.Kind = pkText;
      item.Text = view->Name();
    }
    // Measured from the paper's corner in model pixels; the origin and the zoom are applied when
    // the sheet is painted.
    item.Left = margins_.Left + view->AbsLeft();
    item.Top = margins_.Top + view->AbsTop();
    if (auto* memo = As<TfrxCustomMemoView>(view)) item.Text = DesignText(memo);
    if (auto* picture = As<TfrxPictureView>(view)) {
      QImage image = picture->Picture()->Image();
      // The view's own picture comes first, the report's cache second; if both are empty, no
      // picture is added.
      if (image.isNull() && view->Report() != nullptr)
        image = view->Report()->PictureCache()->Get(picture->ImageIndex());
      if (!image.isNull()) item.PictureIndex = pages.AddPicture(image);
    }
    // Must read the item before it is moved into the sheet.
    if (item.FrameTyp == 0) outlines.push_back(ScreenRect(view));
    sheet.Items.push_back(std::move(item));
  }
  // A cell without frame lines still shows where it is.
  p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
  for (const QRectF& r : outlines) p.drawRect(r);
  // The shift by the origin is for the sheet only. The outlines above and the marks painted later
  // are already in screen pixels.
  p.save();
  p.translate(originX_, originY_);
  PaintPreparedPage(p, pages, 0, zoom_);
  p.restore();
}

void tReportDesigner::PaintMarks(QPainter& p) {
  if (selection_ != nullptr) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (TfrxComponent* c : *selection_) {
      if (!IsDesignable(c) || c->Page() != page_) continue;
      QRectF r = ScreenRect(c);
      for (const THandle& h : kHandles) {
        QPointF at(r.left() + r.width() * h.Fx, r.top() + r.height() * h.Fy);
        // Centred on the corner or edge point, and equally large at every zoom.
        p.drawRect(QRectF(at.x() - kHandleSize / 2.0, at.y() - kHandleSize / 2.0, kHandleSize,
                          kHandleSize));
      }
    }
    // Without this the rubber band and the insertion rectangle below would be filled with black.
    p.setBrush(Qt::NoBrush);
  }
  if (pressed_ && mode_ == kRubber) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(QRectF(QPointF(downX_, downY_), QPointF(lastX_, lastY_)).normalized());
  }
  if (insertClass_ != nullptr) {
    p.setPen(QPen(QColor(0, 0, 200), 1, Qt::DashLine));
    QPointF at = ToScreen(insertLeft_, insertTop_);
    p.drawRect(QRectF(at, QSizeF(insertWidth_ * zoom_, insertHeight_ * zoom_)));
  }
}
