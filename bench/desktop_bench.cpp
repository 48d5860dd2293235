// Saving a desktop of 50 docked windows to its file form and loading it
// back, against the bare work under it: Qt's saved dock layout of the same
// docks, the same windows freed, made and docked again, the layout restored.
// The difference is the desktop's description, its XML and the checks of a
// file from outside.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtGlobal>

#include "bench/support/ratio.h"
#include "platform/classes/memory_stream.h"
#include "tests/uiframework/forms/shell/desktop_test_factory.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
constexpr int kWindows = 50;

// The visual layer starts before any form is made.
struct Widgets {
  Widgets() { StartWidgets(); }
};

struct Desk {
  Desk() {
    form.SetBounds(0, 0, 1000, 800);
    site = new TDockSite(&form);
    site->SetParent(&form);
    site->SetAlign(alClient);
    form.Show();
  }
  void Fill() {
    for (int i = 0; i < kWindows; ++i)
      site->DockForm(NewPlainForm(&form, "W" + std::to_string(i), "Окно " + std::to_string(i)));
  }
  void FreeWindows() {
    std::vector<TCustomForm*> clients = site->DockClients();
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) (*it)->Free();
  }
  Widgets widgets;
  TForm form;
  TDockSite* site;
};

void BM_DesktopSaveLoad(benchmark::State& state) {
  Desk desk;
  TDockingDesktop desktop(desk.site);
  desk.Fill();
  for (auto _ : state) {
    TMemoryStream file;
    desktop.SaveToFileStream(&file);
    file.SetPosition(0);
    desktop.LoadFromFileStream(nullptr, &file);
    benchmark::DoNotOptimize(desktop.GetWindowCount());
  }
  state.counters["windows"] = desktop.GetWindowCount();
  desk.FreeWindows();
}

void BM_DockStateSaveRestore(benchmark::State& state) {
  Desk desk;
  desk.Fill();
  for (auto _ : state) {
    const std::string layout = desk.site->SaveLayout();
    desk.FreeWindows();
    desk.Fill();
    benchmark::DoNotOptimize(desk.site->RestoreLayout(layout));
  }
  state.counters["windows"] = double(desk.site->DockClients().size());
  desk.FreeWindows();
}

}  // namespace

BENCHMARK(BM_DesktopSaveLoad)->Iterations(100);
BENCHMARK(BM_DockStateSaveRestore)->Iterations(100);
KALO_RATIO("desktop_save_load", "BM_DesktopSaveLoad/iterations:100",
           "BM_DockStateSaveRestore/iterations:100");
