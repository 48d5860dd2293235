// The idle data check of a record card's sections runs on every record the
// user scrolls to: a card of 20 automatic sections over detail tables of
// 10,000 rows each (SECTION_ROWS sets another count), one full pass of the
// check per record, against the same 20 existence queries run on datasets
// directly.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "descriptions/components/component_utils.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/batch_rows.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/field_description_answer.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/sections/auto_sections.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/idle_vcl.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kTables = 20;
constexpr int kPeople = 10;

std::string DetailName(int i) { return "DET" + std::to_string(i); }

TSchemaDef* Schema(const std::string& folder) {
  using dbtest::AddSchemaField;
  using dbtest::AddTable;
  using dbtest::Use;
  auto* d = new TSchemaDef;
  d->PutDataBaseName("HOTEL");
  d->PutDataBasePath(folder);
  tpSchemaField* person = AddSchemaField(d, new tpSchemaField(d), "ЛИЦО", "Лицо", indLongInt, 11);
  tpSchemaField* number = AddSchemaField(d, new tpSchemaField(d), "НОМЕР", "", indLongInt, 11);
  Use(AddTable(d, "PERSON", "Лица", kSubKindEngine), person, kSfMain | kSfUnique);
  for (int i = 1; i <= kTables; ++i) {
    TSubSchema* t = AddTable(d, DetailName(i), "Раздел " + std::to_string(i), kSubKindEngine);
    Use(t, number, kSfMain | kSfUnique);
    Use(t, person, kSfKey | kSfShowInGrid);
  }
  return d;
}

struct Fixture {
  dbtest::EngineDb db{&Schema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> people;
  TDataSource source;
  Owned<TForm> card = MakeOwned<TForm>();
  TSectionList* list = nullptr;

  Fixture() {
    const int rows = bench::RecordCount("SECTION_ROWS", 10000);
    std::vector<TBatchRow> persons;
    for (int p = 1; p <= kPeople; ++p) persons.push_back({{"ЛИЦО", p}});
    InsertRows(db.db, "PERSON", persons);
    std::vector<TBatchRow> details;
    for (int n = 1; n <= rows; ++n) details.push_back({{"НОМЕР", n}, {"ЛИЦО", n % kPeople + 1}});
    for (int i = 1; i <= kTables; ++i) InsertRows(db.db, DetailName(i), details);
    people.reset(OpenTable(&connection, "PERSON"));
    source.SetDataSet(people.get());
    list = new TSectionList(card.get());
    list->SetParent(card.get());
    list->SetDataSource(&source);
    if (!AutoCreateSections(list, false) || static_cast<int>(list->Sections().size()) != kTables)
      std::abort();
  }
  ~Fixture() { source.SetDataSet(nullptr); }
  void NextPerson() {
    people->Next();
    if (people->Eof()) people->First();
  }
};

Fixture* gFixture = nullptr;

Fixture& Get() {
  if (gFixture == nullptr) {
    StartWidgets();
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallAppEventHandler(kEvExtractFieldSpec, ProcToEventHandler(&AnswerFieldSpec));
    gFixture = new Fixture;
  }
  SetComeBackgroundTime();
  return *gFixture;
}

void BM_SectionIdleCheck(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    f.NextPerson();
    f.list->RefreshAll();
    // One section a tick, then the tick that ends the pass.
    while (f.list->RefreshClient()->Enabled) f.list->RefreshClient()->Execute();
  }
}

void BM_DirectExistence(benchmark::State& state) {
  Fixture& f = Get();
  int found = 0;
  for (auto _ : state) {
    f.NextPerson();
    const int32_t person = f.people->FieldByName("ЛИЦО")->AsInteger();
    for (int i = 1; i <= kTables; ++i) {
      Owned<TDataSet> rows(
          SelectByReqStr(&f.connection, DetailName(i), GetSelectStr("ЛИЦО", slEqual, person)));
      if (!(rows->Bof() && rows->Eof())) ++found;
    }
  }
  benchmark::DoNotOptimize(found);
}

}  // namespace

BENCHMARK(BM_SectionIdleCheck)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DirectExistence)->Unit(benchmark::kMillisecond)->Iterations(20);
KALO_RATIO("section_idle_check", "BM_SectionIdleCheck/iterations:20",
           "BM_DirectExistence/iterations:20");
