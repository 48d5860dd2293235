/*
 * Prepares a report as one very large page and shows it cropped to its text. Render enlarges the
 * pages, prepares the report and passes a drawing function to SetPage, which records it, measures
 * where its text lies and records it again, shifted to the margin. Paint only replays that stored
 * picture, so the report is not prepared again on repaint. The measuring is done by replaying a
 * picture onto a paint device whose engine collects text boxes and ignores everything else.
 */
#include "dbui/forms/browsing/single_page_report_painter.h"

#include <QEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <QTransform>
#include <cmath>
#include <vector>

#include "platform/widgets/graphics.h"
#include "platform/widgets/reportpack/frx_engine.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/reportpack/frx_render.h"
#include "platform/widgets/reportpack/frx_report.h"

namespace {

// A paint engine that draws nothing and notes where text goes.
class TTextBoundsEngine : public QPaintEngine {
 public:
  TTextBoundsEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& State) override {
    // Text positions arrive untransformed, so the engine must remember the current transform to
    // map them.
    if (State.state() & QPaintEngine::DirtyTransform) transform_ = State.transform();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawTextItem(const QPointF& At, const QTextItem& Item) override {
    // Qt gives the baseline, so the box starts one ascent above it: baseline 50, ascent 12 and
    // descent 4 give a box from 38 to 54.
    const QRectF box(At.x(), At.y() - Item.ascent(), Item.width(),
                     Item.ascent() + Item.descent());
    // The union starts from a null rectangle, which adds nothing to it. Rotated text counts with
    // its upright bounding box.
    bounds_ |= transform_.mapRect(box);
  }
  Type type() const override { return QPaintEngine::User; }
  const QRectF& Bounds() const { return bounds_; }

 private:
  QTransform transform_;
  QRectF bounds_;
};

class TTextBoundsDevice : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine_; }
  const QRectF& Bounds() const { return engine_.Bounds(); }

 protected:
  int metric(PaintDeviceMetric Metric) const override {
    switch (Metric) {
      case PdmWidth:
      case PdmHeight:
        // Only a nominal extent: the engine records text boxes without clipping them to it.
        return 32767;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return QPaintDevice::metric(Metric);
    }
  }

 private:
  // Mutable because Qt asks for the engine through a const method and then paints into it.
  mutable TTextBoundsEngine engine_;
};

// The paper of every report page, kept while the report is prepared on the
// largest one.
struct TPageSize {
  TfrxReportPage* Page;
  double Width;
  double Height;
  bool PrintOnPreviousPage;
};

}  // namespace

QRectF PictureTextBounds(const QPicture& Picture) {
  TTextBoundsDevice device;
  {
    // The inner block ends painting before the bounds are read.
    QPainter painter(&device);
    painter.drawPicture(QPointF(0, 0), Picture);
  }
  return device.Bounds();
}

tSinglePageReportPainter::tSinglePageReportPainter(TComponent* AOwner) : TCustomControl(AOwner) {}

void tSinglePageReportPainter::DropPicture() {
  picture_ = QPicture();
  Invalidate();
}

// Calls Draw twice, once to measure and once to record, so Draw must produce the same output both
// times.
void tSinglePageReportPainter::SetPage(const std::function<void(QPainter&)>& Draw) {
  QPicture page;
  {
    QPainter painter(&page);
    Draw(painter);
  }
  const QRectF text = PictureTextBounds(page);
  // A page without text, even one with lines or images, shows nothing and shrinks the control to
  // its margins.
  if (text.isEmpty()) {
    DropPicture();
    SetBounds(Left(), Top(), 2 * kMargin, 2 * kMargin);
    return;
  }
  QPicture cropped;
  {
    QPainter painter(&cropped);
    // Moves the top left corner of the text to the margin: text starting at 40 is shifted by
    // kMargin - 40.
    painter.translate(kMargin - text.left(), kMargin - text.top());
    Draw(painter);
  }
  picture_ = cropped;
  // Sizes are rounded up so the last fraction is not cut: a width of 100.3 takes 101 plus both
  // margins.
  SetBounds(Left(), Top(), static_cast<int32_t>(std::ceil(text.width())) + 2 * kMargin,
            static_cast<int32_t>(std::ceil(text.height())) + 2 * kMargin);
  Invalidate();
}

void tSinglePageReportPainter::Render() {
  // Blocks a nested call while the report is being prepared; Paint checks the same flag and draws
  // nothing meanwhile.
  if (busy_ || report_ == nullptr) return;
  busy_ = true;
  struct TDone {
    tSinglePageReportPainter* Self;
    ~TDone() {
      Self->busy_ = false;
      Self->Invalidate();
    }
  } done{this};
  // Done first, so a failed or empty preparation leaves no outdated picture.
  DropPicture();
  std::vector<TPageSize> saved;
  for (int i = 0; i < report_->PagesCount(); ++i) {
    auto* page = dynamic_cast<TfrxReportPage*>(report_->Pages(i));
    // Pages that are not report pages have no paper size to change.
    if (page == nullptr) continue;
    saved.push_back({page, page->PaperWidth(), page->PaperHeight(), page->PrintOnPreviousPage()});
  }
  // Declared after `done` and therefore destroyed before it: the paper sizes are back before busy_
  // is cleared, also when the preparation throws.
  struct TRestore {
    std::vector<TPageSize>& Pages;
    ~TRestore() {
      for (const TPageSize& s : Pages) {
        s.Page->SetPaperWidth(s.Width);
        s.Page->SetPaperHeight(s.Height);
        s.Page->SetPrintOnPreviousPage(s.PrintOnPreviousPage);
      }
    }
  } restore{saved};
  for (const TPageSize& s : saved) {
    s.Page->SetPaperWidth(kLargestPageMm);
    s.Page->SetPaperHeight(kLargestPageMm);
    // Makes each page continue on the previous one, so that the report pages run together on one
    // sheet.
    s.Page->SetPrintOnPreviousPage(true);
  }
  report_->PrepareReport();
  TfrxPreviewPages* pages = report_->PreviewPages();
  if (pages == nullptr || pages->Count() == 0) return;
  SetPage([pages](QPainter& Painter) { PaintPreparedPage(Painter, *pages, 0, 1); });
}

void tSinglePageReportPainter::Paint() {
  if (busy_ || picture_.isNull()) return;
  Canvas()->Painter().drawPicture(0, 0, picture_);
}

bool tSinglePageReportPainter::WidgetEvent(QEvent* Event) {
  // Hidden by its owner (the record browser closes): the picture goes.
  if (Event->type() == QEvent::HideToParent) DropPicture();
  // The event still goes to the base class, whose answer is returned, so dropping the picture does
  // not consume it.
  return TCustomControl::WidgetEvent(Event);
}
