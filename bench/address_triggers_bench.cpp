// The guest-domain record triggers on the address road: 10,000 addresses of
// the register (a street, two modifiers) posted through a connection with
// the guest triggers, which complete settlement, district and region from
// the register and write the modifier rows, against the same posts through
// a connection of the same database without the triggers' feature.
#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"
#include "guestdomain/triggers/house_number_modifiers.h"
#include "tests/guestdomain/address/fias_fixture.h"

namespace {

constexpr int kInserts = 10000;

struct World {
  fias::Database db;
  Owned<TMeridDB_Connection> triggered = db.Connect(true);
  Owned<TMeridDB_Connection> plain = db.Connect(false);
};

World& TheWorld() {
  static World world;
  return world;
}

void Insert(TMeridDB_Connection* Connection, benchmark::State& state) {
  const std::string modifiers = FormatHouseNumberModifierAttr({{1, "2"}, {3, "1"}});
  Owned<TMeridDB_Table> t(Connection->OpenDataSet("ADDRESS", true));
  for (auto _ : state) {
    for (int i = 0; i < kInserts; ++i) {
      t->Append();
      t->FieldByName("ТипАдреса")->SetAsInteger(1);
      t->FieldByName("Улица")->SetAsString("tvs-a");
      t->FieldByName("НомерДома")->SetAsInteger(1 + i % 200);
      t->set_Attr(kAttrHouseNumberModifiers, modifiers);
      t->Post();
    }
  }
}

void BM_TriggeredInserts(benchmark::State& state) { Insert(TheWorld().triggered.get(), state); }
BENCHMARK(BM_TriggeredInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainInserts(benchmark::State& state) { Insert(TheWorld().plain.get(), state); }
BENCHMARK(BM_PlainInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

KALO_RATIO("address_triggers_inserts", "BM_TriggeredInserts/iterations:1",
           "BM_PlainInserts/iterations:1");

}  // namespace
