// Descriptions of 10,000 foreign guests' registrations asked through the
// framework's description request, answered by the guest domain's handler
// (the registration's row, then its guest's name and birth date part by
// part), against the same texts joined by hand from the registration's and
// the guest's rows read through the same record datasets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/support/ratio.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/wiring/guestcore_object_descriptions.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/number_text.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/object_descriptions.h"

namespace {

// Times one pass over all registration keys in two ways, the description request and a hand-made
// join, each giving one text per key. Both go through the single World, whose constructor fills
// the person and registration tables and then switches the description handler on. Run first
// compares the two texts for two keys, which also builds the World before the clock starts, and
// stops the program if they differ.
constexpr int kRegistrations = 10000;
constexpr int kGuests = 1000;

void DescribeGuestTables(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddAddressDemoTables(d);
}

// db has a default initializer, so the connection exists before the constructor body uses it. The
// destructor body runs before db is destroyed, so the handler is removed while the connection
// still exists.
struct World {
  World() {
    TDateTime birth = 0;
    TryEncodeDate(1980, 3, 1, birth);
    Owned<TMeridDB_Table> persons(db.Connection()->OpenDataSet("PERSON", true));
    for (int i = 1; i <= kGuests; ++i) {
      persons->Append();
      persons->FieldByName("КодЛица")->SetAsInteger(i);
      persons->FieldByName("Фамилия")->SetAsString("Фамилия" + std::to_string(i));
      persons->FieldByName("Имя")->SetAsString("Имя");
      // Even guests alone get a patronymic, so both shapes of the text occur.
      if (i % 2 == 0) persons->FieldByName("Отчество")->SetAsString("Отчество");
      persons->FieldByName("ДатаРожден")->SetAsDateTime(birth + i);
      persons->Post();
    }
    Owned<TMeridDB_Table> registrations(db.Connection()->OpenDataSet("REGISTRY", true));
    for (int i = 1; i <= kRegistrations; ++i) {
      registrations->Append();
      registrations->FieldByName("КодРегистр")->SetAsInteger(i);
      registrations->FieldByName("N регистр")->SetAsInteger(i);
      registrations->FieldByName("ДатаРегист")->SetAsDateTime(birth + 15000 + i % 300);
      // Keys stay within 1 to kGuests: registration 999 gets guest 1000, registration 1000 gets
      // guest 1. Each guest has ten registrations.
      registrations->FieldByName("КодЛица")->SetAsInteger(1 + i % kGuests);
      registrations->Post();
    }
    InstallGuestcoreObjectDescriptions(true);
  }
  ~World() { InstallGuestcoreObjectDescriptions(false); }
  EngineConnection db{&DescribeGuestTables};
};

World& TheWorld() {
  static World world;
  return world;
}

std::string Described(int key) {
  std::string text;
  TryGetObjectDescription(TheWorld().db.Connection(), "REGISTRY", "КодРегистр", text, key);
  return text;
}

std::string Shown(TDataSet* rec, const char* field) {
  return TrimmedText(rec->FieldByName(field)->DisplayText());
}

// The registration's text joined by hand; every field of these rows is set
// except the patronymic of odd guests.
std::string Joined(int key) {
  TCustomConnection* c = TheWorld().db.Connection();
  TMeridDB_Record* reg = nullptr;
  GetFullRecByKey(c, "REGISTRY", "КодРегистр", key, reg);
  // Owns the record from here on, so it lives until the text is built and is freed on return.
  const Owned<TMeridDB_Record> ownedReg(reg);
  TMeridDB_Record* person = nullptr;
  GetFullRecByKey(c, "PERSON", "КодЛица", reg->FieldByName("КодЛица")->AsVariant(), person);
  const Owned<TMeridDB_Record> ownedPerson(person);
  std::string text = "№ Рег. " + Shown(reg, "N регистр") + " Дата рег. " +
                     Shown(reg, "ДатаРегист") + ", " + Shown(person, "Фамилия") + " " +
                     Shown(person, "Имя");
  // The leading space belongs to the patronymic, so a guest without one leaves no double space
  // before the comma.
  if (!person->FieldByName("Отчество")->IsNull()) text += " " + Shown(person, "Отчество");
  return text + ", д.р. " + Shown(person, "ДатаРожден");
}

void Run(benchmark::State& state, std::string (*Describe)(int)) {
  // Key 2 leads to guest 3, without a patronymic, and key 3 to guest 4, with one, so the check
  // covers both branches of Joined.
  if (Described(2) != Joined(2) || Described(3) != Joined(3)) {
    std::fprintf(stderr, "the two ways give different texts\n");
    std::abort();
  }
  size_t length = 0;
  for (auto _ : state) {
    for (int key = 1; key <= kRegistrations; ++key) length += Describe(key).size();
  }
  benchmark::DoNotOptimize(length);
}

void BM_HandlerDescriptions(benchmark::State& state) { Run(state, &Described); }
// A fixed iteration count adds "/iterations:1" to the benchmark's name, and the names given to
// KALO_RATIO must carry it too.
BENCHMARK(BM_HandlerDescriptions)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JoinedDescriptions(benchmark::State& state) { Run(state, &Joined); }
BENCHMARK(BM_JoinedDescriptions)->Unit(benchmark::kMillisecond)->Iterations(1);

KALO_RATIO("guest_descriptions", "BM_HandlerDescriptions/iterations:1",
           "BM_JoinedDescriptions/iterations:1");

}  // namespace
