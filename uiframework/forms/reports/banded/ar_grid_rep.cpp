// The banded grid: geometry, scrolling, painting, the current cell, the
// selection, keys and bands through the control.
#include "uiframework/forms/reports/banded/ar_grid_rep.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/widgets/published.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/reports/banded/ar_cell_paint.h"
#include "uiframework/forms/reports/banded/ar_frame.h"
#include "uiframework/forms/reports/banded/ar_graphics.h"
#include "uiframework/forms/reports/banded/ar_inplace_editor.h"
#include "uiframework/forms/reports/banded/ar_rects.h"
#include "uiframework/forms/reports/banded/ar_text.h"

namespace {

// The virtual key codes of the function keys follow one another.
constexpr uint16_t kVkF2 = VK_F1 + 1;

}  // namespace

// The model is wired before anything else, so its changes reach the grid from the start. The bars
// are children of the widget and are placed once the size is set. The first cell gets its focus
// mark directly, as the setters return early for an unchanged index.
TARGridRep::TARGridRep(TComponent* AOwner) : TCustomControl(AOwner), rep_(MakeOwned<TARRep>()) {
  Wire(rep_.get());
  QWidget* w = Widget();
  vbar_ = new QScrollBar(Qt::Vertical, w);
  hbar_ = new QScrollBar(Qt::Horizontal, w);
  for (QScrollBar* bar : {vbar_, hbar_}) bar->setSingleStep(10);
  Connect(hbar_, &QScrollBar::valueChanged, [this] {
    // UpdateScrolls and the setters move the bars themselves with settingBars_ on. Only a change
    // made through the bar goes on to HScroll.
    if (!settingBars_) HScroll(sbThumbTrack);
  });
  Connect(vbar_, &QScrollBar::valueChanged, [this] {
    if (!settingBars_) VScroll(sbThumbTrack);
  });
  w->setFocusPolicy(Qt::StrongFocus);
  // Painting covers the whole client area.
  w->setAttribute(Qt::WA_OpaquePaintEvent);
  SetTabStop(true);
  SetColor(clWhite);
  SetWidth(180);
  SetHeight(120);
  PlaceBars();
  if (GetCurrCell() != nullptr) GetCurrCell()->SetFocused(true);
}

// The animator keeps plain pointers to grids, so the grid must leave it before it goes. The shared
// RTF pointer is cleared only if it still points to this grid's object, since another grid may
// have set its own since.
TARGridRep::~TARGridRep() {
  ARFrameDelete(this);
  if (RTF == rtf_.get()) RTF = nullptr;
}

// Connects a model's change events to this grid, which turns them into repaints.
void TARGridRep::Wire(TARBandList* List) {
  List->OnBandChange = TARBandChangeEvent::Bind<&TARGridRep::BandChange>(this);
  List->OnCellChange = TARCellChangeEvent::Bind<&TARGridRep::CellChange>(this);
}

// ---- geometry -----------------------------------------------------------------

int32_t TARGridRep::ClientW() const {
  // The vertical bar's width is taken off whether or not there is anything to scroll, so the
  // layout does not jump when the content grows.
  return std::max(0, Widget()->width() - (vbar_ ? vbar_->sizeHint().width() : 0));
}

int32_t TARGridRep::ClientH() const {
  return std::max(0, Widget()->height() - (hbar_ ? hbar_->sizeHint().height() : 0));
}

// Columns scroll in all bands, rows only from fixedBands_ on. A merged cell reaches from its top
// band's top to its bottom band's bottom, and a bad index gives an empty rectangle. With a left of
// 80, a gutter of 64 and a scroll of 10, Left is 135; the added 1 leaves the column under the
// gutter's edge free.
TRect TARGridRep::CellRect(int32_t Band, int32_t Cell) const {
  if (Band < 0 || Band >= rep_->BandCount()) return {};
  TARBand* band = rep_->GetBand(Band);
  if (Cell < 0 || Cell >= band->CellCount()) return {};
  TARCell* cell = band->GetCell(Cell);
  TRect r;
  r.Left = band->GetLefts(Cell) + gutter_ - leftX_ + 1;
  r.Right = r.Left + cell->Width();
  TARBand* top = cell->GetTopBand();
  TARBand* bottom = cell->GetBottomBand();
  // Most cells span their own band only: no search of the list for it.
  r.Top = rep_->GetTops(top == band ? Band : rep_->IndexOf(top));
  r.Bottom = rep_->GetTops(bottom == band ? Band : rep_->IndexOf(bottom)) + bottom->Height();
  if (Band >= fixedBands_) {
    r.Top -= topY_;
    r.Bottom -= topY_;
  }
  return r;
}

// Cuts the cell to what may be painted: right of the gutter, inside the client area and, for a
// scrolled band, below the fixed bands. A cell scrolled out of view can end up with its sides
// crossed, so callers test the result before drawing.
TRect TARGridRep::CellClipRect(int32_t Band, int32_t Cell) const {
  TRect r = CellRect(Band, Cell);
  if (IsEmptyRect(r)) return {};
  r.Left = std::max(r.Left, gutter_);
  r.Right = std::min(r.Right, ClientW());
  r.Bottom = std::min(r.Bottom, ClientH());
  if (Band >= fixedBands_) r.Top = std::max(r.Top, rep_->GetTops(fixedBands_));
  return r;
}

// Spans the whole client width, titles included, and just the band's own height, whatever its
// merged cells cover.
TRect TARGridRep::BandRect(int32_t Band) const {
  if (Band < 0 || Band >= rep_->BandCount()) return {};
  TRect r{0, rep_->GetTops(Band), ClientW(), 0};
  if (Band >= fixedBands_) r.Top -= topY_;
  r.Bottom = r.Top + rep_->GetBand(Band)->Height();
  return r;
}

// A scrolled band that has slid under the fixed ones can come out with Top below Bottom.
TRect TARGridRep::BandClipRect(int32_t Band) const {
  TRect r = BandRect(Band);
  if (Band >= fixedBands_ && !IsEmptyRect(r)) r.Top = std::max(r.Top, rep_->GetTops(fixedBands_));
  return r;
}

