#include "uiframework/forms/preview/preview_control.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "lib/images/img_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/printers.h"

namespace {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  return static_cast<int32_t>(std::llround(static_cast<double>(a) * b / c));
}

int32_t CeilDiv(int32_t a, int32_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

QRect ToQRect(const TRect& r) {
  return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

}  // namespace

// --- TJvDeviceInfo ------------------------------------------------------------

int32_t TJvDeviceInfo::ScreenDpiOverride = 0;

int32_t TJvDeviceInfo::ScreenPixelsPerInchX() {
  if (ScreenDpiOverride > 0) return ScreenDpiOverride;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? static_cast<int32_t>(std::lround(screen->logicalDotsPerInchX())) : 96;
}

int32_t TJvDeviceInfo::ScreenPixelsPerInchY() {
  if (ScreenDpiOverride > 0) return ScreenDpiOverride;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? static_cast<int32_t>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

TJvDeviceInfo::TJvDeviceInfo() { DefaultDeviceInfo(); }

void TJvDeviceInfo::DefaultDeviceInfo() {
  ReferenceHandle = nullptr;
  LogPixelsX = ScreenPixelsPerInchX();
  LogPixelsY = ScreenPixelsPerInchY();
  PhysicalWidth = MulDiv(2480, LogPixelsX, 300);
  PhysicalHeight = MulDiv(3507, LogPixelsY, 300);
  PageWidth = MulDiv(2400, LogPixelsX, 300);
  PageHeight = MulDiv(3281, LogPixelsY, 300);
  OffsetLeft = OffsetRight = MulDiv(40, LogPixelsX, 300);
  OffsetTop = OffsetBottom = MulDiv(40, LogPixelsY, 300);
  if (Orientation == poLandscape) {
    std::swap(LogPixelsX, LogPixelsY);
    std::swap(PhysicalWidth, PhysicalHeight);
    std::swap(PageWidth, PageHeight);
    std::swap(OffsetLeft, OffsetTop);
    std::swap(OffsetRight, OffsetBottom);
  }
  Change();
}

void TJvDeviceInfo::SetReferenceHandle(QPrinter* Printer) {
  if (ReferenceHandle != nullptr) Orientation = poPortrait;
  ReferenceHandle = Printer;
  if (Printer == nullptr) {
    DefaultDeviceInfo();
    return;
  }
  LogPixelsX = Printer->logicalDpiX();
  LogPixelsY = Printer->logicalDpiY();
  const QRect page = Printer->pageLayout().paintRectPixels(Printer->resolution());
  const QRect paper = Printer->pageLayout().fullRectPixels(Printer->resolution());
  PageWidth = page.width();
  PageHeight = page.height();
  PhysicalWidth = std::max(PageWidth, paper.width());
  PhysicalHeight = std::max(PageHeight, paper.height());
  OffsetLeft = page.left();
  OffsetTop = page.top();
  OffsetRight =
      PageWidth == PhysicalWidth ? OffsetLeft : std::max(0, PhysicalWidth - PageWidth - OffsetLeft);
  OffsetBottom = PageHeight == PhysicalHeight
                     ? OffsetTop
                     : std::max(0, PhysicalHeight - PageHeight - OffsetTop);
  Change();
}

int32_t TJvDeviceInfo::MMToXPx(double Mm) const {
  return static_cast<int32_t>(std::lround(Mm / 25.4 * LogPixelsX));
}

int32_t TJvDeviceInfo::MMToYPx(double Mm) const {
  return static_cast<int32_t>(std::lround(Mm / 25.4 * LogPixelsY));
}

// --- TJvPreviewControl --------------------------------------------------------

TJvPreviewControl::TJvPreviewControl(TComponent* AOwner)
    : TCustomControl(AOwner), device_(MakeOwned<TJvDeviceInfo>()) {
  device_->OnChange = [this] { Change(); };
  vbar_ = new QScrollBar(Qt::Vertical, Widget());
  QObject::connect(vbar_, &QScrollBar::valueChanged, vbar_,
                   [this](int Position) { VertScrolled(Position); });
  // Dragging the thumb keeps the hint; it goes half a second after the
  // last step or the thumb's release.
  QObject::connect(vbar_, &QScrollBar::sliderReleased, vbar_, [this] { hintTimer_->start(); });
  hintTimer_ = new QTimer(Widget());
  hintTimer_->setSingleShot(true);
  hintTimer_->setInterval(500);
  QObject::connect(hintTimer_, &QTimer::timeout, hintTimer_, [this] {
    if (hint_ != nullptr && !vbar_->isSliderDown()) hint_->hide();
  });
  hbar_ = new QScrollBar(Qt::Horizontal, Widget());
  QObject::connect(hbar_, &QScrollBar::valueChanged, hbar_,
                   [this](int Position) { HorzScrolled(Position); });
  SetWidth(150);
  SetHeight(250);
  SetTabStop(true);
}

TJvPreviewControl::~TJvPreviewControl() {
  device_->OnChange = nullptr;
  pages_.clear();
}

void TJvPreviewControl::SetScaleMode(TJvPreviewScaleMode Mode) {
  options_.ScaleMode = Mode;
  Change();
}

void TJvPreviewControl::SetScale(int32_t Scale) {
  options_.Scale = std::max(1, Scale);
  Change();
}

bool TJvPreviewControl::DoAddPage(QPicture& Page, int32_t Index) {
  bool more = false;
  TCanvas canvas(&Page);
  struct Release {
    TCanvas& c;
    ~Release() { c.Release(); }
  } release{canvas};
  const TJvDeviceInfo& d = *device_;
  if (OnAddPage)
    OnAddPage(this, Index, &canvas,
              QRect(QPoint(-d.OffsetLeft, -d.OffsetTop),
                    QPoint(d.PageWidth + d.OffsetRight - 1, d.PageHeight + d.OffsetBottom - 1)),
              QRect(0, 0, d.PageWidth, d.PageHeight), more);
  return more;
}

QPicture* TJvPreviewControl::Add() {
  while (true) {
    auto page = std::make_unique<QPicture>();
    page->setBoundingRect(QRect(0, 0, device_->PageWidth, device_->PageHeight));
    pages_.push_back(std::move(page));
    bool more = false;
    try {
      more = DoAddPage(*pages_.back(), GetPageCount() - 1);
    } catch (const ENeedRetryPage&) {
      pages_.pop_back();
      continue;
    } catch (...) {
      Change();
      throw;
    }
    // Drawing may have grown the picture's bounds; a page keeps its size.
    pages_.back()->setBoundingRect(QRect(0, 0, device_->PageWidth, device_->PageHeight));
    if (!more) break;
  }
  Change();
  return pages_.back().get();
}

void TJvPreviewControl::Delete(int32_t Index) {
  if (Index < 0 || Index >= GetPageCount()) return;
  pages_.erase(pages_.begin() + Index);
  Change();
}

void TJvPreviewControl::Clear() {
  pages_.clear();
  Change();
}

void TJvPreviewControl::EndUpdate() {
  if (updates_ > 0 && --updates_ == 0) Change();
}

int32_t TJvPreviewControl::ClientW() const {
  return std::max(0, Width() - vbar_->sizeHint().width());
}
int32_t TJvPreviewControl::ClientH() const {
  return std::max(0, Height() - hbar_->sizeHint().height());
}

int32_t TJvPreviewControl::GetLesserScale(int32_t Height, int32_t Width) const {
  const TJvDeviceInfo& d = *device_;
  int32_t byW = 0, byH = 0;
  if (Width != 0)
    byW = MulDiv(Width, 100,
                 MulDiv(d.PhysicalWidth, TJvDeviceInfo::ScreenPixelsPerInchX(), d.LogPixelsX));
  if (Height != 0)
    byH = MulDiv(Height, 100,
                 MulDiv(d.PhysicalHeight, TJvDeviceInfo::ScreenPixelsPerInchY(), d.LogPixelsY));
  if (byW != 0 && byH != 0) return std::min(byW, byH);
  return byW != 0 ? byW : byH;
}

int32_t TJvPreviewControl::GetOptimalScale() {
  const int32_t hs = options_.HS(), vs = options_.VS();
  return GetLesserScale((ClientH() - vs) / std::max(1, rows_) - 2 * vs,
                        (ClientW() - hs) / std::max(1, cols_) - 2 * hs);
}

void TJvPreviewControl::UpdateSizes() {
  const TJvDeviceInfo& d = *device_;
  const int32_t sx = TJvDeviceInfo::ScreenPixelsPerInchX(),
                sy = TJvDeviceInfo::ScreenPixelsPerInchY();
  const int32_t scale = options_.Scale;
  auto sw = [&](int32_t v) { return MulDiv(MulDiv(v, sx, d.LogPixelsX), scale, 100); };
  auto sh = [&](int32_t v) { return MulDiv(MulDiv(v, sy, d.LogPixelsY), scale, 100); };
  pageW_ = sw(d.PhysicalWidth);
  pageH_ = sh(d.PhysicalHeight);
  marginL_ = sw(d.OffsetLeft);
  marginR_ = sw(d.OffsetRight);
  marginT_ = sh(d.OffsetTop);
  marginB_ = sh(d.OffsetBottom);
  const int32_t hs = options_.HS(), vs = options_.VS();
  const int32_t count = GetPageCount();
  const TJvPreviewScaleMode mode = options_.ScaleMode;
  if (mode == smFullPage || mode == smPageWidth || pageW_ >= ClientW() ||
      (mode == smColsRows && pageH_ >= ClientH())) {
    cols_ = rows_ = 1;
  } else if (mode == smAutoScale) {
    cols_ = std::max(1, std::min(count, std::max(1, (ClientW() - hs) / (hs + pageW_))));
    rows_ = std::min(std::max(1, (ClientH() - vs) / (vs + pageH_)), totalRows_);
    if (rows_ > 1 && count < rows_ * cols_) rows_ = std::min(CeilDiv(count, cols_), totalRows_);
    if (2 * hs + pageW_ >= ClientW() || 2 * vs + pageH_ >= ClientH()) {
      cols_ = rows_ = 1;
      options_.Scale = GetOptimalScale();
    }
  } else {
    const int32_t c = std::max(1, options_.Cols);
    cols_ = std::max(1, std::min(c, count));
    rows_ = mode == smColsRows
                ? std::max(1, std::min(std::max(1, options_.Rows), CeilDiv(count, c)))
                : std::min(std::max(1, (ClientH() - vs) / (vs + pageH_)), totalRows_);
  }
  totalRows_ = std::max(1, CeilDiv(count, cols_));
  virtualH_ = (vs + pageH_) * totalRows_ + vs;
  virtualW_ = (hs + pageW_) * cols_ + hs;
}

void TJvPreviewControl::UpdateScale() {
  const int32_t hs = options_.HS();
  switch (options_.ScaleMode) {
    case smFullPage:
      options_.Cols = options_.Rows = 1;
      options_.Scale = std::max(1, GetOptimalScale());
      break;
    case smColsRows:
      options_.Scale = std::max(1, GetOptimalScale());
      break;
    case smPageWidth:
      options_.Cols = options_.Rows = 1;
      options_.Scale = std::max(1, GetLesserScale(0, ClientW() - 2 * hs - 16));
      break;
    case smScale:
      cols_ = std::min(cols_, std::max(1, options_.Cols));
      rows_ = std::min(rows_, std::max(1, options_.Rows));
      break;
    case smAutoScale:
      options_.Cols = cols_;
      options_.Rows = rows_;
      totalRows_ = std::max(1, CeilDiv(GetPageCount(), cols_));
      break;
  }
}

void TJvPreviewControl::Change() {
  if (IsUpdating()) return;
  UpdateSizes();
  UpdateScale();
  UpdateSizes();
  CalcScrollRange();
  if (OnChange) OnChange();
  Invalidate();
}

void TJvPreviewControl::CalcScrollRange() {
  const int32_t vs = options_.VS();
  const int32_t count = GetPageCount();
  int32_t range = 0;
  if (count > 0 && !(rows_ >= totalRows_ && count > 1))
    range = pageH_ + 2 * vs > ClientH() ? std::max(0, virtualH_ - ClientH())
                                        : (vs + pageH_) * (totalRows_ - 1);
  scrollY_ = std::clamp(scrollY_, 0, range);
  const QSignalBlocker blocker(vbar_);
  const int width = vbar_->sizeHint().width();
  vbar_->setGeometry(std::max(0, Width() - width), 0, width, ClientH());
  vbar_->setRange(0, range);
  vbar_->setPageStep(std::max(1, PageMode() ? vs + pageH_ : ClientH()));
  vbar_->setSingleStep(std::max(1, PageMode() ? vs + pageH_ : (vs + pageH_) / 3));
  vbar_->setEnabled(range > 0);
  vbar_->setValue(scrollY_);
  // Across: the layout's width beyond the window (not in page mode).
  const int32_t across = PageMode() ? 0 : std::max(0, virtualW_ - ClientW());
  scrollX_ = std::clamp(scrollX_, 0, across);
  const QSignalBlocker hblocker(hbar_);
  hbar_->setGeometry(0, ClientH(), ClientW(), hbar_->sizeHint().height());
  hbar_->setRange(0, across);
  hbar_->setPageStep(std::max(1, ClientW()));
  hbar_->setSingleStep(std::max(1, pageW_ / 3));
  hbar_->setEnabled(across > 0);
  hbar_->setValue(scrollX_);
}

int32_t TJvPreviewControl::OwnersPosition(const TJvScrollEvent& Event, int32_t Position,
                                          QScrollBar* Bar) {
  int32_t position = std::clamp(Position, 0, Bar->maximum());
  if (Event) {
    Event(this, position);
    position = std::clamp(position, 0, Bar->maximum());
  }
  const QSignalBlocker blocker(Bar);
  Bar->setValue(position);
  return position;
}

void TJvPreviewControl::VertScrolled(int Position) {
  const int32_t step = std::max(1, options_.VS() + pageH_);
  // In page mode the view stops only at whole rows.
  scrollY_ = OwnersPosition(OnVertScroll, PageMode() ? Position / step * step : Position, vbar_);
  DoScrollHint();
  if (OnAfterScroll) OnAfterScroll(this);
  if (OnChange) OnChange();
  Invalidate();
}

void TJvPreviewControl::HorzScrolled(int Position) {
  // Page mode shows whole pages: nothing to scroll across.
  if (PageMode()) {
    scrollX_ = OwnersPosition(nullptr, 0, hbar_);
  } else {
    scrollX_ = OwnersPosition(OnHorzScroll, Position, hbar_);
    if (OnAfterScroll) OnAfterScroll(this);
  }
  Invalidate();
}

void TJvPreviewControl::ScrollToRow(int32_t Row) {
  const int32_t row = std::clamp(Row, 0, std::max(0, totalRows_ - 1));
  VertScrolled(row * (options_.VS() + pageH_));
}

void TJvPreviewControl::DoScrollHint() {
  if (!OnScrollHint) return;
  std::string text;
  OnScrollHint(this, scrollY_, text);
  if (text.empty()) return;
  if (hint_ == nullptr) {
    hint_ = new QLabel(Widget(), Qt::ToolTip);
    hint_->setAlignment(Qt::AlignCenter);
  }
  if (hint_->isHidden()) hint_->setPalette(QToolTip::palette());
  hint_->setText(QString::fromStdString(os::Cp1251ToUtf8(text)));
  const QSize size = hint_->fontMetrics().size(Qt::TextSingleLine, hint_->text());
  const QPoint right = Widget()->mapToGlobal(QPoint(Width(), 0));
  hint_->setGeometry(right.x() - 12 - size.width(), QCursor::pos().y() - 4, size.width() + 6,
                     size.height() + 4);
  hint_->show();
  hintTimer_->start();
}

bool TJvPreviewControl::PageMode() const {
  switch (options_.ScaleMode) {
    case smPageWidth:
      return false;
    case smScale:
      return 2 * options_.VS() + pageH_ <= ClientH();
    default:
      return true;
  }
}

void TJvPreviewControl::SetTopRow(int32_t Row) {
  const int32_t row = std::clamp(Row, 0, std::max(0, totalRows_ - 1));
  scrollY_ = row * (options_.VS() + pageH_);
  {
    const QSignalBlocker blocker(vbar_);
    vbar_->setValue(scrollY_);
  }
  if (OnChange) OnChange();
  Invalidate();
}

void TJvPreviewControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_MOUSEWHEEL && Message.Event != nullptr) {
    const int delta = static_cast<QWheelEvent*>(Message.Event)->angleDelta().y();
    if (delta < 0) ScrollToRow(GetTopRow() + 1);
    if (delta > 0) ScrollToRow(GetTopRow() - 1);
    Message.Result = 1;
    return;
  }
  if (Message.Msg == kMsgResize) {
    // A new size lays the pages out again; in page mode the top row stays.
    const int32_t top = GetTopRow();
    Change();
    if (PageMode()) SetTopRow(top);
  }
  if (Message.Msg == WM_LBUTTONDOWN && Message.Event != nullptr) {
    if (CanFocus()) SetFocus();
    SetSelectedPage(
        ItemAtPos(static_cast<QMouseEvent*>(Message.Event)->position().toPoint(), true));
  }
  if (Message.Msg == WM_KEYDOWN) {
    switch (Message.WParam) {
      case VK_PRIOR:
      case VK_UP:
        ScrollToRow(GetTopRow() - 1);
        Message.Result = 1;
        return;
      case VK_NEXT:
      case VK_DOWN:
        ScrollToRow(GetTopRow() + 1);
        Message.Result = 1;
        return;
      case VK_HOME:
        ScrollToRow(0);
        Message.Result = 1;
        return;
      case VK_END:
        ScrollToRow(totalRows_);
        Message.Result = 1;
        return;
      default:
        break;
    }
  }
  TCustomControl::WndProc(Message);
}

