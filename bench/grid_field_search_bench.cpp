// The grid's field search walks the records and formats every cell's
// display text: a search through 100,000 records of three text columns
// for a text that only the last record holds, against std::string::find
// over the same display texts taken beforehand.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "platform/widgets/forms.h"
#include "tests/support/array_dataset.h"
#include "uiframework/forms/grids/grid_field_search.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kRecords = 100000;
const std::string kTarget = "Последний";

std::vector<std::string> RowOf(int i) {
  if (i == kRecords) return {"Гость " + kTarget, "Город", "Комната"};
  return {"Гость " + std::to_string(i), "Город " + std::to_string(i % 50), std::to_string(i % 500)};
}

Owned<TArrayDataSet> Records() {
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("NAME", ftString, 30);
  ds->FieldDefs()->Add("CITY", ftString, 20);
  ds->FieldDefs()->Add("ROOM", ftString, 6);
  for (int i = 1; i <= kRecords; ++i) {
    std::vector<std::string> row = RowOf(i);
    ds->AddRow({Variant(row[0]), Variant(row[1]), Variant(row[2])});
  }
  ds->Open();
  return ds;
}

void BM_GridFieldSearch(benchmark::State& state) {
  StartWidgets();
  Owned<TArrayDataSet> ds = Records();
  TDataSource source;
  source.SetDataSet(ds.get());
  TForm form;
  form.SetBounds(0, 0, 640, 480);
  auto* grid = new TMDBGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 600, 440);
  grid->SetDataSource(&source);
  auto* searcher = tDBGridSearcher::GetSelf<tDBGridFieldSearcher>(grid);
  for (auto _ : state) {
    searcher->StartSearch({kTarget, foDown, fptCaseSensitive, fpFromStart});
    if (searcher->FoundRow() != kRecords) state.SkipWithError("the text was not found");
  }
}

// What the walk costs without searching: moving through the records and
// formatting every cell (not in the ratio; it tells the search's own share).
void BM_DisplayTextWalk(benchmark::State& state) {
  Owned<TArrayDataSet> ds = Records();
  for (auto _ : state) {
    size_t total = 0;
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
      for (int i = 0; i < 3; ++i) total += ds->Fields()->Fields(i)->DisplayText().size();
    ds->EnableControls();
    benchmark::DoNotOptimize(total);
  }
}

void BM_StringFind(benchmark::State& state) {
  std::vector<std::string> cells;
  for (int i = 1; i <= kRecords; ++i)
    for (std::string& cell : RowOf(i)) cells.push_back(std::move(cell));
  for (auto _ : state) {
    size_t found = cells.size();
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].find(kTarget) != std::string::npos) {
        found = i;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

}  // namespace

BENCHMARK(BM_GridFieldSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayTextWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringFind)->Unit(benchmark::kMillisecond);
KALO_RATIO("grid_field_search_vs_find", "BM_GridFieldSearch", "BM_StringFind");
