// Scaling a card of 200 controls from font size 8 to 12 and back, 100 times
// an iteration, with the framework's scaler (fonts, places and sizes walked
// through the control tree), against setting the same fonts and geometries
// directly on 200 Qt line edits.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QLineEdit>
#include <QRect>
#include <QWidget>
#include <QtGlobal>
#include <vector>

#include "bench/support/ratio.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/layouts/form_resizer.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
constexpr int kControls = 200;
constexpr int kPassesPerIteration = 100;

QRect Place(int i, int size) {
  // Ten controls a row at font 8, grown in proportion at other sizes.
  return QRect((i % 10) * 90 * size / 8, (i / 10) * 24 * size / 8, 84 * size / 8, 21 * size / 8);
}

void BM_ScaleForm(benchmark::State& state) {
  StartWidgets();
  InstallFormsLibrary(true);
  TForm form;
  form.SetBounds(0, 0, 1000, 600);
  form.Font()->SetSize(8);
  for (int i = 0; i < kControls; ++i) {
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    QRect r = Place(i, 8);
    edit->SetBounds(r.x(), r.y(), r.width(), r.height());
    edit->Font()->SetSize(8);
  }
  for (auto _ : state) {
    for (int pass = 0; pass < kPassesPerIteration; ++pass) {
      ScaleForm(&form, 12, 8, false);
      ScaleForm(&form, 8, 12, false);
    }
    benchmark::DoNotOptimize(form.Width());
  }
  InstallFormsLibrary(false);
}

void BM_QtFontsAndGeometries(benchmark::State& state) {
  StartWidgets();
  QWidget container;
  container.resize(1000, 600);
  std::vector<QLineEdit*> edits;
  for (int i = 0; i < kControls; ++i) edits.push_back(new QLineEdit(&container));
  QFont small = container.font(), large = container.font();
  small.setPointSize(8);
  large.setPointSize(12);
  for (auto _ : state) {
    for (int pass = 0; pass < kPassesPerIteration; ++pass) {
      for (int size : {12, 8}) {
        const QFont& font = size == 12 ? large : small;
        container.setFont(font);
        for (int i = 0; i < kControls; ++i) {
          edits[i]->setFont(font);
          edits[i]->setGeometry(Place(i, size));
        }
      }
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_ScaleForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtFontsAndGeometries)->Unit(benchmark::kMillisecond);
KALO_RATIO("form_scaling", "BM_ScaleForm", "BM_QtFontsAndGeometries");
