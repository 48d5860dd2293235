// Scrolling a large banded form: a grid of 200 bands by 20 cells painted
// page by page from top to bottom, against painting the same rectangles
// and texts with QPainter in a plain loop at the same places.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtGlobal>

#include "bench/support/ratio.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "uiframework/forms/reports/banded/ar_grid_rep.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kBands = 200, kCells = 20, kWidth = 800, kHeight = 600;

struct World {
  Owned<TARGridRep> grid;
  World() {
    StartWidgets();
    grid = MakeOwned<TARGridRep>();
    grid->SetWidth(kWidth);
    grid->SetHeight(kHeight);
    grid->SetGutter(80);
    TARRep* rep = grid->Rep();
    rep->DeleteAll();
    for (int b = 0; b < kBands; ++b) {
      TARBand* band = rep->NewBand();
      while (band->CellCount() < kCells) band->NewCell();
      for (int c = 0; c < kCells; ++c) {
        band->GetCell(c)->SetValue(c % 4 == 0 ? "Итого по этажу" : "Гость");
        band->GetCell(c)->SetWidth(60);
      }
    }
    grid->UpdateScrolls();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_BandedGridPaint(benchmark::State& state) {
  World& w = TheWorld();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const int32_t page = w.grid->ClientH();
  for (auto _ : state) {
    for (int32_t y = 0; y <= kBands * 25; y += page) {
      w.grid->SetTopY(y);
      // The grid's own painting; its scroll bars are Qt's.
      w.grid->Widget()->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BandedGridPaint)->Unit(benchmark::kMillisecond);

void BM_PlainPaint(benchmark::State& state) {
  World& w = TheWorld();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const int32_t page = w.grid->ClientH();
  const QString total = ToQString("Итого по этажу"), guest = ToQString("Гость");
  QFont font("ARIAL", 10);
  for (auto _ : state) {
    for (int32_t y = 0; y <= kBands * 25; y += page) {
      QPainter p(&image);
      p.fillRect(image.rect(), Qt::white);
      p.setFont(font);
      const int first = y / 25;
      for (int b = first; b < kBands && b * 25 - y < page; ++b) {
        const int top = b * 25 - y;
        p.fillRect(0, top, 80, 25, Qt::lightGray);
        p.drawText(5, top + 17, QString::number(b));
        for (int c = 0; c < kCells && 80 + c * 60 < kWidth; ++c) {
          const QRect cell(81 + c * 60, top, 60, 25);
          p.fillRect(cell, Qt::white);
          p.drawRect(cell.adjusted(0, 0, -1, -1));
          p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     c % 4 == 0 ? total : guest);
        }
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainPaint)->Unit(benchmark::kMillisecond);

KALO_RATIO("banded_grid_paint_vs_plain", "BM_BandedGridPaint", "BM_PlainPaint");

}  // namespace
