// Opening the report designer on a large report and closing it, against
// building the same banded model (bands of cells with the designer's
// settings) without a window: what the window, the monitors and the
// mirror cost on top of the cells themselves.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "bench/support/ratio.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/banded/ar_rep.h"
#include "uiframework/reports/report_storage.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kLines = 300, kFields = 10;  // 3,000 fields

tFSCol* BigReport() {
  auto* report = NewEmptyReport();
  for (int l = 0; l < kLines; ++l) {
    tFFStr* line = report->AddLine(new tFFStr());
    for (int f = 0; f < kFields; ++f) {
      auto* field = new tRFStr();
      field->StrData = "Гость";
      field->VisLen = static_cast<uint8_t>(4 + f);
      line->AddField(field);
    }
  }
  return report;
}

void BM_DesignerOpen(benchmark::State& state) {
  StartWidgets();
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) {
      TReportDesignerForm* form = CreateReportDesignerForm(BigReport(), "", "", false, nullptr);
      FreeObject(form);
    }
  }
}
BENCHMARK(BM_DesignerOpen)->Unit(benchmark::kMillisecond);

void BM_ModelOnly(benchmark::State& state) {
  StartWidgets();
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) {
      Owned<tFSCol> report(BigReport());
      TARRep rep;
      rep.DeleteAll();
      rep.BeginUpdate();
      for (int l = 0; l < report->Count(); ++l) {
        auto* band = new TARBand(0);
        band->SetHeight(18);
        rep.Add(band);
        tFFStr* line = report->Line(l);
        for (int f = 0; f < line->Count(); ++f) {
          TARCell* cell = band->NewCell();
          cell->BeginUpdate();
          cell->SetFontName("Courier New");
          cell->SetFontSize(10);
          cell->SetFrameStyle(0);
          cell->SetWordWrap(false);
          cell->SetValue(line->Field(f)->GetAsStr());
          cell->SetWidth(line->Field(f)->VisLen * 8);
          cell->EndUpdate();
        }
      }
      rep.EndUpdate();
      benchmark::DoNotOptimize(rep.BandCount());
    }
  }
}
BENCHMARK(BM_ModelOnly)->Unit(benchmark::kMillisecond);

KALO_RATIO("designer_open_vs_model", "BM_DesignerOpen", "BM_ModelOnly");

}  // namespace
