// The merged property list of 500 selected text cells (one list per cell,
// filtered to the common properties and joined into the first list's
// editors) against building one std::map of property names and value
// texts per cell and intersecting the maps.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "dbui/forms/designer/property_list.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/reportpack/frx_views.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kMemos = 500;

struct TSelection {
  Owned<TfrxReport> Report;
  std::vector<TObject*> Objects;
};

TSelection& Selection() {
  static TSelection selection = [] {
    StartWidgets();
    TSelection s;
    s.Report = MakeOwned<TfrxReport>();
    auto* page = new TfrxReportPage(s.Report.get());
    auto* band = new TfrxMasterData(page);
    for (int i = 0; i < kMemos; ++i) {
      auto* memo = new TfrxMemoView(band);
      memo->SetName("Memo" + std::to_string(i + 1));
      memo->SetLeft(i);
      s.Objects.push_back(memo);
    }
    return s;
  }();
  return selection;
}

void BM_PropertyListMerge(benchmark::State& state) {
  TSelection& s = Selection();
  for (auto _ : state) {
    auto list = frxCreatePropertyList(s.Objects, nullptr);
    benchmark::DoNotOptimize(list->Count());
  }
}
BENCHMARK(BM_PropertyListMerge)->Unit(benchmark::kMillisecond);

// The value of a top-level property as text, by its kind.
std::string ValueText(const TPropInfo& p, const TObject* o) {
  if (p.GetStr) return p.GetStr(o);
  if (p.GetFloat) return FloatToStr(p.GetFloat(o));
  if (p.GetOrd) return std::to_string(p.GetOrd(o));
  if (p.GetObject) return "(" + p.PropType->Name + ")";
  return {};
}

void BM_MapIntersection(benchmark::State& state) {
  TSelection& s = Selection();
  for (auto _ : state) {
    std::vector<std::map<std::string, std::string>> maps;
    for (TObject* object : s.Objects) {
      std::map<std::string, std::string> values;
      for (const TPropInfo* p : GetPropList(object->ClassType(), true))
        values.emplace(p->Name, ValueText(*p, object));
      maps.push_back(std::move(values));
    }
    std::map<std::string, std::string> common = maps.front();
    for (size_t i = 1; i < maps.size(); ++i)
      for (auto it = common.begin(); it != common.end();)
        it = maps[i].count(it->first) != 0 ? std::next(it) : common.erase(it);
    benchmark::DoNotOptimize(common.size());
  }
}
BENCHMARK(BM_MapIntersection)->Unit(benchmark::kMillisecond);

KALO_RATIO("property_list_merge_vs_map", "BM_PropertyListMerge", "BM_MapIntersection");

}  // namespace