// Both results are -1 when nothing is hit, and over the titles only Band is set. The fixed bands
// are searched without the scroll offset and the others with it, so a band hidden behind the fixed
// ones is not found.
void TARGridRep::MouseToCell(int32_t X, int32_t Y, int32_t& Cell, int32_t& Band) const {
  Cell = Band = -1;
  const int32_t count = rep_->BandCount();
  const int32_t fixedBottom = fixedBands_ > 0 ? rep_->GetTops(fixedBands_) : 0;
  const bool inFixed = Y < fixedBottom;
  const int32_t first = inFixed ? 0 : fixedBands_;
  const int32_t last = inFixed ? fixedBands_ : count;
  const int32_t shift = inFixed ? 0 : topY_;
  for (int32_t b = first; b < last; ++b) {
    TARBand* band = rep_->GetBand(b);
    const int32_t top = band->Top() - shift;
    // Both ends count as inside, so a point on a shared border goes to the upper band. The cells
    // below follow the same rule, and the left one wins.
    if (Y < top || Y > top + band->Height()) continue;
    if (X <= gutter_) {
      Band = b;
      return;
    }
    // From client to report coordinates: X 100 with a gutter of 64 and a scroll of 10 gives 46.
    const int32_t x = X + leftX_ - gutter_;
    for (int32_t c = 0; c < band->CellCount(); ++c) {
      const int32_t left = band->GetLefts(c);
      if (left <= x && x <= left + band->GetCell(c)->Width()) {
        Cell = c;
        Band = b;
        return;
      }
    }
  }
}

int32_t TARGridRep::GetBandHeight(int32_t Band) const {
  if (Band < 0 || Band >= rep_->BandCount()) return 0;
  return rep_->GetBand(Band)->Height();
}

// ---- units ---------------------------------------------------------------------

void TARGridRep::SetUnits(TARUnits Value) {
  if (Value == units_) return;
  // The steps are converted while units_ still holds the old unit, so a step keeps its real size.
  GridX = ConvertUnits(units_, Value, GridX);
  GridY = ConvertUnits(units_, Value, GridY);
  units_ = Value;
}

int32_t TARGridRep::AsPix(long double X) const {
  return static_cast<int32_t>(std::nearbyint(ConvertUnits(units_, uPix, X)));
}

// In units of 4 the value 53 becomes 13.25, then 13, then 52. A value halfway goes to the even
// multiple under the default rounding, so 10 becomes 8. A step of 0 means no snapping and avoids
// the division.
long double TARGridRep::AlignToGrid(long double Step, long double X) {
  if (Step == 0) return X;
  return std::nearbyint(X / Step) * Step;
}

// ---- layout and scrolling ----------------------------------------------------------

void TARGridRep::SetGutter(int32_t Value) {
  gutter_ = std::max(Value, 0);
  Invalidate();
}

void TARGridRep::SetFixedBands(int32_t Value) {
  // At least one band stays free to scroll: of 3 bands at most 2 can be fixed. This also keeps
  // fixedBands_ a valid index for GetTops as long as there are bands.
  fixedBands_ = std::clamp(Value, 0, std::max(0, rep_->BandCount() - 1));
  Invalidate();
}

void TARGridRep::SetShowBandTitle(bool Value) {
  showBandTitle_ = Value;
  Invalidate();
}

void TARGridRep::SetTemplate(TStrings* Lines) {
  // The selection holds pointers to cells, so it is cleared while those cells still exist.
  ClearSel();
  rep_->SetARTemplate(Lines);
  UpdateScrolls();
  Invalidate();
}

void TARGridRep::Loaded() {
  TCustomControl::Loaded();
  leftX_ = topY_ = 0;
  UpdateScrolls();
}

void TARGridRep::BoundsChanged() {
  PlaceBars();
  UpdateScrolls();
}

// Does nothing until both bars exist. Each bar stops short of the other, and Paint fills the
// corner left between them.
void TARGridRep::PlaceBars() {
  if (vbar_ == nullptr || hbar_ == nullptr) return;
  const int32_t w = Widget()->width(), h = Widget()->height();
  const int32_t vw = vbar_->sizeHint().width(), hh = hbar_->sizeHint().height();
  vbar_->setGeometry(w - vw, 0, vw, std::max(0, h - hh));
  hbar_->setGeometry(0, h - hh, std::max(0, w - vw), hh);
}

// With a content of 500 and a page of 200 the range is 0 to 300. The flag covers all the calls,
// because setRange can itself move the value and the signal would come back as a scroll by the
// user.
void TARGridRep::SetBar(QScrollBar* Bar, int32_t Max, int32_t Page, int32_t Position) {
  Page = std::max(0, Page);
  settingBars_ = true;
  // The bar's own range ends where the last page starts.
  Bar->setRange(0, std::max(0, Max - Page));
  Bar->setPageStep(std::max(1, Page));
  Bar->setValue(std::max(0, Position));
  settingBars_ = false;
}

// Brings the bars in line with the content and leaves leftX_ and topY_ alone. The widest band sets
// the horizontal range. The fixed bands are taken off both the vertical content and the page, as
// they do not scroll.
void TARGridRep::UpdateScrolls() {
  int32_t right = 0;
  for (int32_t b = 0; b < rep_->BandCount(); ++b) {
    TARBand* band = rep_->GetBand(b);
    if (band->CellCount() > 0) right = std::max(right, band->GetRights(band->CellCount() - 1));
  }
  SetBar(hbar_, right, ClientW() - gutter_, leftX_);
  if (rep_->BandCount() == 0) return;
  TARBand* last = rep_->GetBand(rep_->BandCount() - 1);
  const int32_t fixedTop = rep_->GetTops(fixedBands_);
  SetBar(vbar_, last->Top() + last->Height() - fixedTop, ClientH() - fixedTop, topY_);
}

