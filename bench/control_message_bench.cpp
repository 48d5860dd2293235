// The hottest path of the visual layer: a message to a control that nobody
// listens to, through Perform (the application's and the control's cached
// entries, both nil) against calling the control's window procedure
// directly, the same number of times.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "bench/support/ratio.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr uint32_t kMsgPlain = 0x0400;  // a message the controls do nothing with

void BM_ControlPerform(benchmark::State& state) {
  StartWidgets();
  TForm form;
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  intptr_t sum = 0;
  for (auto _ : state) {
    sum += panel->Perform(kMsgPlain, 1, 2);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sum);
}

void BM_ControlWndProcDirect(benchmark::State& state) {
  StartWidgets();
  TForm form;
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  intptr_t sum = 0;
  for (auto _ : state) {
    TMessage m;
    m.Msg = kMsgPlain;
    m.WParam = 1;
    m.LParam = 2;
    panel->WndProc(m);
    sum += m.Result;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(BM_ControlPerform);
BENCHMARK(BM_ControlWndProcDirect);
KALO_RATIO("control_perform_vs_wndproc", "BM_ControlPerform", "BM_ControlWndProcDirect");