int32_t TJvPreviewControl::GetTopRow() const {
  const int32_t step = options_.VS() + pageH_;
  if (step <= 0) return 0;
  return std::min(CeilDiv(scrollY_, step), std::max(0, totalRows_ - 1));
}

void TJvPreviewControl::SetSelectedPage(int32_t Index) {
  selected_ = Index;
  Invalidate();
}

QPoint TJvPreviewControl::Origin() const {
  const int32_t hs = options_.HS(), vs = options_.VS();
  const int32_t x0 = std::max(hs, (ClientW() - (hs + pageW_) * cols_) / 2);
  const int32_t y0 = PageMode() ? std::max(vs, (ClientH() - (vs + pageH_) * rows_) / 2) : vs;
  return QPoint(x0 - scrollX_, y0 - scrollY_);
}

int32_t TJvPreviewControl::ItemAtPos(const QPoint& Point, bool ExistingOnly) {
  const QPoint origin = Origin();
  const int32_t hs = options_.HS(), vs = options_.VS();
  for (int32_t row = 0; row < totalRows_; ++row) {
    const int32_t top = origin.y() + row * (vs + pageH_);
    if (top > ClientH()) break;
    for (int32_t col = 0; col < cols_; ++col) {
      const int32_t left = origin.x() + col * (hs + pageW_);
      if (left > ClientW()) break;
      if (QRect(left, top, pageW_, pageH_).contains(Point)) {
        const int32_t index = row * cols_ + col;
        return ExistingOnly && index >= GetPageCount() ? -1 : index;
      }
    }
  }
  return -1;
}