// The limit is the bar's maximum, so UpdateScrolls must have run since the content last changed.
// Passing the present leftX_ brings it back into range when the content has shrunk.
void TARGridRep::SetLeftX(int32_t Value) {
  const int32_t x = std::clamp(Value, 0, hbar_->maximum());
  if (x == leftX_) return;
  // Negative when the content moves left: from 30 to 50 the pixels shift by -20.
  const int32_t moved = leftX_ - x;
  leftX_ = x;
  const int32_t visible = ClientW() - gutter_;
  // A short move shifts the pixels already drawn. From a full view width on nothing of the old
  // picture remains, so the whole grid is repainted.
  if (std::abs(moved) < visible) {
    Widget()->scroll(moved, 0, QRect(gutter_, 0, visible, ClientH()));
    Widget()->repaint(QRect(gutter_, 0, visible, ClientH()));
  } else {
    Invalidate();
  }
  // The bar follows the position, and the flag keeps its signal from starting another scroll.
  settingBars_ = true;
  hbar_->setValue(leftX_);
  settingBars_ = false;
}

void TARGridRep::SetTopY(int32_t Value) {
  const int32_t y = std::clamp(Value, 0, vbar_->maximum());
  if (y == topY_) return;
  const int32_t moved = topY_ - y;
  topY_ = y;
  const int32_t fixedTop = rep_->BandCount() > 0 ? rep_->GetTops(fixedBands_) : 0;
  const int32_t visible = ClientH() - fixedTop;
  if (std::abs(moved) < visible)
    Widget()->scroll(0, moved, QRect(0, fixedTop, ClientW(), visible));
  else
    Invalidate();
  settingBars_ = true;
  vbar_->setValue(topY_);
  settingBars_ = false;
}

void TARGridRep::HScroll(TARScrollCode Code) {
  // Setting the position or raising OnHScroll may lead back here. The nested call is dropped.
  if (inScroll_) return;
  inScroll_ = true;
  switch (Code) {
    case sbLineUp:
      SetLeftX(leftX_ - 10);
      break;
    case sbLineDown:
      SetLeftX(leftX_ + 10);
      break;
    case sbPageUp:
      SetLeftX(leftX_ - (ClientW() + gutter_));
      break;
    case sbPageDown:
      SetLeftX(leftX_ + (ClientW() + gutter_));
      break;
    case sbThumbPosition:
    case sbThumbTrack:
      SetLeftX(hbar_->value());
      break;
  }
  if (OnHScroll) OnHScroll(this);
  inScroll_ = false;
}

void TARGridRep::VScroll(TARScrollCode Code) {
  if (inScroll_) return;
  inScroll_ = true;
  switch (Code) {
    case sbLineUp:
      SetTopY(topY_ - 10);
      break;
    case sbLineDown:
      SetTopY(topY_ + 10);
      break;
    // Paging also moves the current band, while the line steps just scroll.
    case sbPageUp:
      PageUp();
      break;
    case sbPageDown:
      PageDown();
      break;
    case sbThumbPosition:
    case sbThumbTrack:
      SetTopY(vbar_->value());
      break;
  }
  if (OnVScroll) OnVScroll(this);
  inScroll_ = false;
}

// ---- painting ---------------------------------------------------------------------

void TARGridRep::SetARRTF() {
  // Made on the first paint and then kept. The shared pointer is set again for each band, so the
  // cells are drawn with this grid's object even when several grids paint in turn.
  if (!rtf_) rtf_ = MakeOwned<TARRTF>();
  RTF = rtf_.get();
}

// Fixed bands come first, then the scrolled ones below them, then the empty rest. The moving frame
// is drawn after the cells, or they would cover it.
void TARGridRep::Paint() {
  // Some model changes only ask for a repaint, so the bars are brought up to date here.
  UpdateScrolls();
  TCanvas& canvas = *Canvas();
  canvas.Font()->SetCharset(static_cast<uint8_t>(rep_->Font().Charset));
  const int32_t height = ClientH();
  int32_t bottom = 0;
  const int32_t count = rep_->BandCount();
  for (int32_t b = 0; b < fixedBands_ && b < count; ++b) {
    if (rep_->GetTops(b) > height) break;
    PaintBand(b);
    bottom = rep_->GetTops(b) + GetBandHeight(b);
  }
  const int32_t fixedTop = count > 0 ? rep_->GetTops(fixedBands_) : 0;
  for (int32_t b = fixedBands_; b < count; ++b) {
    const int32_t y = rep_->GetTops(b) - topY_;
    // Tops grow with the index, so no later band can be visible.
    if (y > height) break;
    if (y + GetBandHeight(b) < fixedTop) continue;
    PaintBand(b);
    bottom = std::max(bottom, y + GetBandHeight(b));
  }
  QPainter& p = canvas.Painter();
  // The widget is marked opaque, so Qt does not erase it first. Without this fill old pixels would
  // stay below the last band.
  if (bottom < height) p.fillRect(QRect(0, bottom, ClientW(), height - bottom), ToQColor(Color()));
  PaintMovingFrame();
  // The corner between the two bars.
  p.fillRect(
      QRect(ClientW(), ClientH(), Widget()->width() - ClientW(), Widget()->height() - ClientH()),
      ToQColor(clBtnFace));
}

void TARGridRep::PaintBand(int32_t Band) {
  PaintBandTitle(Band);
  SetARRTF();
  TCanvas& canvas = *Canvas();
  QPainter& p = canvas.Painter();
  TARBand* band = rep_->GetBand(Band);
  const int32_t width = ClientW();
  // Runs along the cells' right edges, counted from the gutter. Cells that end at or before 0 are
  // skipped, and the loop stops once the edge reaches the client width.
  int32_t x = -leftX_;
  for (int32_t c = 0; c < band->CellCount(); ++c) {
    TARCell* cell = band->GetCell(c);
    // The cell being edited is left out, so the painting does not go over it.
    if (x + cell->Width() > 0 && !(Editing && Band == GetCurrBandIdx() && c == GetCurrCellIdx())) {
      const TRect clip = CellClipRect(Band, c);
      if (!IsEmptyRect(clip)) {
        p.save();
        p.setClipRect(ToQRect(clip));
        PaintCell(*cell, canvas, CellRect(Band, c), clip, selectedCellStyle_, focusedCellStyle_);
        p.restore();
      }
    }
    x += cell->Width();
    if (gutter_ + x >= width) break;
  }
  const TRect bandClip = BandClipRect(Band);
  // Fills the row right of its last cell. With a gutter of 64 and x at 136 it starts at 201, just
  // past the cell's last column.
  const int32_t from = std::max(gutter_ + x, gutter_) + 1;
  if (from < bandClip.Right && bandClip.Bottom > bandClip.Top)
    p.fillRect(QRect(from, bandClip.Top, bandClip.Right - from, bandClip.Bottom - bandClip.Top),
               ToQColor(Color()));
  if (DesignOutlines) PaintDesignOutlines(Band);
}

