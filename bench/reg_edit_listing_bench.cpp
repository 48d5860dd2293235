// The configuration tree editor listing a node of 10,000 keys through its
// idle steps, run back to back (a row a step: the element read with its
// data, its value text, the list row), against reading the same keys from
// a snapshot with their data and nothing else.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <string>

#include "bench/support/ratio.h"
#include "core/registry/bfreg_storage.h"
#include "core/registry/reg_def.h"
#include "dbui/forms/regedit/reg_edit_frame.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/views.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kKeys = 10000;

struct World {
  Owned<TMemoryStream> stream = MakeOwned<TMemoryStream>();
  tBFRegStorage* storage = nullptr;
  World() {
    StartWidgets();
    storage = new tBFRegStorage(stream.get());
    Owned<tRegNode> node(storage->GetRegNode());
    node->OpenNode("\\Keys", true);
    for (int i = 0; i < kKeys; ++i) WriteInteger(node.get(), "K" + std::to_string(i), i);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_EditorListing(benchmark::State& state) {
  World& world = TheWorld();
  Owned<TForm> form = MakeOwned<TForm>();
  auto* frame = new tRegEditFrame(form.get());
  frame->SetStorage(world.storage);
  int rows = 0;
  for (auto _ : state) {
    frame->UpdateListView("\\Keys\\");
    while (frame->ListStep()) {
    }
    rows = frame->ListView->Items()->Count();
  }
  state.counters["rows"] = rows;
  FreeObject(frame);
}

void BM_SnapshotRead(benchmark::State& state) {
  World& world = TheWorld();
  Owned<tRegNode> node(world.storage->GetRegNode());
  node->OpenNode("\\Keys", false);
  int64_t sum = 0;
  for (auto _ : state) {
    Owned<tRegSelection> snapshot(node->CreateSnapshot());
    const int32_t count = snapshot->GetCount();
    for (int32_t i = 1; i <= count; ++i) {
      tRegItemDef def = snapshot->GetItemDef(i, kRegDefStream);
      TItemDefStreamGuard guard(def);
      sum += ReadInteger(def.Stream);
    }
  }
  benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(BM_EditorListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotRead)->Unit(benchmark::kMillisecond);
KALO_RATIO("reg_edit_listing_10k", "BM_EditorListing", "BM_SnapshotRead");
