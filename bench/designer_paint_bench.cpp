// Painting the report designer's surface for a page of 500 text cells in
// ten bands against QPainter drawing the same rectangles and texts
// directly onto a picture of the same size.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "dbui/forms/designer/report_components.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_report.h"

namespace {

// Set during static initialisation, before main, because Qt reads the variable when the
// application object is created.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kBands = 10;
constexpr int kCellsPerBand = 50;

// Members are destroyed in reverse order, so Form goes first, while the report and the object
// lists that Surface was given still exist.
struct TPage {
  Owned<TfrxReport> Report;
  TfrxReportPage* Page = nullptr;
  tDesignObjects Objects, Selection;
  tReportDesigner* Surface = nullptr;
  Owned<TForm> Form;
};

// Builds the page once; both benchmarks read the same model, so they draw the same bands and
// cells.
TPage& Page() {
  static TPage page = [] {
    StartWidgets();
    TPage p;
    p.Report = MakeOwned<TfrxReport>();
    p.Page = new TfrxReportPage(p.Report.get());
    p.Page->SetName("Page1");
    p.Form = MakeOwned<TForm>(nullptr);
    p.Surface = new tReportDesigner(p.Form.get());
    p.Surface->SetObjects(&p.Objects);
    p.Surface->SetSelectedObjects(&p.Selection);
    p.Surface->SetOrigin(10, 10);
    p.Surface->SetPage(p.Page);
    // The margins leave a width of 794 - 2 * 38 = 718 for the bands, the figure BM_PlainQPainter
    // uses for its strips.
    p.Surface->SetPageDimensions(794, 1123, TRect{38, 38, 38, 38});
    p.Surface->SetShowBandCaptions(true);
    p.Surface->EnableUpdates();
    for (int b = 0; b < kBands; ++b) {
      auto* band = new TfrxMasterData(p.Page);
      band->SetName("MasterData" + std::to_string(b + 1));
      band->SetTop(b * 100);
      band->SetHeight(96);
      // Ten columns by five rows. The last cell, c = 49, lies at left 630 and top 76 and ends at
      // 698 by 94, inside the band's 718 by 96.
      for (int c = 0; c < kCellsPerBand; ++c) {
        auto* memo = new TfrxMemoView(band);
        memo->SetName("Memo" + std::to_string(b * kCellsPerBand + c + 1));
        memo->SetLeft((c % 10) * 70);
        memo->SetTop((c / 10) * 19);
        memo->SetWidth(68);
        memo->SetHeight(18);
        memo->SetText("Ячейка " + std::to_string(c));
        memo->Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
      }
    }
    // Taken only after the loops, since the list holds just what exists at the time of the call.
    // The report and the page are then added by hand.
    p.Objects = p.Page->AllObjects();
    p.Objects.push_back(p.Report.get());
    p.Objects.push_back(p.Page);
    return p;
  }();
  return page;
}

void BM_DesignerPaint(benchmark::State& state) {
  TPage& p = Page();
  // Sized by the surface rather than the paper, as in BM_PlainQPainter, so both sides fill the
  // same number of pixels.
  QImage image(p.Surface->Width(), p.Surface->Height(), QImage::Format_RGB32);
  for (auto _ : state) {
    // Made anew in each pass on both sides, so its start and end cost the same in each. It must be
    // gone before the next pass, as an image takes one active painter at a time.
    QPainter painter(&image);
    p.Surface->PaintOn(painter);
  }
}
BENCHMARK(BM_DesignerPaint)->Unit(benchmark::kMillisecond);

// The same paper, band strips, frames and texts, straight from the model.
void BM_PlainQPainter(benchmark::State& state) {
  TPage& p = Page();
  QImage image(p.Surface->Width(), p.Surface->Height(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0x80, 0x80, 0x80));
    // The paper starts at 10, 10, the origin given to the surface in Page().
    painter.fillRect(QRect(10, 10, 794, 1123), Qt::white);
    for (TfrxComponent* band : p.Page->Objects()) {
      // 48 is the origin 10 plus the margin 38. The third band, with top 200, is drawn from y =
      // 248.
      QRectF strip(48, 48 + band->Top(), 718, band->Height());
      painter.fillRect(strip, QColor(255, 250, 230));
      painter.drawText(strip, Qt::AlignRight | Qt::AlignTop, ToQString(band->Name()));
      for (TfrxComponent* c : band->Objects()) {
        // The unchecked cast holds because Page() puts nothing but memos into a band; another kind
        // of component there would need a check here.
        auto* memo = static_cast<TfrxMemoView*>(c);
        // A memo's place is relative to its band, so the band's top is added. Cell 13 of the
        // second band has left 210 and top 19 and lands at x = 258, y = 48 + 100 + 19 = 167.
        QRectF r(48 + memo->Left(), 48 + band->Top() + memo->Top(), memo->Width(), memo->Height());
        painter.setPen(Qt::black);
        painter.drawRect(r);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         ToQString(memo->Text()));
      }
    }
  }
}
BENCHMARK(BM_PlainQPainter)->Unit(benchmark::kMillisecond);

KALO_RATIO("designer_paint_vs_qpainter", "BM_DesignerPaint", "BM_PlainQPainter");

}  // namespace