void TARGridRep::PaintDesignOutlines(int32_t Band) {
  const TRect bandClip = BandClipRect(Band);
  if (bandClip.Bottom <= bandClip.Top) return;
  QPainter& p = Canvas()->Painter();
  p.save();
  p.setClipRect(ToQRect(bandClip));
  const TRect band = BandRect(Band);
  p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
  p.drawLine(bandClip.Left, band.Bottom - 1, bandClip.Right, band.Bottom - 1);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
  TARBand* cells = rep_->GetBand(Band);
  for (int32_t c = 0; c < cells->CellCount(); ++c) {
    const TRect cell = CellRect(Band, c);
    if (IsEmptyRect(cell)) continue;
    // The lower side of the box lands on Bottom - 2, which leaves Bottom - 1 to the band's line
    // drawn above.
    p.drawRect(QRect(cell.Left, cell.Top, cell.Right - cell.Left - 1, cell.Bottom - cell.Top - 2));
  }
  p.restore();
}

void TARGridRep::PaintBandTitle(int32_t Band) {
  TCanvas& canvas = *Canvas();
  QPainter& p = canvas.Painter();
  const TRect rect = BandRect(Band);
  const TRect clip = BandClipRect(Band);
  TARBand* band = rep_->GetBand(Band);
  p.save();
  // Keeps long names and the event's drawing within the gutter and out of the fixed bands' area.
  p.setClipRect(QRect(clip.Left, clip.Top, gutter_ + 1 - clip.Left, clip.Bottom - clip.Top));
  const TRect title{0, rect.Top, gutter_, rect.Bottom};
  // Up to the column under the gutter's edge, which no cell covers.
  p.fillRect(QRect(0, rect.Top, gutter_ + 1, rect.Bottom - rect.Top), ToQColor(clBtnFace));
  canvas.Font()->SetName(rep_->Font().Name);
  canvas.Font()->SetSize(rep_->Font().Size);
  canvas.Font()->SetColor(rep_->Font().Color);
  canvas.Font()->SetStyle(rep_->Font().Style);
  // One selected cell is enough for the title to look pressed.
  bool selected = false;
  for (int32_t c = 0; c < band->CellCount(); ++c)
    selected = selected || band->GetCell(c)->Selected();
  if (showBandTitle_) {
    // The light copy lies one pixel down and right of the black name, or one up and left when
    // selected. Together with the bold style this turns the raised look into a sunken one.
    canvas.Font()->SetStyle(selected ? (rep_->Font().Style | fsBold)
                                     : (rep_->Font().Style & ~fsBold));
    const int32_t y = rect.Top + (band->Height() - LineHeight(canvas)) / 2;
    canvas.Font()->SetColor(clWindow);  // the light copy of the embossed name
    DrawTextAt(canvas, selected ? 4 : 6, selected ? y - 1 : y + 1, band->Name());
    canvas.Font()->SetColor(clBlack);
    DrawTextAt(canvas, 5, y, band->Name());
  } else {
    // The event and the expand box take the place of the name, so they appear just when band
    // titles are switched off.
    if (OnDrawBandTitle) OnDrawBandTitle(this, Band, &canvas, title);
    if (band->Expandable()) {
      // A small box with a plus (collapsed) or a minus (expanded).
      const int32_t size = 10;
      const QRect box(title.Right - 4 - size, rect.Top + (band->Height() - size) / 2, size, size);
      p.setPen(Qt::black);
      p.drawRect(box.adjusted(0, 0, -1, -1));
      p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
      // The upright stroke turns the minus into a plus.
      if (!band->Expanded())
        p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    }
  }
  if (band->Marked()) {
    const QImage mark = ARGraphicImage(*band->Mark());
    p.drawImage(0, rect.Top + (band->Height() - mark.height()) / 2, mark);
  }
  const QColor light = ToQColor(clWindow), dark = ToQColor(clBtnShadow);
  const QRect edge = ToQRect(title).adjusted(0, 0, -1, -1);
  // Light at the top and left looks raised; swapping the two colours makes the title look pressed.
  p.setPen(selected ? dark : light);
  p.drawLine(edge.topLeft(), edge.topRight());
  p.drawLine(edge.topLeft(), edge.bottomLeft());
  p.setPen(selected ? light : dark);
  p.drawLine(edge.bottomLeft(), edge.bottomRight());
  p.drawLine(edge.topRight(), edge.bottomRight());
  const QColor separators[3] = {Qt::white, ToQColor(clBtnFace), Qt::gray};
  for (int i = 0; i < 3; ++i) {
    p.setPen(separators[i]);
    // Draws three columns that form the gutter's edge: at 61, 62 and 63 for a gutter of 64.
    p.drawLine(gutter_ - 3 + i, rect.Top - 1, gutter_ - 3 + i, rect.Bottom + 1);
  }
  p.restore();
}

void TARGridRep::InvalidateRect(const TRect& Rect) {
  if (!IsEmptyRect(Rect)) Widget()->update(ToQRect(Rect));
}

// Queues a repaint and draws nothing itself. The area starts one pixel further left, so the column
// beside the cell is refreshed too.
void TARGridRep::PaintCellAt(int32_t Band, int32_t Cell) {
  if (Editing && Band == GetCurrBandIdx() && Cell == GetCurrCellIdx()) return;
  TRect r = CellRect(Band, Cell);
  r.Left -= 1;
  InvalidateRect(r);
}

