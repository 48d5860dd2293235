// Painting a grid is the hot path of every browser: the framework's data
// grid, whose draw events nobody listens to, against the visual library's
// data grid it derives from, painting the same records at the same size.
#include <benchmark/benchmark.h>

#include <QWidget>
#include <QtGlobal>

#include "bench/support/ratio.h"
#include "platform/widgets/forms.h"
#include "tests/support/numbered_dataset.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

template <class Grid>
void PaintGrid(benchmark::State& state) {
  StartWidgets();
  auto ds = MakeNumberedDataSet(200, "Гость ");
  TDataSource source;
  source.SetDataSet(ds.get());
  TForm form;
  form.SetBounds(0, 0, 640, 520);
  auto* grid = new Grid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 600, 480);
  grid->SetDataSource(&source);
  form.Show();
  int64_t pixels = 0;
  for (auto _ : state) {
    QPixmap shot = grid->Widget()->grab();
    pixels += shot.width();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pixels);
}

void BM_MDBGridPaint(benchmark::State& state) { PaintGrid<TMDBGrid>(state); }
void BM_DBGridPaint(benchmark::State& state) { PaintGrid<TDBGrid>(state); }

}  // namespace

BENCHMARK(BM_MDBGridPaint);
BENCHMARK(BM_DBGridPaint);
KALO_RATIO("mdbgrid_paint_vs_dbgrid", "BM_MDBGridPaint", "BM_DBGridPaint");