QRect TJvPreviewControl::DrawnPageRect(const QRect& Slot, const QRect& Bounds) {
  const bool pageTall = Bounds.height() > Bounds.width();
  const bool slotTall = Slot.height() > Slot.width();
  if (pageTall == slotTall || Bounds.isEmpty()) return Slot;
  const TRect slot{Slot.left(), Slot.top(), Slot.right() + 1, Slot.bottom() + 1};
  return ToQRect(MaxScaleRect(slot, Bounds.width(), Bounds.height(), false));
}

void TJvPreviewControl::Paint() {
  if (IsUpdating()) return;
  QPainter& p = Canvas()->Painter();
  p.fillRect(QRect(0, 0, ClientW(), ClientH()), ToQColor(Color()));
  const QPoint origin = Origin();
  const int32_t hs = options_.HS(), vs = options_.VS();
  const int32_t count = GetPageCount();
  const int32_t rows = std::max(1, CeilDiv(count, cols_));
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t col = 0; col < cols_; ++col) {
      const int32_t index = row * cols_ + col;
      if (count > 0 && index >= count) continue;
      const QRect slot(origin.x() + col * (hs + pageW_), origin.y() + row * (vs + pageH_), pageW_,
                       pageH_);
      const QRect client(0, 0, ClientW(), ClientH());
      if (PageMode() ? !client.contains(slot) : !client.intersects(slot)) continue;
      // A page turned against its slot is shrunk to its own proportions.
      const QRect page =
          count > 0 ? DrawnPageRect(slot, pages_[static_cast<size_t>(index)]->boundingRect())
                    : slot;
      const double k = static_cast<double>(page.width()) / std::max(1, slot.width());
      const QRect printable =
          page.adjusted(static_cast<int>(marginL_ * k), static_cast<int>(marginT_ * k),
                        -static_cast<int>(marginR_ * k), -static_cast<int>(marginB_ * k));
      if (options_.ShadowOffset != 0)
        p.fillRect(page.translated(options_.ShadowOffset, options_.ShadowOffset),
                   ToQColor(options_.ShadowColor));
      p.fillRect(page, ToQColor(options_.Color));
      if (count > 0) {
        const QPicture& picture = *pages_[static_cast<size_t>(index)];
        const QRect bounds = picture.boundingRect();
        p.save();
        p.setClipRect(page);
        p.translate(printable.topLeft());
        p.scale(static_cast<double>(printable.width()) / std::max(1, bounds.width()),
                static_cast<double>(printable.height()) / std::max(1, bounds.height()));
        p.drawPicture(0, 0, picture);
        p.restore();
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ToQColor(clBlack), 1));
      p.drawRect(page.adjusted(0, 0, -1, -1));
      if (index == selected_) {
        p.setPen(QPen(QColor(0, 0, 128), 4));
        p.drawRect(page.adjusted(-2, -2, 1, 1));
      }
      if (options_.DrawMargins && printable != page) {
        p.setPen(QPen(ToQColor(clGray), 1, Qt::DotLine));
        p.drawRect(printable.adjusted(0, 0, -1, -1));
      }
      if (count == 0) return;
    }
  }
}

