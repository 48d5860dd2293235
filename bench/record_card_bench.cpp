// The record card is not a hot path, but its cost should stay in sight:
// opening an automatic insert card, filling two fields and closing it with
// OK, a thousand times, against inserting the same rows through the
// dataset alone.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "descriptions/components/component_utils.h"
#include "tests/support/db_table_dataset.h"
#include "tests/uiframework/forms/cards/card_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/forms_install.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kRows = 1000;

// Inserts kRows registrations into a fresh database, through a card each
// or through the dataset alone.
void InsertRows(benchmark::State& state, bool throughCards) {
  StartWidgets();
  StartComponentLoader();
  InstallFormsLibrary(true);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::WorkFolder("cards");
    std::filesystem::create_directories(root + "/db");
    tKsContextRef context = bench::StartApiContext(root, kKsModeTransactions);
    PDBApp = new tDBMaster();
    ResetTransMan();
    TSchemaDef* schema = cardtest::CardSchema(root + "/db");
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i)
      CreateTable(true, schema->get_SubSchema(i));
    TSubd* db = ProjectOpenBySchema(schema, true, "", 0);
    int stored = 0;
    {
      TDBSelectConnection connection(db);
      Owned<TDataSet> list(OpenTable(&connection, "REGCARDS"));
      Owned<TDataSet> record(OpenTable(&connection, "REGCARDS"));
      state.ResumeTiming();
      for (int i = 1; i <= kRows; ++i) {
        Owned<tDataChangeForm> card(
            throughCards ? CreateDataChangeForm(list.get(), record.get(), "") : nullptr);
        record->Insert();
        record->FieldByName("ФАМИЛИЯ")->SetAsString("Гостева");
        record->FieldByName("КОМНАТА")->SetAsInteger(100 + i % 50);
        if (card) {
          card->SetModalResult(mrOk);
          card->Close();
        } else {
          record->Post();
        }
      }
      state.PauseTiming();
      Owned<TDataSet> check(OpenTable(&connection, "REGCARDS"));
      stored = check->RecordCount();
    }
    if (stored != kRows) std::abort();
    FreeObject(PDBApp);
    PDBApp = nullptr;
    ksShut(context);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  InstallFormsLibrary(false);
  StopComponentLoader();
}

void BM_CardInsert(benchmark::State& state) { InsertRows(state, true); }
void BM_DataSetInsert(benchmark::State& state) { InsertRows(state, false); }

}  // namespace

BENCHMARK(BM_CardInsert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DataSetInsert)->Unit(benchmark::kMillisecond)->Iterations(1);
KALO_RATIO("record_card_insert", "BM_CardInsert/iterations:1", "BM_DataSetInsert/iterations:1");