// A band's height or presence shifts all bands below it, so the whole grid is repainted.
void TARGridRep::BandChange(TARBand*) { Invalidate(); }

// The title is repainted with the cell, as its look depends on whether the band has a selected
// cell. A band not in the list is ignored.
void TARGridRep::CellChange(TARBand* Band, TARCell* Cell) {
  const int32_t band = rep_->IndexOf(Band);
  if (band < 0) return;
  const TRect title = BandRect(band);
  InvalidateRect(TRect{0, title.Top, gutter_ + 1, title.Bottom});
  const int32_t cell = Band->IndexOf(Cell);
  if (cell >= 0) PaintCellAt(band, cell);
}

void TARGridRep::SetSelectedCellStyle(TSelectedCellStyle Value) {
  selectedCellStyle_ = Value;
  Invalidate();
}

void TARGridRep::SetFocusedCellStyle(TFocusedCellStyle Value) {
  // The comparison relies on the two moving styles being the last in the enumeration. Changing
  // between black and red keeps the grid registered, and the animator reads the new colour at its
  // next step.
  if (Value == focusedCellStyle_) return;
  // Registered while the style is one of the two moving ones.
  const bool moving = Value >= fcsBlackAnt, wasMoving = focusedCellStyle_ >= fcsBlackAnt;
  if (moving && !wasMoving) ARFrameAdd(this);
  if (!moving && wasMoving) ARFrameDelete(this);
  focusedCellStyle_ = Value;
  if (TARCell* cell = GetCurrCell()) {
    cell->MarkChanged();
    cell->Invalidate();
  }
}

void TARGridRep::FrameStep() {
  const int32_t band = GetCurrBandIdx(), cell = GetCurrCellIdx();
  // The current cell has moved since the last step, so the cell the frame has left is marked
  // changed. The position of -1 set by ARFrameAdd means there is no such cell.
  if (band != FrameBand || cell != FrameCell) {
    if (TARCell* old = FrameBand >= 0 && FrameBand < rep_->BandCount()
                           ? rep_->GetBand(FrameBand)->GetCell(FrameCell)
                           : nullptr;
        old != nullptr && FrameCell >= 0) {
      old->BeginUpdate();
      old->MarkChanged();
      old->EndUpdate();
    }
    FrameBand = band;
    FrameCell = cell;
  }
  // FrameCellRect is virtual, so an editable grid refreshes one row of a merged cell here.
  InvalidateRect(FrameCellRect(band, cell));
}

// Called at the end of Paint. The frame is four strips one pixel wide, filled with the pattern of
// the animator's phase, so a new phase at each repaint makes the dots move.
void TARGridRep::PaintMovingFrame() {
  if (focusedCellStyle_ < fcsBlackAnt || !Focused()) return;
  const TRect clip = FrameCellClipRect(GetCurrBandIdx(), GetCurrCellIdx());
  const TRect rect = FrameCellRect(GetCurrBandIdx(), GetCurrCellIdx());
  if (IsEmptyRect(clip) || IsEmptyRect(rect)) return;
  QPainter& p = Canvas()->Painter();
  p.save();
  p.setClipRect(ToQRect(clip));
  const QBrush ants(ARFramePattern(ARFramePhase()));
  const QRect r = ToQRect(rect);
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), ants);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ants);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height()), ants);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), ants);
  p.restore();
}

// ---- current cell ---------------------------------------------------------------------

int32_t TARGridRep::GetCurrBandIdx() const {
  if (rep_->BandCount() == 0) return -1;
  // The stored index may be out of date after bands were removed. It is clamped for the answer but
  // not changed, unlike in GetCurrBand, which stores the clamped value.
  return std::clamp(currBandIdx_, 0, rep_->BandCount() - 1);
}

TARBand* TARGridRep::GetCurrBand() {
  if (rep_->BandCount() == 0) return nullptr;
  currBandIdx_ = std::clamp(currBandIdx_, 0, rep_->BandCount() - 1);
  return rep_->GetBand(currBandIdx_);
}

int32_t TARGridRep::GetCurrCellIdx() const {
  const int32_t band = GetCurrBandIdx();
  if (band < 0) return -1;
  const int32_t count = rep_->GetBand(band)->CellCount();
  return std::clamp(currCellIdx_, 0, std::max(0, count - 1));
}

// Null when there is no band or the band has no cells. Otherwise the clamped index is stored, so
// the setters compare against a real cell.
TARCell* TARGridRep::GetCurrCell() {
  TARBand* band = GetCurrBand();
  if (band == nullptr || band->CellCount() == 0) return nullptr;
  currCellIdx_ = std::clamp(currCellIdx_, 0, band->CellCount() - 1);
  return band->GetCell(currCellIdx_);
}

void TARGridRep::SetCurrBandIdx(int32_t Value) {
  if (rep_->BandCount() == 0) return;
  Value = std::clamp(Value, 0, rep_->BandCount() - 1);
  if (Value == currBandIdx_) return;
  // The old cell must lose its mark before the index moves, since GetCurrCell goes by the index.
  if (TARCell* cell = GetCurrCell()) cell->SetFocused(false);
  currBandIdx_ = Value;
  // The column is kept when moving between bands: index 4 becomes 2 in a band of three cells.
  const int32_t cell = currCellIdx_;
  currCellIdx_ = -1;  // so that the clamped index is taken
  SetCurrCellIdx(cell);
  SetTopY(topY_);
  if (TARCell* now = GetCurrCell()) now->SetFocused(true);
}

// The index is clamped to the band, so callers pass INT32_MAX for its last cell.
void TARGridRep::SetCurrCellIdx(int32_t Value) {
  TARBand* band = GetCurrBand();
  if (band == nullptr) return;
  Value = std::clamp(Value, 0, std::max(0, band->CellCount() - 1));
  if (Value == currCellIdx_) return;
  if (currCellIdx_ >= 0 && currCellIdx_ < band->CellCount())
    band->GetCell(currCellIdx_)->SetFocused(false);
  currCellIdx_ = Value;
  // Brings the offset back into the bar's range and does not scroll to the cell;
  // BringCurrentIntoView does that.
  SetLeftX(leftX_);
  if (TARCell* cell = GetCurrCell()) cell->SetFocused(true);
}

