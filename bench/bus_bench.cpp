// A hot-path send of the event bus against plain calls: one send through a
// cached entry with two handlers (lock, walk newest first, unlock) against
// calling two std::function objects, the same number of times.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/support/ratio.h"
#include "core/bus/bus.h"

namespace {

constexpr std::string_view kBenchEvent = "BENCHEV01";

class TTarget : public TSBaseClass {
 public:
  long hits = 0;
  void hnd_First(TComEvent& e) { hits += *static_cast<int*>(e.Data); }
  void hnd_Second(TComEvent& e) { hits -= *static_cast<int*>(e.Data) - 1; }
};

void BM_BusSendCached(benchmark::State& state) {
  Owned<TSBaseClass> sender(new TSBaseClass);
  Owned<TTarget> target(new TTarget);
  InstallEventHandler(sender.get(), kBenchEvent,
                      TComEventHandler::Bind<&TTarget::hnd_First>(target.get()));
  InstallEventHandler(sender.get(), kBenchEvent,
                      TComEventHandler::Bind<&TTarget::hnd_Second>(target.get()));
  TEventInfo* entry = GetEventInfo(sender.get(), kBenchEvent);
  int data = 3;
  for (auto _ : state) {
    SendEventDirectly(entry, &data);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(target->hits);
}

void BM_TwoStdFunctions(benchmark::State& state) {
  Owned<TTarget> target(new TTarget);
  TComEvent event;
  int data = 3;
  event.Data = &data;
  std::function<void(TComEvent&)> first = [&](TComEvent& e) { target->hnd_First(e); };
  std::function<void(TComEvent&)> second = [&](TComEvent& e) { target->hnd_Second(e); };
  benchmark::DoNotOptimize(first);
  benchmark::DoNotOptimize(second);
  for (auto _ : state) {
    second(event);
    first(event);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(target->hits);
}

}  // namespace

BENCHMARK(BM_BusSendCached);
BENCHMARK(BM_TwoStdFunctions);
KALO_RATIO("bus_send_vs_function", "BM_BusSendCached", "BM_TwoStdFunctions");