void TJvPreviewControl::PrintRange(IJvPrinter* Printer, int32_t From, int32_t To, int32_t Copies,
                                   bool Collate) {
  if (Printer == nullptr || Printer->Printing()) return;
  const int32_t count = GetPageCount();
  if (count == 0) return;
  const int32_t last = count - 1;
  if (From < 0 || From > last) From = last;
  if (To < 0 || To > last) To = last;
  Copies = std::max(1, Copies);
  const int32_t step = From > To ? -1 : 1;
  std::vector<int32_t> order;
  if (Collate) {
    for (int32_t c = 0; c < Copies; ++c)
      for (int32_t i = From; i != To + step; i += step) order.push_back(i);
  } else {
    for (int32_t i = From; i != To + step; i += step)
      for (int32_t c = 0; c < Copies; ++c) order.push_back(i);
  }
  bool started = false;
  for (int32_t index : order) {
    if (started && Printer->Aborted()) {
      Printer->EndDoc();
      return;
    }
    if (!started) {
      Printer->BeginDoc();
      started = true;
    } else {
      Printer->NewPage();
    }
    Printer->Canvas().drawPicture(0, 0, *pages_[static_cast<size_t>(index)]);
  }
  if (Printer->Printing()) Printer->EndDoc();
}

// --- TJvPrinterOfPrinter -------------------------------------------------------