void TARGridRep::MoveToPriorBand() { SetCurrBandIdx(std::max(0, GetCurrBandIdx() - 1)); }

void TARGridRep::MoveToNextBand() {
  SetCurrBandIdx(std::min(rep_->BandCount() - 1, GetCurrBandIdx() + 1));
}

// ---- selection -------------------------------------------------------------------------

void TARGridRep::SelAdd(int32_t Band, int32_t Cell) {
  if (GetCurrCell() == nullptr) return;
  TARCell* cell = rep_->GetCell(Band, Cell);
  if (cell == nullptr) return;
  if (selList_.IndexOf(cell) < 0) {
    selList_.Add(cell);
    cell->SetSelected(true);
  } else {
    selList_.Remove(cell);
    cell->SetSelected(false);
  }
}

// Goes through all cells and not just the list, because a band selected by its title sets flags
// without list entries.
void TARGridRep::ClearSel() {
  for (int32_t b = 0; b < rep_->BandCount(); ++b) {
    TARBand* band = rep_->GetBand(b);
    for (int32_t c = 0; c < band->CellCount(); ++c) band->GetCell(c)->SetSelected(false);
  }
  selList_.Clear();
}

void TARGridRep::SelAll() {
  // Needed because SelAdd would switch off the cells already selected.
  ClearSel();
  for (int32_t b = 0; b < rep_->BandCount(); ++b)
    for (int32_t c = 0; c < rep_->GetBand(b)->CellCount(); ++c) SelAdd(b, c);
  Invalidate();
}

void TARGridRep::SelRepaint() {
  for (int32_t b = 0; b < rep_->BandCount(); ++b) {
    TARBand* band = rep_->GetBand(b);
    for (int32_t c = 0; c < band->CellCount(); ++c)
      if (band->GetCell(c)->Selected()) PaintCellAt(b, c);
  }
}

template <typename Fits>
int32_t TARGridRep::WalkBands(int32_t From, int32_t Step, Fits&& Fit, int32_t Else) const {
  // The band at From is tested as well. When the walk leaves the list without a match, Else is the
  // answer.
  for (int32_t b = From; b >= 0 && b < rep_->BandCount(); b += Step)
    if (Fit(b)) return b;
  return Else;
}

// Scrolls by the height below the fixed bands and then picks the band standing where the current
// one stood on the screen. With a view of 200, no fixed bands and topY_ 300, a band at 340 stands
// at 40; after scrolling to 100 the walk stops at the first band starting at 140 or above.
void TARGridRep::PageUp() {
  const int32_t band = GetCurrBandIdx();
  if (band < 0) return;
  const int32_t noted = BandRect(band).Top;
  const int32_t fixedTop = rep_->GetTops(fixedBands_);
  SetTopY(topY_ - (ClientH() - fixedTop));
  SetCurrBandIdx(WalkBands(
      band, -1, [&](int32_t b) { return BandRect(b).Top <= noted; }, 0));
}

// The mirror of PageUp: it walks down to the first band at or below the noted position, or to the
// last band.
void TARGridRep::PageDown() {
  const int32_t band = GetCurrBandIdx();
  if (band < 0) return;
  const int32_t noted = BandRect(band).Top;
  const int32_t fixedTop = rep_->GetTops(fixedBands_);
  SetTopY(topY_ + (ClientH() - fixedTop));
  SetCurrBandIdx(WalkBands(
      band, 1, [&](int32_t b) { return BandRect(b).Top >= noted; }, rep_->BandCount() - 1));
}

// ---- bands --------------------------------------------------------------------------------

TARBand* TARGridRep::NewBand() {
  TARBand* band = rep_->NewBand();
  UpdateScrolls();
  Invalidate();
  return band;
}

void TARGridRep::DeleteBand(int32_t Index) {
  if (Index < 0 || Index >= rep_->BandCount()) return;
  TARBand* band = rep_->GetBand(Index);
  // The list would otherwise keep pointers to the deleted cells.
  for (int32_t c = 0; c < band->CellCount(); ++c) selList_.Remove(band->GetCell(c));
  rep_->DeleteBand(Index);
  // The indexes are set directly and not through the setters, which would try to unfocus a cell
  // that may be gone. After the last band is deleted the index is -1 and there is no current band.
  currBandIdx_ = std::min(currBandIdx_, rep_->BandCount() - 1);
  if (TARBand* now = GetCurrBand()) {
    currCellIdx_ = std::min(currCellIdx_, now->CellCount() - 1);
    if (TARCell* cell = GetCurrCell()) cell->SetFocused(true);
  }
  UpdateScrolls();
  Invalidate();
}

void TARGridRep::DeleteBands() {
  // Must come before DeleteAll, as the list points to the cells about to go.
  ClearSel();
  rep_->DeleteAll();
  // No band is left to be fixed, and the offsets and the current position start again from 0.
  fixedBands_ = 0;
  currBandIdx_ = currCellIdx_ = 0;
  leftX_ = topY_ = 0;
  UpdateScrolls();
  Invalidate();
}

void TARGridRep::SetBandHeight(int32_t Band, int32_t Height) {
  if (Band < 0 || Band >= rep_->BandCount()) return;
  rep_->GetBand(Band)->SetHeight(Height);
  UpdateScrolls();
  Invalidate();
}

// ---- editing ---------------------------------------------------------------------------------

bool TARGridRep::ShowEditor(char FirstChar) {
  // Needs a current cell and roEditing, and then OnCanEdit may still refuse. A set OnShowEditor
  // replaces the built-in editor, and true is returned in both cases.
  if (GetCurrCell() == nullptr || !(Options & roEditing)) return false;
  bool canEdit = true;
  if (OnCanEdit) OnCanEdit(this, GetCurrBandIdx(), GetCurrCellIdx(), canEdit);
  if (!canEdit) return false;
  if (OnShowEditor) {
    OnShowEditor(this, FirstChar);
  } else {
    auto* editor = new TARInplaceEditorDlg(this);
    editor->RunEdit(FirstChar);
  }
  return true;
}

