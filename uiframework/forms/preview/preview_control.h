// The page preview: a control that holds the pages of a printed document
// as pictures (QPicture, in the device pixels of the page) and shows them
// on a grey work area at a scale, one or several side by side, with a
// shadow, the printable area dotted and a frame round the selected page; it
// prints a range of pages through a printer interface. A renderer
// (TJvCustomPreviewRenderer) draws the pages; one that changes the paper's
// orientation while drawing raises ENeedRetryPage and the page is made
// again, and a page whose orientation differs from its slot is shown
// shrunk to its own proportions.
#pragma once

#include <QPicture>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "lib/render/render.h"
#include "platform/widgets/extctrls.h"

class QLabel;
class QPrinter;
class QScrollBar;
class QTimer;
class TPrinter;

// Raised by a renderer while it draws a page: make the page again.
class ENeedRetryPage : public EError {
  KALO_EXCEPTION(ENeedRetryPage, EError)
 public:
  ENeedRetryPage() : EError(" ") {}
};

enum TJvPreviewScaleMode : uint8_t { smFullPage, smPageWidth, smScale, smAutoScale, smColsRows };

// The device the pages are made for, in its pixels.
class TJvDeviceInfo : public TPersistent {
  KALO_CLASS(TJvDeviceInfo, TPersistent)
 public:
  TJvDeviceInfo();
  // The screen's pixels per inch (a test may fix them; 0: the screen's).
  static int32_t ScreenDpiOverride;
  static int32_t ScreenPixelsPerInchX();
  static int32_t ScreenPixelsPerInchY();

  QPrinter* ReferenceHandle = nullptr;
  int32_t LogPixelsX = 96, LogPixelsY = 96;
  int32_t PhysicalWidth = 0, PhysicalHeight = 0;
  int32_t PageWidth = 0, PageHeight = 0;
  int32_t OffsetLeft = 0, OffsetTop = 0, OffsetRight = 0, OffsetBottom = 0;
  TPrinterOrientation Orientation = poPortrait;
  std::function<void()> OnChange;

  // An A4 sheet at 300 dots per inch scaled to the screen, margins of 40
  // dots; in landscape the pairs exchanged.
  void DefaultDeviceInfo();
  // The printer's pixels (nil: the default device); a handle set before
  // turns the orientation back to portrait.
  void SetReferenceHandle(QPrinter* Printer);
  // Takes effect at the next DefaultDeviceInfo.
  void SetOrientation(TPrinterOrientation Value) { Orientation = Value; }
  void Change() {
    if (OnChange) OnChange();
  }
  int32_t MMToXPx(double Mm) const;
  int32_t MMToYPx(double Mm) const;
};

struct TJvPreviewPageOptions {
  TColor Color = clWhite;
  int32_t Cols = 1, Rows = 1;
  bool DrawMargins = true;
  int32_t HorzSpacing = 8, VertSpacing = 8;
  int32_t ShadowOffset = 4;
  TColor ShadowColor = clBlack;
  int32_t Scale = 100;
  TJvPreviewScaleMode ScaleMode = smFullPage;
  // The spacing as used: never below the shadow's offset.
  int32_t HS() const { return std::max(std::abs(ShadowOffset), HorzSpacing); }
  int32_t VS() const { return std::max(std::abs(ShadowOffset), VertSpacing); }
};

// What the control needs of a printer.
class IJvPrinter {
 public:
  virtual ~IJvPrinter() = default;
  virtual bool Printing() = 0;
  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  virtual void NewPage() = 0;
  virtual bool Aborted() = 0;
  // The painter of the current page (valid between BeginDoc and EndDoc).
  virtual QPainter& Canvas() = 0;
};

// A printer as the control prints on it: pages made for a device of
// LogPixelsX by LogPixelsY pixels per inch come out at their size on paper.
class TJvPrinterOfPrinter : public IJvPrinter {
 public:
  // Printer must outlive the adapter.
  TJvPrinterOfPrinter(TPrinter* Printer, int32_t LogPixelsX, int32_t LogPixelsY)
      : printer_(Printer), dpiX_(LogPixelsX), dpiY_(LogPixelsY) {}
  bool Printing() override;
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  bool Aborted() override { return false; }
  QPainter& Canvas() override;

 private:
  TPrinter* printer_;
  int32_t dpiX_, dpiY_;
};

// Draws page Index on Canvas (device pixels; the printable area is
// PrintRect, the paper PageRect); NeedMorePages asks for another page.
using TJvDrawPageEvent =
    std::function<void(TObject* Sender, int32_t Index, TCanvas* Canvas, const QRect& PageRect,
                       const QRect& PrintRect, bool& NeedMorePages)>;

// The hint shown beside the vertical bar while the pages scroll (Hint
// empty: none), for the new scroll Position.
using TJvScrollHintEvent =
    std::function<void(TObject* Sender, int32_t Position, std::string& Hint)>;

// A scroll to Position (the owner may change it; it is held in range
// again).
using TJvScrollEvent = std::function<void(TObject* Sender, int32_t& Position)>;

class TJvPreviewControl : public TCustomControl {
  KALO_CLASS(TJvPreviewControl, TCustomControl)
 public:
  explicit TJvPreviewControl(TComponent* AOwner);
  ~TJvPreviewControl() override;

  TJvDeviceInfo* DeviceInfo() const { return device_.get(); }
  TJvPreviewPageOptions& Options() { return options_; }
  // Recomputes the layout after Options changed.
  void OptionsChanged() { Change(); }
  void SetScaleMode(TJvPreviewScaleMode Mode);
  void SetScale(int32_t Scale);

