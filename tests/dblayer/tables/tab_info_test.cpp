#include "dblayer/tables/tab_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dblayer/records/mem_record.h"
#include "tests/dblayer/tables/memory_tables.h"

namespace {

// A table of two rows: CODE (LongInt, display size 4) and NAME (ASCII 6).
Owned<dbtest::tMemTable> Rooms() {
  auto r = MakeOwned<tMemRecord>(0, "Номера", "ROOMS");
  r->AddField(indLongInt, 0, "CODE", "", "");
  r->AddField(indASCII, 6, "NAME", "", "");
  r->SetFullSize(1, 4);
  auto table = MakeOwned<dbtest::tMemTable>(r.release());
  for (auto [code, name] : {std::pair{7, "100%"}, std::pair{12, "suite"}}) {
    tIARecord* rec = table->OwnPIRec();
    rec->SetAsIntegerByNumber(1, code);
    rec->SetAsStringByNumber(2, name);
    table->AddDomain();
  }
  return table;
}

TEST(TabInfo, TableDumpKeepsValuesAsTheyAre) {
  auto table = Rooms();
  std::vector<std::string> lines = TableDumpLines(table.get());
  const std::string sep(24, '-');
  std::vector<std::string> expected = {
      sep,
      "| #### | CODE |  NAME  |",
      sep,
      "|    1 | 7    | 100%   |",
      "|    2 | 12   | suite  |",
      sep,
  };
  EXPECT_EQ(lines, expected);
}

TEST(TabInfo, RecordDumpWithAndWithoutTitle) {
  auto table = Rooms();
  table->ItemGet(1);
  std::vector<std::string> expected = {"Запись по таблице ROOMS (Номера)",
                                       "  1   | CODE       | 7", "  2   | NAME       | 100%"};
  EXPECT_EQ(RecordDumpLines(table->Record(), true), expected);
  expected.erase(expected.begin());
  EXPECT_EQ(RecordDumpLines(table->Record(), false), expected);
}

TEST(TabInfo, OperationsAndChangerStates) {
  struct {
    uint16_t operation;
    const char* name;
  } ops[] = {{0, "roNo"}, {1, "roAdd"}, {2, "roEdit"}, {3, "roDuble"}, {4, "roDel"}, {9, "9"}};
  for (const auto& c : ops) EXPECT_EQ(StrRecOper(c.operation), c.name);

  auto table = Rooms();
  Owned<tChangerBase> changer(CreateChanger(table.get()));
  EXPECT_EQ(StrChangerFlags(changer.get()), "soaNormal");
  changer->SetStateOfAdd(soaFullControl | soaItemAdded);
  EXPECT_EQ(StrChangerFlags(changer.get()), "soaFullControl, soaItemAdded");
  EXPECT_EQ(StrChangerFlags(nullptr), "");
}

}  // namespace