// Joins neighbours within one band, not across bands. Cells of 30, 40 and 50 with the first two
// selected, holding a and b, become one of 70 holding ab and the one of 50. The result is false
// when no two selected cells stood side by side.
bool TARGridRep::MergeSelectedCells() {
  bool merged = false;
  for (int32_t b = 0; b < rep_->BandCount(); ++b) {
    TARBand* band = rep_->GetBand(b);
    for (int32_t c = 0; c < band->CellCount(); ++c) {
      TARCell* cell = band->GetCell(c);
      if (!cell->Selected()) continue;
      // The index c stays, so the cell takes in its right neighbours one after another until an
      // unselected cell or the end.
      while (c + 1 < band->CellCount() && band->GetCell(c + 1)->Selected()) {
        TARCell* right = band->GetCell(c + 1);
        cell->BeginUpdate();
        cell->SetValue(cell->Value() + right->Value());
        cell->SetWidth(cell->Width() + right->Width());
        cell->EndUpdate();
        // Must happen before DeleteCell, after which the pointer is no longer valid.
        selList_.Remove(right);
        right->SetSelected(false);
        band->DeleteCell(c + 1);
        merged = true;
      }
    }
  }
  if (merged) {
    UpdateScrolls();
    Invalidate();
  }
  return merged;
}

// ---- keys and mouse ----------------------------------------------------------------------

void TARGridRep::BringCurrentIntoView() {
  const TRect r = CellRect(GetCurrBandIdx(), GetCurrCellIdx());
  if (IsEmptyRect(r)) return;
  const int32_t fixedTop = rep_->GetTops(fixedBands_);
  if (r.Bottom > ClientH()) SetTopY(topY_ + r.Bottom - ClientH());
  if (r.Right > ClientW()) SetLeftX(leftX_ + r.Right - ClientW());
  // A fixed band does not scroll, so its top is not compared.
  if (GetCurrBandIdx() >= fixedBands_ && r.Top < fixedTop) SetTopY(topY_ - (fixedTop - r.Top));
  if (r.Left < gutter_) SetLeftX(leftX_ - (gutter_ - r.Left));
}

// Returns 0 for a key that is used up and otherwise the key. Cases that return at once skip the
// lower part, while those that break go on to scroll the cell into view, raise OnKeyDown and move
// the selection along.
uint16_t TARGridRep::GridKeyDown(uint16_t Key, TShiftState Shift) {
  if (rep_->BandCount() == 0) return Key;
  const int32_t band = GetCurrBandIdx(), cell = GetCurrCellIdx();
  if (Shift & ssCtrl) {
    switch (Key) {
      case VK_PRIOR: {
        const int32_t fixedTop = rep_->GetTops(fixedBands_);
        // Goes to the topmost band in view: the first one upwards whose top is at or above the end
        // of the fixed bands.
        SetCurrBandIdx(WalkBands(
            band, -1, [&](int32_t b) { return BandRect(b).Top <= fixedTop; }, 0));
        SetCurrCellIdx(0);
        break;
      }
      case VK_NEXT: {
        // Goes to the lowest band in view, the first one downwards that reaches the bottom of the
        // client area.
        SetCurrBandIdx(WalkBands(
            band, 1, [&](int32_t b) { return BandRect(b).Bottom >= ClientH(); },
            rep_->BandCount() - 1));
        SetCurrCellIdx(INT32_MAX);
        break;
      }
      case VK_END:
        SetCurrBandIdx(rep_->BandCount() - 1);
        SetCurrCellIdx(INT32_MAX);
        break;
      case VK_HOME:
        SetTopY(0);
        SetCurrCellIdx(0);
        SetCurrBandIdx(0);
        break;
      case VK_LEFT:
        // Ctrl with an arrow moves the view by 10 pixels and leaves the current cell, so it
        // returns without touching the selection.
        SetLeftX(leftX_ - 10);
        return Key;
      case VK_UP:
        SetTopY(topY_ - 10);
        return Key;
      case VK_RIGHT:
        SetLeftX(leftX_ + 10);
        return Key;
      case VK_DOWN:
        SetTopY(topY_ + 10);
        return Key;
      default:
        return Key;
    }
  } else {
    switch (Key) {
      case VK_RETURN:
      case kVkF2:
        return ShowEditor(0) ? 0 : Key;
      case VK_PRIOR:
        PageUp();
        break;
      case VK_NEXT:
        PageDown();
        break;
      case VK_HOME:
        SetCurrCellIdx(0);
        break;
      case VK_END:
        SetCurrCellIdx(INT32_MAX);
        break;
      case VK_LEFT:
        SetCurrCellIdx(std::max(0, cell - 1));
        break;
      case VK_RIGHT:
        // Clamped in the setter, so the right arrow stops at the last cell and does not go on to
        // the next band.
        SetCurrCellIdx(cell + 1);
        break;
      case VK_UP:
        MoveToPriorBand();
        break;
      case VK_DOWN:
        MoveToNextBand();
        break;
      case VK_ADD:
      case VK_SUBTRACT:
        if (TARBand* current = GetCurrBand(); current != nullptr && current->Expandable()) {
          current->SetExpanded(!current->Expanded());
          UpdateScrolls();
          Invalidate();
        }
        break;
      default:
        return Key;
    }
  }
  SetCurrCellIdx(GetCurrCellIdx());
  BringCurrentIntoView();
  uint16_t key = Key;
  // Tells WidgetEvent that OnKeyDown has been raised for this press. The handler gets the key by
  // reference and may set it to 0 to use it up.
  keyReported_ = true;
  if (OnKeyDown()) OnKeyDown()(this, key, Shift);
  if (band != GetCurrBandIdx() || cell != GetCurrCellIdx()) {
    TARCell* current = GetCurrCell();
    // If the current cell is already the one selected cell, the toggle in SelAdd would deselect
    // it.
    if (!(selList_.Count() == 1 && selList_.Get(0) == current)) {
      // With Shift the earlier cells stay selected and the new one joins them.
      if (!(Shift & ssShift)) ClearSel();
      SelAdd(GetCurrBandIdx(), GetCurrCellIdx());
    }
    if (OnSelectCell) OnSelectCell(this, GetCurrBandIdx(), GetCurrCellIdx());
    UpdateScrolls();
    return 0;
  }
  return key;
}

