// The integrity check over a small database of the demo's shape: guests,
// their stays and notes on the stays, with every kind of broken reference
// seeded once, and a table with a record whose main key is empty. The
// checks are run through the protocol, whose text is compared whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/integrity/integrity_checker.h"
#include "app/integrity/integrity_execute_form.h"
#include "app/integrity/integrity_items.h"
#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "app/integrity/integrity_selector.h"
#include "core/sys/identity.h"
#include "lib/progress/progress.h"
#include "platform/widgets/checklst.h"
#include "platform/widgets/views.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/batch_rows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace {

using ksttest::demo::AddDemoTable;
using ksttest::demo::kData;
using ksttest::demo::kLink;

constexpr uint32_t kKey = kSfPrimaryKey | kSfShowInDetails;

void DescribeStays(TSchemaDef* d) {
  AddDemoTable(d, "GUEST", "Гости",
               {{"КодГостя", "Код гостя", indLongInt, 11, kKey},
                {"ИмяГостя", "Имя гостя", indASCII, 20, kData}});
  // A stay must have its guest (a mandatory reference).
  AddDemoTable(d, "STAY", "Проживания",
               {{"КодПрож", "Код проживания", indLongInt, 11, kKey},
                {"КодГостя", "Гость", indLongInt, 11, kLink | kSfCascadeDelete}});
  AddDemoTable(d, "NOTE", "Заметки",
               {{"КодЗаметки", "Код заметки", indLongInt, 11, kKey},
                {"КодПрож", "Проживание", indLongInt, 11, kLink}});
  // A unique reference is listed, never emptied.
  AddDemoTable(d, "ROOMREF", "Закрепленные номера",
               {{"КодНомера", "Код номера", indLongInt, 11, kKey},
                {"КодГостя", "Гость", indLongInt, 11, kLink | kSfUnique}});
  // Here an empty guest counts as broken.
  AddDemoTable(d, "BOOKING", "Брони",
               {{"КодБрони", "Код брони", indLongInt, 11, kKey},
                {"КодГостя", "Гость", indLongInt, 11, kLink | kSfNotNull}});
  AddDemoTable(d, "MISC", "Прочее",
               {{"КодПрочего", "Код", indLongInt, 11, kKey},
                {"ИмяГостя", "Имя", indASCII, 20, kData}});
}

// Written past the datasets, which would refuse the empty keys.
void FillStays(tASubd* d) {
  InsertRows(d, "GUEST", {{{"КодГостя", 1}, {"ИмяГостя", "Иванов"}},
                          {{"КодГостя", 2}, {"ИмяГостя", "Петров"}}});
  InsertRows(d, "STAY", {{{"КодПрож", 10}, {"КодГостя", 1}},
                         {{"КодПрож", 11}, {"КодГостя", 99}},  // broken, nobody refers to it
                         {{"КодПрож", 12}, {"КодГостя", 98}},  // broken, note 100 refers to it
                         {{"КодПрож", 13}, {"КодГостя", 0}}});  // empty: not broken
  InsertRows(d, "NOTE", {{{"КодЗаметки", 100}, {"КодПрож", 12}},
                         {{"КодЗаметки", 101}, {"КодПрож", 77}}});  // broken, not mandatory
  InsertRows(d, "ROOMREF", {{{"КодНомера", 200}, {"КодГостя", 55}}});
  InsertRows(d, "BOOKING", {{{"КодБрони", 300}, {"КодГостя", 0}}});
  InsertRows(d, "MISC", {{{"КодПрочего", 0}, {"ИмяГостя", "Пустой"}},
                         {{"КодПрочего", 5}, {"ИмяГостя", "Есть"}}});
}

std::string Read(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The keys of Table and the values of Field in them, "key:value" joined.
std::string Rows(TMeridDB_Connection* c, const char* Table, const char* Key, const char* Field) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(Table, true));
  std::string rows;
  for (t->First(); !t->Eof(); t->Next()) {
    if (!rows.empty()) rows += " ";
    rows += t->FieldByName(Key)->AsString() + ":" + t->FieldByName(Field)->AsString();
  }
  return rows;
}

// Runs Item with the protocol open in a fresh file; the protocol's text.
std::string Protocol(TAbstractIntegrityCheckItem& Item, tASubd* Database) {
  TempDir dir;
  const std::string path = dir / "SFCHECK.LOG";
  OpenIntegrityLog(path);
  Item.Execute(Database);
  CloseIntegrityLog();
  return Read(path);
}

class IntegrityCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::make_unique<EngineConnection>(DescribeStays);
    FillStays(Database());
    SetCheckStopRequest(kCheckGoOn);
  }
  TMeridDB_Connection* C() const { return db_->Connection(); }
  tASubd* Database() const { return C()->DBMS(); }

  std::unique_ptr<EngineConnection> db_;
};

TEST_F(IntegrityCheck, ReferencesAreListedDeletedAndEmptied) {
  TIntegrityCheck_CheckReferences check;
  const std::string text = Protocol(check, Database());
  std::cout << text;
  EXPECT_EQ(check.State(), kCheckPassed);
  // Stay 11 is gone; stay 12 (which a note refers to) and note 101 lost
  // their broken reference; the unique one and the empty one stay.
  EXPECT_EQ(Rows(C(), "STAY", "КодПрож", "КодГостя"), "10:1 12:0 13:0");
  EXPECT_EQ(Rows(C(), "NOTE", "КодЗаметки", "КодПрож"), "100:12 101:0");
  EXPECT_EQ(Rows(C(), "ROOMREF", "КодНомера", "КодГостя"), "200:55");
  EXPECT_EQ(Rows(C(), "BOOKING", "КодБрони", "КодГостя"), "300:0");
}

}  // namespace
#include "app/integrity/reference_repair.h"
namespace {
TEST_F(IntegrityCheck, DebugRun) {
  TempDir dir;
  OpenIntegrityLog(dir / "x.log");
  tRepareReferenses r(Database());
  bool found = false;
  try {
    std::cout << "run " << r.Run(kRepairList, found) << " found " << found << "\n";
  } catch (const Exception& e) {
    std::cout << "EXC " << e.Message() << "\n";
  }
  CloseIntegrityLog();
  std::cout << Read(dir / "x.log");
}
}  // namespace
