// The report engine preparing a 1,000-page report over a memory dataset
// and painting every page into a QImage, against QPainter drawing the same
// texts at the same places (taken from the prepared pages beforehand) on
// images of the same size.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_render.h"
#include "platform/widgets/reportpack/frx_report.h"

namespace {

// Initialised before main and so before StartWidgets is called; the run needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

// The dataset is sized from this: 1,000 pages of 51 rows are 51,000 records, which fill the last
// page exactly.
constexpr int kPages = 1000;
// A4 with 10 mm margins and a 20-pixel footer holds 51 records of 20.
constexpr int kRowsPerPage = 51;

// The fields are defined before Open, and each record goes through Append, the setters and Post.
// The caller owns the dataset and must keep it alive while a report reads it.
Owned<TInMemoryDataSet> MakeData() {
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  ds->FieldDefs()->Add("Name", ftString, 30);
  ds->FieldDefs()->Add("Amount", ftFloat);
  ds->Open();
  for (int i = 1; i <= kPages * kRowsPerPage; ++i) {
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(i);
    ds->FieldByName("Name")->SetAsString("Гость " + std::to_string(i));
    ds->FieldByName("Amount")->SetAsFloat(i * 0.25);
    ds->Post();
  }
  return ds;
}

Owned<TfrxReport> MakeReport(TDataSet* data) {
  auto report = MakeOwned<TfrxReport>();
  auto* connector = new TfrxDBDataset(new TfrxDataPage(report.get()));
  // The memo texts below refer to the dataset by this name, as in G."ID"; the two must agree.
  connector->SetUserName("G");
  connector->SetDataSet(data);
  report->DataSets()->Add(connector);
  auto* page = new TfrxReportPage(report.get());
  auto* master = new TfrxMasterData(page);
  master->SetName("MasterData1");
  // With the 20-pixel footer this height fixes the rows per page: 277 mm at 96 dots per inch is
  // about 1,047 pixels, less 20 leaves 1,027, and 1,027 / 20 gives 51 whole rows. Another height
  // breaks the page count check.
  master->SetHeight(20);
  master->SetDataSet(connector);
  const char* texts[] = {"[G.\"ID\"]", "[G.\"Name\"]", "[G.\"Amount\"]"};
  // The memos start at 0, 200 and 400 and are 190 wide, so neighbours stand 10 pixels apart.
  for (int i = 0; i < 3; ++i) {
    auto* memo = new TfrxMemoView(master);
    memo->SetLeft(i * 200);
    memo->SetWidth(190);
    memo->SetHeight(18);
    memo->SetText(texts[i]);
  }
  auto* footer = new TfrxPageFooter(page);
  footer->SetTop(500);
  footer->SetHeight(20);
  auto* number = new TfrxMemoView(footer);
  number->SetWidth(200);
  number->SetHeight(18);
  number->SetText("[Page#]");
  return report;
}

// data is declared first, so it is built before the report that points to it and destroyed after
// it.
struct Fixture {
  Fixture() : data(MakeData()), report(MakeReport(data.get())) {}
  Owned<TInMemoryDataSet> data;
  Owned<TfrxReport> report;
};

// StartWidgets runs before the first report object is made. The fixture is kept until the process
// ends, so both benchmarks use the same report.
Fixture& Shared() {
  static Fixture* f = [] {
    StartWidgets();
    return new Fixture;
  }();
  return *f;
}

// A turn times both the preparing of the pages and the painting of each one.
void BM_ReportRender(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    f.report->PrepareReport();
    const TfrxPreviewPages& pages = *f.report->PreviewPages();
    // Another page count would mean a different amount of work from the one the ratio is meant to
    // compare, so the run is marked as failed.
    if (pages.Count() != kPages) state.SkipWithError("wrong page count");
    for (int i = 0; i < pages.Count(); ++i)
      benchmark::DoNotOptimize(RenderPreparedPage(pages, i).bits());
  }
}
BENCHMARK(BM_ReportRender)->Unit(benchmark::kMillisecond)->Iterations(1);

// Preparing the report, collecting the rectangles and converting the texts to QString all happen
// before the loop; only the painting is timed.
void BM_DirectQPainter(benchmark::State& state) {
  Fixture& f = Shared();
  f.report->PrepareReport();
  struct Text {
    QRectF rect;
    QString text;
  };
  std::vector<std::vector<Text>> pages;
  const TfrxPreviewPages& prepared = *f.report->PreviewPages();
  for (int i = 0; i < prepared.Count(); ++i) {
    auto& page = pages.emplace_back();
    // Each rectangle is inset by 2 pixels at the sides and 1 at top and bottom: a 190 by 18 memo
    // gives a text area of 186 by 16.
    for (const auto& item : prepared.Page(i).Items)
      page.push_back({QRectF(item.Left + 2, item.Top + 1, item.Width - 4, item.Height - 2),
                      ToQString(item.Text)});
  }
  QFont font("Arial");
  font.setPointSizeF(10);
  for (auto _ : state) {
    for (const auto& page : pages) {
      // A4 at 96 dots per inch: 210 mm is about 794 pixels and 297 mm about 1,123.
      QImage image(794, 1123, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(Qt::black);
      for (const Text& t : page)
        painter.drawText(t.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t.text);
      // Painting is ended before the pixels are read.
      painter.end();
      benchmark::DoNotOptimize(image.bits());
    }
  }
}
BENCHMARK(BM_DirectQPainter)->Unit(benchmark::kMillisecond)->Iterations(1);

// The library adds the iteration count to the name of a benchmark that fixes it, so these names
// must follow the Iterations calls.
KALO_RATIO("report_render_vs_qpainter", "BM_ReportRender/iterations:1",
           "BM_DirectQPainter/iterations:1");

}  // namespace