  // Makes pages until the drawer needs no more (a page whose drawing raises
  // ENeedRetryPage is made again); the last page. Other errors pass on.
  QPicture* Add();
  void Delete(int32_t Index);
  void Clear();
  QPicture* GetPage(int32_t Index) const { return pages_.at(static_cast<size_t>(Index)).get(); }
  int32_t GetPageCount() const { return static_cast<int32_t>(pages_.size()); }
  void BeginUpdate() { ++updates_; }
  void EndUpdate();
  bool IsUpdating() const { return updates_ > 0; }

  int32_t GetOptimalScale();
  int32_t GetLesserScale(int32_t Height, int32_t Width) const;
  // The layout again (sizes, scale, sizes, scroll range), then OnChange.
  void Change();

  // Rows of slots; the top row shown.
  int32_t TotalRows() const { return totalRows_; }
  int32_t ColsShown() const { return cols_; }
  int32_t RowsShown() const { return rows_; }
  void SetTopRow(int32_t Row);
  int32_t GetTopRow() const;
  void First() { SetTopRow(0); }
  void Last() { SetTopRow(totalRows_); }
  void Next() { SetTopRow(GetTopRow() + 1); }
  void Prior() { SetTopRow(GetTopRow() - 1); }
  int32_t SelectedPage() const { return selected_; }
  void SetSelectedPage(int32_t Index);
  // The page under Point (-1: none; with ExistingOnly a slot without a
  // page is none too).
  int32_t ItemAtPos(const QPoint& Point, bool ExistingOnly);
  // Prints pages From to To (downwards when From is greater; a negative or
  // too large number means the last page), Copies times, collated or each
  // page's copies together. Stops when the printer reports an abort.
  void PrintRange(IJvPrinter* Printer, int32_t From, int32_t To, int32_t Copies, bool Collate);

  // Where a page of Bounds is drawn into Slot: Slot itself, or the largest
  // centred rectangle of the page's proportions when the page is turned
  // against the slot.
  static QRect DrawnPageRect(const QRect& Slot, const QRect& Bounds);

  TJvDrawPageEvent OnAddPage;
  std::function<void()> OnChange;
  TJvScrollHintEvent OnScrollHint;
  TJvScrollEvent OnVertScroll, OnHorzScroll;
  // After a scroll took effect.
  std::function<void(TObject* Sender)> OnAfterScroll;
  // The scroll hint's window once a hint was shown (nil before).
  QLabel* ScrollHintWindow() const { return hint_; }

 protected:
  void Paint() override;
  // The wheel turns the pages (away from the user: back); Page Up/Down and
  // Up/Down step a row, Home and End go to the first and last; a press
  // focuses the control and selects the page under the pointer; a new size
  // lays the pages out again.
  void WndProc(TMessage& Message) override;

 private:
  bool DoAddPage(QPicture& Page, int32_t Index);
  void UpdateSizes();
  void UpdateScale();
  int32_t ClientW() const;
  int32_t ClientH() const;
  bool PageMode() const;
  // The top left corner of the first slot.
  QPoint Origin() const;
  // The vertical bar's range, step and place for the layout; its position
  // follows the scroll position.
  void CalcScrollRange();
  // Position held in Bar's range, offered to Event and held again, then
  // shown on Bar.
  int32_t OwnersPosition(const TJvScrollEvent& Event, int32_t Position, QScrollBar* Bar);
  void VertScrolled(int Position);
  void HorzScrolled(int Position);
  // Keys and the wheel: a vertical scroll to the top of Row.
  void ScrollToRow(int32_t Row);
  // Shows OnScrollHint's text for the scroll position beside the bar, to
  // be hidden half a second after the scrolling ends.
  void DoScrollHint();

  Owned<TJvDeviceInfo> device_;
  TJvPreviewPageOptions options_;
  std::vector<std::unique_ptr<QPicture>> pages_;
  int32_t selected_ = -1;
  int32_t scrollY_ = 0;
  int32_t pageW_ = 0, pageH_ = 0;
  int32_t marginL_ = 0, marginT_ = 0, marginR_ = 0, marginB_ = 0;
  int32_t cols_ = 1, rows_ = 1, totalRows_ = 1;
  int32_t virtualW_ = 0, virtualH_ = 0;
  int32_t updates_ = 0;
  // Kept visible (disabled when there is nothing to scroll), so the layout
  // does not jump when it would come and go.
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  int32_t scrollX_ = 0;
  QLabel* hint_ = nullptr;
  QTimer* hintTimer_ = nullptr;
};

// The base of renderers: draws the pages of a control.
class TJvCustomPreviewRenderer : public TComponent {
  KALO_CLASS(TJvCustomPreviewRenderer, TComponent)
 public:
  explicit TJvCustomPreviewRenderer(TComponent* AOwner) : TComponent(AOwner) {}
  TJvPreviewControl* PrintPreview = nullptr;
  // The control's pages made anew (or added to): the control's page drawer
  // is this renderer's for the while, its own drawer still called after.
  // Without a control raises EError "A PrintPreview component must be
  // assigned in CreatePreview!".
  void CreatePreview(bool Append);

 protected:
  // Draws one page; NeedMorePages as TJvDrawPageEvent.
  virtual void DoAddPage(TObject* Sender, int32_t Index, TCanvas* Canvas, const QRect& PageRect,
                         const QRect& PrintRect, bool& NeedMorePages) = 0;
};