bool TARGridRep::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(Event);
      uint16_t vk = VirtualKeyOf(e->key());
      // The plus and minus of the number pad get their own codes, which expand or collapse a band.
      if (e->modifiers() & Qt::KeypadModifier) {
        if (e->key() == Qt::Key_Plus) vk = VK_ADD;
        if (e->key() == Qt::Key_Minus) vk = VK_SUBTRACT;
      }
      keyReported_ = false;
      if (vk != 0 && GridKeyDown(vk, ShiftStateOf(e->modifiers())) == 0) return true;
      // A key the grid handled has had its OnKeyDown; the layer would raise it again.
      if (keyReported_) return false;
      return TCustomControl::WidgetEvent(Event);
    }
    case QEvent::MouseButtonPress: {
      const bool handled = TCustomControl::WidgetEvent(Event);
      // Comes after the base has handled the press. TAREditRep counts on the focus being set when
      // its own handling begins.
      if (!Focused() && CanFocus()) SetFocus();
      return handled;
    }
    case QEvent::Resize: {
      const bool handled = TCustomControl::WidgetEvent(Event);
      PlaceBars();
      UpdateScrolls();
      return handled;
    }
    case QEvent::Wheel: {
      const int delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
      // Qt reports 120 for one notch of a common wheel, so 360 scrolls 30 pixels. Smaller deltas,
      // as from a touchpad, still scroll 10.
      if (delta != 0) SetTopY(topY_ + (delta > 0 ? -10 : 10) * std::max(1, std::abs(delta) / 120));
      return true;
    }
    default:
      return TCustomControl::WidgetEvent(Event);
  }
}

KALO_ENUM_TYPE(TARUnits, "TARUnits", {"uPix", "uMM", "uCm", "uIn"})
KALO_ENUM_TYPE(TSelectedCellStyle, "TSelectedCellStyle",
               {"scsNone", "scsInvert", "scsGray", "scsSelected"})
KALO_ENUM_TYPE(TFocusedCellStyle, "TFocusedCellStyle",
               {"fcsNone", "fcsRect", "fcsRoundRect", "fcsBlackAnt", "fcsRedAnt"})

namespace {

const TTypeInfo kARRepOptionsType{tkSet, "TARRepOptions", {"roEditing"}, nullptr};

// Plain fields as stored properties.
template <auto Field>
auto FieldGet(const TObject* o) {
  // The field is a template argument, so one function reads the flags, the option set and the
  // column count alike as an integer.
  return int64_t(static_cast<const TARGridRep*>(o)->*Field);
}

}  // namespace

// What a stored form keeps of the grid: its settings and the report's text
// form (ARTemplate).
KALO_PUBLISHED(TARGridRep) {
  p.Property("SelectedCellStyle", &TARGridRep::SelectedCellStyle, &TARGridRep::SetSelectedCellStyle)
      .Default(scsSelected);
  p.Property("FocusedCellStyle", &TARGridRep::FocusedCellStyle, &TARGridRep::SetFocusedCellStyle)
      .Default(fcsRect);
  p.Property("Units", &TARGridRep::Units, &TARGridRep::SetUnits).Default(uPix);
  p.Property("GridX", &TARGridRep::GetGridX, &TARGridRep::SetGridX);
  p.Property("GridY", &TARGridRep::GetGridY, &TARGridRep::SetGridY);
  // Options is a plain field without a getter and setter, so lambdas read and write it. The same
  // goes for the flags and Columns below.
  p.OrdProperty(
      "Options", &kARRepOptionsType,
      [](const TObject* o) { return FieldGet<&TARGridRep::Options>(o); },
      [](TObject* o, int64_t v) { static_cast<TARGridRep*>(o)->Options = TARRepOptions(v); });
  p.Property("Gutter", &TARGridRep::Gutter, &TARGridRep::SetGutter).Default(64);
  p.Property("ShowBandTitle", &TARGridRep::ShowBandTitle, &TARGridRep::SetShowBandTitle).Default(1);
  p.Property("FixedBands", &TARGridRep::FixedBands, &TARGridRep::SetFixedBands).Default(0);
  // The whole report is stored as lines of text, and reading them goes through SetTemplate, which
  // also clears the selection and updates the bars.
  p.Property("ARTemplate", &TARGridRep::Template, &TARGridRep::SetTemplate);
  p.OrdProperty(
      "ShowRightMargin", TypeInfoOf<bool>(),
      [](const TObject* o) { return FieldGet<&TARGridRep::ShowRightMargin>(o); },
      [](TObject* o, int64_t v) { static_cast<TARGridRep*>(o)->ShowRightMargin = v != 0; });
  p.OrdProperty(
      "ShowHiddenItems", TypeInfoOf<bool>(),
      [](const TObject* o) { return FieldGet<&TARGridRep::ShowHiddenItems>(o); },
      [](TObject* o, int64_t v) { static_cast<TARGridRep*>(o)->ShowHiddenItems = v != 0; });
  p.OrdProperty(
      "Columns", TypeInfoOf<int32_t>(),
      [](const TObject* o) { return FieldGet<&TARGridRep::Columns>(o); },
      [](TObject* o, int64_t v) { static_cast<TARGridRep*>(o)->Columns = int32_t(v); });
  p.OrdProperty(
      "ShowPrintProgress", TypeInfoOf<bool>(),
      [](const TObject* o) { return FieldGet<&TARGridRep::ShowPrintProgress>(o); },
      [](TObject* o, int64_t v) { static_cast<TARGridRep*>(o)->ShowPrintProgress = v != 0; });
}

KALO_WIDGET_CLASS(TARGridRep);
