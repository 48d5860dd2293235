// Building a desk menu of 5,000 items and opening it for the first time (the
// project's subtree, the menu's records narrowed and sorted by code, one
// toolbar item a record placed by its code, empty branches hidden), against
// building the same Qt menu tree straight from a vector of the same records
// already in memory, placed by the same codes. The difference is the
// reading of the table and the items' own objects.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QMenu>
#include <QtGlobal>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "dbui/forms/deskmenu/desk_menu_builder.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/tb_items.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

// 50 sections of 99 items each.
constexpr int kSections = 50;
constexpr int kPerSection = 99;
constexpr int kItems = kSections * (kPerSection + 1);

struct Record {
  std::string code;  // 8 bytes
  std::string name;
  std::string file;
  std::string hint;
};

// Record i in code order: a section, then its items.
Record RecordOf(int i) {
  const int section = i / (kPerSection + 1), item = i % (kPerSection + 1);
  Record r;
  r.code.assign(8, '\0');
  r.code[0] = static_cast<char>(section + 1);
  if (item == 0) {
    r.name = "Раздел " + std::to_string(section + 1);
  } else {
    r.code[1] = static_cast<char>(item);
    r.name = "Отчёт " + std::to_string(i);
    r.file = "REP\\R" + std::to_string(i) + ".RWF";
    r.hint = "Подсказка " + std::to_string(i);
  }
  return r;
}

void Put(char* at, const std::string& text) { std::memcpy(at, text.data(), text.size()); }

struct World {
  World() {
    TSubSchema* t = db.Connection()->DBMS()->Schema()->FindSubSchemaAddr(kDeskMenuTable);
    // The records go in reverse, so that the build has to sort them.
    bench::LoadTable(t, kItems, [](int i, const std::vector<char*>& at) {
      const Record r = RecordOf(kItems - 1 - i);
      Put(at[0], r.code);
      Put(at[1], os::AnsiToOem(r.name));
      *at[2] = r.file.empty() ? 0 : dmkReport;
      Put(at[3], r.file);
      Put(at[4], os::AnsiToOem(r.hint));
      *at[6] = 1;  // the menu number
    });
    StartWidgets();
    for (int i = 0; i < kItems; ++i) records.push_back(RecordOf(i));
  }
  deskmenutest::DeskMenuDb db;
  std::vector<Record> records;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_DeskMenuBuildAndOpen(benchmark::State& state) {
  World& world = TheWorld();
  int shown = 0;
  for (auto _ : state) {
    Owned<TTBXSubmenuItem> menu(BuildDeskMenu(world.db.Connection(), "Меню", 1));
    menu->Click();
    shown = menu->Count();
  }
  state.counters["sections"] = shown;
}

void BM_QMenuFromVector(benchmark::State& state) {
  World& world = TheWorld();
  int shown = 0;
  for (auto _ : state) {
    QMenu root;
    // The open chain of sections: a record goes under the nearest one whose
    // code is a prefix of its own.
    std::vector<std::pair<std::string, QMenu*>> chain;
    for (const Record& r : world.records) {
      const std::string code = r.code.substr(0, r.code.find('\0'));
      while (!chain.empty() && code.compare(0, chain.back().first.size(), chain.back().first) != 0)
        chain.pop_back();
      QMenu* parent = chain.empty() ? &root : chain.back().second;
      if (r.file.empty()) {
        QMenu* section = parent->addMenu(ToQString(r.name));
        chain.push_back({code, section});
      } else {
        QAction* action = parent->addAction(ToQString(r.name));
        action->setToolTip(ToQString(r.hint));
      }
    }
    shown = static_cast<int>(root.actions().size());
  }
  state.counters["sections"] = shown;
}

}  // namespace

BENCHMARK(BM_DeskMenuBuildAndOpen)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QMenuFromVector)->Unit(benchmark::kMillisecond)->Iterations(20);
KALO_RATIO("desk_menu_build_open", "BM_DeskMenuBuildAndOpen/iterations:20",
           "BM_QMenuFromVector/iterations:20");