bool TJvPrinterOfPrinter::Printing() { return printer_->Printing(); }
void TJvPrinterOfPrinter::BeginDoc() { printer_->BeginDoc(); }
void TJvPrinterOfPrinter::EndDoc() { printer_->EndDoc(); }
void TJvPrinterOfPrinter::NewPage() { printer_->NewPage(); }

QPainter& TJvPrinterOfPrinter::Canvas() {
  QPainter& painter = printer_->Canvas()->Painter();
  // A picture plays back scaled from its own resolution to the printer's;
  // the pages hold device pixels, so only the device's own resolution
  // against the picture's is left to scale.
  const QPicture picture;
  painter.resetTransform();
  painter.scale(static_cast<double>(picture.logicalDpiX()) / std::max(1, dpiX_),
                static_cast<double>(picture.logicalDpiY()) / std::max(1, dpiY_));
  return painter;
}

// --- TJvCustomPreviewRenderer ---------------------------------------------------

void TJvCustomPreviewRenderer::CreatePreview(bool Append) {
  if (PrintPreview == nullptr)
    throw EError("A PrintPreview component must be assigned in CreatePreview!");
  TJvPreviewControl* control = PrintPreview;
  if (!Append) control->Clear();
  TJvDrawPageEvent saved = control->OnAddPage;
  control->OnAddPage = [this, saved](TObject* Sender, int32_t Index, TCanvas* Canvas,
                                     const QRect& PageRect, const QRect& PrintRect, bool& More) {
    DoAddPage(Sender, Index, Canvas, PageRect, PrintRect, More);
    if (saved) saved(Sender, Index, Canvas, PageRect, PrintRect, More);
  };
  try {
    control->Add();
  } catch (...) {
    control->OnAddPage = saved;
    throw;
  }
  control->OnAddPage = saved;
}
