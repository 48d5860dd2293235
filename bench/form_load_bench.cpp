// Loading a large stored form: read a "TPF0" stream of 2,000 controls (100
// panels of 20: labels, edits, buttons, check boxes, combo boxes), show it
// and free it, against building the same Qt widgets directly, showing and
// deleting them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtGlobal>
#include <string>

#include "bench/support/ratio.h"
#include "platform/classes/component_text.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kPanels = 100;
constexpr int kKinds = 5;
constexpr int kRowsPerPanel = 4;  // 4 rows of 5 kinds: 20 controls a panel
// The order is shared with the switch in BM_BuildQtWidgets, where k = 0 is the label and the
// default case is the combo box. Change both together, or the two benchmarks will build different
// controls.
const char* const kClasses[kKinds] = {"TLabel", "TEdit", "TButton", "TCheckBox", "TComboBox"};

// The text form of the stored form.
std::string FormText() {
  std::string t = "object fmBig: TForm\n  Left = 0\n  Top = 0\n  Width = 1000\n  Height = 800\n";
  for (int p = 0; p < kPanels; ++p) {
    std::string n = std::to_string(p);
    // Panels stand in a grid of ten by ten: p = 37 gets Left 700 and Top 240.
    t += "  object pnl" + n + ": TPanel\n    Left = " + std::to_string(p % 10 * 100) +
         "\n    Top = " + std::to_string(p / 10 * 80) + "\n    Width = 100\n    Height = 80\n";
    for (int r = 0; r < kRowsPerPanel; ++r)
      for (int k = 0; k < kKinds; ++k) {
        // Adding 1 skips the leading "T" of the class name, so a label in row 2 of panel 3 is
        // "Label3_2". The underscore keeps panel and row apart, which makes the names unique.
        std::string name = std::string(kClasses[k] + 1) + n + "_" + std::to_string(r);
        // Five controls of width 20 fill the panel's width of 100. Rows are 20 apart, and the last
        // ends at 60 + 18 = 78, within the height of 80.
        t += "    object " + name + ": " + kClasses[k] +
             "\n      Left = " + std::to_string(k * 20) +
             "\n      Top = " + std::to_string(r * 20) +
             "\n      Width = 20\n      Height = 18\n      Caption = '" + name + "'\n    end\n";
      }
    t += "  end\n";
  }
  return t + "end\n";
}

Owned<TMemoryStream> FormBinary() {
  std::string text = FormText();
  TMemoryStream in;
  in.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  // Writing leaves the position at the end, so the stream is rewound before the converter reads
  // it.
  in.SetPosition(0);
  auto out = MakeOwned<TMemoryStream>();
  ObjectTextToBinary(in, *out);
  return out;
}

void BM_LoadStoredForm(benchmark::State& state) {
  StartWidgets();
  // The text is built and converted once, before the loop, so only the reading of the binary form
  // is timed.
  Owned<TMemoryStream> stream = FormBinary();
  for (auto _ : state) {
    // The stream is reused, and the load before has moved its position, so each iteration goes
    // back to the start.
    stream->SetPosition(0);
    // The form is freed at the end of each iteration, inside the timing, like the delete in the Qt
    // benchmark.
    Owned<TCustomForm> form(LoadForm(*stream));
    form->Show();
    // Handles the events that showing has queued, so that work counts in this iteration.
    QApplication::processEvents();
  }
}

void BM_BuildQtWidgets(benchmark::State& state) {
  StartWidgets();
  for (auto _ : state) {
    // Panels are children of the window and controls are children of their panels, so deleting the
    // window frees them all.
    auto* window = new QWidget;
    window->setGeometry(0, 0, 1000, 800);
    for (int p = 0; p < kPanels; ++p) {
      auto* panel = new QFrame(window);
      panel->setFrameShape(QFrame::Panel);
      panel->setGeometry(p % 10 * 100, p / 10 * 80, 100, 80);
      for (int r = 0; r < kRowsPerPanel; ++r)
        for (int k = 0; k < kKinds; ++k) {
          // Builds the same names as FormText, so both benchmarks carry equal texts.
          QString name =
              QString::fromLatin1(kClasses[k] + 1) + QString::number(p) + u'_' + QString::number(r);
          QWidget* w = nullptr;
          switch (k) {
            case 0:
              w = new QLabel(name, panel);
              break;
            case 1:
              w = new QLineEdit(name, panel);
              break;
            case 2:
              w = new QPushButton(name, panel);
              break;
            case 3:
              w = new QCheckBox(name, panel);
              break;
            default: {
              auto* combo = new QComboBox(panel);
              // The box must be editable before its text is set, because setEditText works on the
              // line edit that only an editable box has.
              combo->setEditable(true);
              combo->setEditText(name);
              w = combo;
            }
          }
          w->setObjectName(name);
          w->setGeometry(k * 20, r * 20, 20, 18);
        }
    }
    window->show();
    QApplication::processEvents();
    delete window;
  }
}

}  // namespace

BENCHMARK(BM_LoadStoredForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildQtWidgets)->Unit(benchmark::kMillisecond);
// These names must match the registered functions exactly; the stored form's time is the first of
// the pair.
KALO_RATIO("form_load_show_free_vs_qt_widgets", "BM_LoadStoredForm", "BM_BuildQtWidgets");
