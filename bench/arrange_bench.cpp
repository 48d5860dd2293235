// Laying out a card without a designed form: the framework's flow layout
// arranging 200 edit frames of a dataset's fields, against Qt's form layout
// laying out 200 captioned line edits, both into an area whose width
// alternates between 600 and 420 pixels, so that every pass changes the
// rows (three frames a row, then two). The frames keep their sizes and
// move; the form layout also stretches its line edits.
#include <benchmark/benchmark.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>
#include <QtGlobal>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/control_arrange.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
constexpr int kFields = 200;
constexpr int kPassesPerIteration = 100;

void BM_ArrangeEditFrames(benchmark::State& state) {
  StartWidgets();
  InstallFormsLibrary(true);
  TInMemoryDataSet ds;
  for (int i = 0; i < kFields; ++i) ds.FieldDefs()->Add("Поле" + std::to_string(i), ftString, 20);
  ds.Open();
  TDataSource source;
  source.SetDataSet(&ds);
  TForm form;
  form.SetBounds(0, 0, 800, 600);
  std::vector<TDBFieldRec> fields;
  for (int i = 0; i < kFields; ++i)
    fields.push_back({ds.Fields()->Fields(i)->FieldName(), &source});
  ArrangeDBFields(fields, &form, &form, TArrangeParams::Create({0, 0, 640, 600}));
  std::vector<TControl*> frames;
  for (int i = 0; i < form.ControlCount(); ++i) frames.push_back(form.Controls(i));
  for (auto _ : state) {
    for (int pass = 0; pass < kPassesPerIteration; ++pass) {
      int width = pass % 2 == 0 ? 600 : 420;
      TRect used =
          ArrangeControls(frames, TArrangeParams::Create({0, 0, width, 600}), false, lbTop);
      benchmark::DoNotOptimize(used);
    }
  }
  InstallFormsLibrary(false);
}

void BM_QFormLayout(benchmark::State& state) {
  StartWidgets();
  QWidget container;
  auto* layout = new QFormLayout(&container);
  for (int i = 0; i < kFields; ++i)
    layout->addRow(QStringLiteral("Поле %1").arg(i), new QLineEdit(&container));
  container.resize(640, 600);
  for (auto _ : state) {
    for (int pass = 0; pass < kPassesPerIteration; ++pass) {
      int width = pass % 2 == 0 ? 600 : 420;
      layout->setGeometry(QRect(0, 0, width, 600));
      benchmark::ClobberMemory();
    }
  }
}

}  // namespace

BENCHMARK(BM_ArrangeEditFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QFormLayout)->Unit(benchmark::kMillisecond);
KALO_RATIO("arrange_edit_frames", "BM_ArrangeEditFrames", "BM_QFormLayout");
