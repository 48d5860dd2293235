// The report field editor opened and accepted on the fields of a report of
// 300 fields, 1,000 times, against building the same field objects
// directly. An interactive path: the ratio is printed, no aim is set.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <cstdlib>

#include "bench/support/ratio.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/reports/designer/field_editor.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/report_storage.h"

namespace {

// Set during static initialization, before main runs. Qt picks its platform when the application
// object is built, so setting the variable inside a benchmark could come too late.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

// The report has 30 * 10 = 300 fields, so 1,000 runs go over all of them three times and then over
// the first 100 again.
constexpr int kLines = 30, kFieldsPerLine = 10, kRuns = 1000;

// Clicks "Принять" of every field editor once it is on screen.
class AcceptEvery : public QObject {
 public:
  // qApp must already exist here, so StartWidgets has to run before an object of this class is
  // made.
  AcceptEvery() { qApp->installEventFilter(this); }
  ~AcceptEvery() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* Object, QEvent* Event) override {
    auto* widget = qobject_cast<QWidget*>(Object);
    // Every widget gets a Show event, child controls included. The window and modality tests leave
    // only application-modal dialogs.
    if (Event->type() == QEvent::Show && widget != nullptr && widget->isWindow() &&
        widget->windowModality() == Qt::ApplicationModal) {
      // The click waits for the next pass of the event loop, so the dialog has finished handling
      // its Show event first. Passing this as the context drops a pending click if the filter is
      // destroyed before the timer fires.
      QTimer::singleShot(0, this, [] {
        if (TCustomForm* form = Screen()->FocusedForm())
          As<TButton>(FindComponentByName(form, "OkButton", true))->Click();
      });
    }
    // False lets the event go on to its own widget; the filter only watches.
    return false;
  }
};

// Texts, formulas, record numbers over the root, pictures and empty fields.
tFSCol* ThreeHundredFields() {
  tFSCol* report = NewEmptyReport();
  tFDItem* root = report->Nodes()->Item(0);
  for (int l = 0; l < kLines; ++l) {
    tFFStr* line = report->AddLine(new tFFStr());
    for (int f = 0; f < kFieldsPerLine; ++f) {
      tARField* field = nullptr;
      // With ten fields a line, each of the five kinds comes twice a line and 60 times in the
      // report.
      switch (f % 5) {
        case 0: {
          auto* text = new tRFStr();
          text->StrData = os::AnsiToOem("Гость");
          field = text;
          break;
        }
        case 1: {
          auto* formula = new tRFCalc();
          formula->StrData = "abs(-1)";
          field = formula;
          break;
        }
        case 2: {
          auto* number = new tRFNumber();
          number->SrcNode = number->ManNode = root;
          number->EventType = neNewCurRec;
          field = number;
          break;
        }
        case 3: {
          auto* picture = new tRFPicture();
          picture->StrData = "PHOTO.BMP";
          picture->FieldSizeX = 2000;
          picture->FieldSizeY = 2500;
          field = picture;
          break;
        }
        default:
          field = new tRFNull();
      }
      // Widths run from 4 to 13 across a line, which gives the check of VisLen in Edit something
      // to compare.
      field->VisLen = static_cast<uint8_t>(4 + f);
      line->AddField(field);
    }
  }
  return report;
}

// Both benchmarks share this body, with the same report, the same order of fields and the same
// event filter, so they differ only in how the new field is made.
void Edit(benchmark::State& state, bool throughEditor) {
  StartWidgets();
  tReportDesigner designer(ThreeHundredFields());
  tFSCol* report = designer.Report;
  AcceptEvery accept;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      tFFStr* line = report->Line(i % kLines);
      tARField* field = line->Field((i / kLines) % kFieldsPerLine);
      Owned<tARField> built;
      if (throughEditor) {
        // Each run makes a new editor and destroys it at the end of this block, so both costs are
        // timed. The result is kept in built, which outlives the editor.
        Owned<tReportFieldDesigner> editor =
            MakeOwned<tReportFieldDesigner>(&designer, field, line);
        built.reset(editor->Execute());
      } else {
        built.reset(field->Clone());
      }
      // A null result or a changed width stops the program, so an edit that was not accepted can't
      // pass as a fast one.
      if (built == nullptr || built->VisLen != field->VisLen) std::abort();
      benchmark::DoNotOptimize(built.get());
    }
  }
}

void BM_FieldEditor(benchmark::State& state) { Edit(state, true); }
void BM_DirectFields(benchmark::State& state) { Edit(state, false); }

}  // namespace

// One iteration already holds kRuns edits. Iterations(1) also adds "/iterations:1" to the
// benchmark's name, and the names given to KALO_RATIO must carry that suffix.
BENCHMARK(BM_FieldEditor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DirectFields)->Unit(benchmark::kMillisecond)->Iterations(1);
KALO_RATIO("field_editor_vs_direct", "BM_FieldEditor/iterations:1", "BM_DirectFields/iterations:1");
