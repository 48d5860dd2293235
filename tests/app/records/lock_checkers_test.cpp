// The lock checkers asked through the row-command chain as the program's
// wiring collects them (by table, through their slots): which commands each
// refuses on which records, with which text; the lifts of the export lock;
// the file section of registrations; and a lock written by another station.
#include "app/records/lock_checkers.h"

#include <gtest/gtest.h>

#include "app/records/record_locks.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "tests/app/records/lock_tables.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/input/contexts.h"

namespace {

using testsupport::AddRow;

// The wiring's part: the lock checkers of the dataset's table, in order.
void CollectLockCheckers(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CollectRowCommandCheckers*>(Event.Data);
  std::string table;
  if (!TryGetTableName(data->DataSet, table)) return;
  for (std::string_view name : LockCheckerClasses(table)) {
    ASSERT_TRUE(CallEventSlot(name, Event)) << name;
  }
}

struct LockWiring {
  LockWiring() { InstallAppEventHandler(kEvCollectRowCommandCheckers, Handler()); }
  ~LockWiring() { RemoveAppEventHandler(kEvCollectRowCommandCheckers, Handler()); }
  static TComEventHandler Handler() { return ProcToEventHandler(&CollectLockCheckers); }
};

// The dataset of Table on the record whose KeyField is Key.
Owned<TDataSet> On(TMeridDB_Connection* C, const char* Table, const char* KeyField, int32_t Key) {
  Owned<TDataSet> t(C->OpenDataSet(Table, true));
  EXPECT_TRUE(t->Locate(KeyField, {Variant(Key)}, {})) << Table << " " << Key;
  return t;
}

// The chain's answer: "allowed", or the refusal's text (empty when none).
std::string Answer(TDataSet* DataSet, TRowCommand Command) {
  std::string message;
  return CheckRowCommandAccess(DataSet, Command, message, true) ? "allowed" : message;
}

void FillRegistrations(TMeridDB_Connection* c) {
  AddRow(c, "S_BLOK", {{"КодБлок", 5}, {"НазвБлок", "Ошибка ввода"}});
  AddRow(c, "USERS", {{"ЛичныйКод", int64_t{77}}, {"ИмяПольз.", "Иванова"}});
  AddRow(c, "REGISTRY", {{"КодРегистр", 1}, {"КодЛица", 11}});
  AddRow(c, "REGISTRY",
         {{"КодРегистр", 2},
          {"КодРегТер", "A-2"},
          {"КодЛица", 12},
          {"ДокумИГ", 22},
          {"КодПрСтор", 32}});
  AddRow(c, "REGISTRY", {{"КодРегистр", 3}, {"КодБлок", 5}, {"КтоБлокир", int64_t{77}}});
  AddRow(c, "REGISTRY", {{"КодРегистр", 4}, {"КодЛица", 14}, {"ДокумИГ", 24}});
  AddRow(c, "CHECKING", {{"КодРегистр", 4}});
  AddRow(c, "PERSON", {{"КодЛица", 12}});
  AddRow(c, "PERSON", {{"КодЛица", 14}});
  AddRow(c, "DOCUMENT", {{"КодДокум", 22}});
  AddRow(c, "DOCUMENT", {{"КодДокум", 24}});
  AddRow(c, "SNILS", {{"КодПрСтор", 32}, {"СНИЛС", "112-233-445 95"}});
  AddRow(c, "REG_FILE", {{"КодФайла", 1}, {"КодРегистр", 1}});
  AddRow(c, "REG_FILE", {{"КодФайла", 2}, {"КодРегистр", 2}});
  AddRow(c, "REG_FILE", {{"КодФайла", 3}, {"КодРегистр", 3}});
}

constexpr char kUserLockOfThree[] =
    "Данная регистрация была заблокирована пользователем \"Иванова\"\r\nпо причине \"Ошибка "
    "ввода\".\r\n\r\nВвод, редактирование и удаление данных запрещено.\r\nДля разблокирования "
    "регистрации воспользуйтесь\r\nкнопкой «Разблокировать» в карточке регистрации.";

class LockCheckers : public WidgetsTest {
 protected:
  void SetUp() override { FillRegistrations(C()); }
  TMeridDB_Connection* C() { return db_.Connection(); }
  EngineConnection db_{DescribeLockTables};
  LockWiring wiring_;
};

TEST_F(LockCheckers, EachLockRefusesChangeAndDeletionWithItsFamilysText) {
  struct Case {
    const char* table;
    const char* keyField;
    int32_t key;
    TRowCommand command;
    std::string answer;
  };
  const Case cases[] = {
      {"REGISTRY", "КодРегистр", 1, ROW_DELETE, "allowed"},
      {"REGISTRY", "КодРегистр", 1, ROW_MODIFY, "allowed"},
      {"REGISTRY", "КодРегистр", 2, ROW_MODIFY, ""},
      {"REGISTRY", "КодРегистр", 2, ROW_DELETE, _SExportLocked},
      {"REGISTRY", "КодРегистр", 2, ROW_VIEW, "allowed"},
      {"REGISTRY", "КодРегистр", 2, ROW_INSERT, "allowed"},
      {"REGISTRY", "КодРегистр", 2, ROW_DOUBLE, "allowed"},
      {"REGISTRY", "КодРегистр", 3, ROW_DELETE, _SUserLocked},
      {"REGISTRY", "КодРегистр", 3, ROW_MODIFY, ""},
      {"REGISTRY", "КодРегистр", 4, ROW_DELETE, _SCheckingLocked},
      {"PERSON", "КодЛица", 12, ROW_DELETE, _SExportLocked},
      {"PERSON", "КодЛица", 14, ROW_DELETE, _SCheckingLocked},
      {"DOCUMENT", "КодДокум", 22, ROW_MODIFY, ""},
      {"DOCUMENT", "КодДокум", 24, ROW_DELETE, _SCheckingLocked},
      {"SNILS", "КодПрСтор", 32, ROW_DELETE, _SExportLocked},
      {"REG_FILE", "КодФайла", 1, ROW_DELETE, "allowed"},
      {"REG_FILE", "КодФайла", 2, ROW_DELETE, _SExportLocked},
      {"REG_FILE", "КодФайла", 2, ROW_INSERT, "allowed"},
      {"REG_FILE", "КодФайла", 2, ROW_VIEW, "allowed"},
      {"REG_FILE", "КодФайла", 3, ROW_DELETE, kUserLockOfThree},
      {"REG_FILE", "КодФайла", 3, ROW_MODIFY, ""},
  };
  for (const Case& c : cases) {
    Owned<TDataSet> data = On(C(), c.table, c.keyField, c.key);
    EXPECT_EQ(Answer(data.get(), c.command), c.answer)
        << c.table << " " << c.key << " command " << int(c.command);
  }
  // A closed dataset is not asked.
  Owned<TDataSet> closed = On(C(), "REGISTRY", "КодРегистр", 2);
  closed->Close();
  EXPECT_EQ(Answer(closed.get(), ROW_DELETE), "allowed");
}

TEST_F(LockCheckers, TheFileSectionRefusesAddingByTheMarksOfItsSection) {
  Owned<TDataSet> section = On(C(), "REG_FILE", "КодФайла", 1);
  for (TRowCommand command : {ROW_INSERT, ROW_DOUBLE}) {
    section->set_Attr(kFileSectionExportLockedAttr, true);
    EXPECT_EQ(Answer(section.get(), command), _SExportLockedFileSectionAdd);
    section->DeleteAttr(kFileSectionExportLockedAttr);
    section->set_Attr(kFileSectionUserLockedAttr, 3);
    EXPECT_EQ(Answer(section.get(), command), kUserLockOfThree);
    // The mark of a registration unlocked since: refused without a text.
    section->set_Attr(kFileSectionUserLockedAttr, 1);
    EXPECT_EQ(Answer(section.get(), command), "");
    section->DeleteAttr(kFileSectionUserLockedAttr);
    EXPECT_EQ(Answer(section.get(), command), "allowed");
    EXPECT_EQ(Answer(section.get(), ROW_VIEW), "allowed");
  }
}

TEST_F(LockCheckers, ACorrectionAndAChoiceOfTheDuplicateSelectorLiftTheExportLock) {
  Owned<TDataSet> registration = On(C(), "REGISTRY", "КодРегистр", 2);
  registration->set_Attr(kExportLockLiftedAttr, true);
  EXPECT_EQ(Answer(registration.get(), ROW_DELETE), "allowed");
  registration->DeleteAttr(kExportLockLiftedAttr);
  EXPECT_EQ(Answer(registration.get(), ROW_DELETE), _SExportLocked);

  // A person opened from an object choice: lifted only when the choice
  // carries the mark.
  Owned<TDBObjectChoice> choice(new TDBObjectChoice);
  Owned<TDataSet> person = On(C(), "PERSON", "КодЛица", 12);
  CreateBegetter(choice.get(), person.get(), BegetterRelation_Other);
  EXPECT_EQ(Answer(person.get(), ROW_DELETE), _SExportLocked);
  choice->set_Attr(kChoiceExportLockLiftedAttr, true);
  EXPECT_EQ(Answer(person.get(), ROW_DELETE), "allowed");
  // The checking lock is not lifted.
  Owned<TDataSet> checked = On(C(), "PERSON", "КодЛица", 14);
  checked->set_Attr(kExportLockLiftedAttr, true);
  EXPECT_EQ(Answer(checked.get(), ROW_DELETE), _SCheckingLocked);
}

TEST(LockCheckerTable, TheWiringOrderIsUserThenExportThenChecking) {
  EXPECT_EQ(LockCheckerClasses("REGISTRY"),
            (std::vector<std::string_view>{"TUserLockAccessChecker_Registry",
                                           "TExportLockAccessChecker_Registry",
                                           "TCheckingLockAccessChecker_Registry"}));
  EXPECT_EQ(LockCheckerClasses("SNILS"),
            std::vector<std::string_view>{"TExportLockAccessChecker_HostSide"});
  // Table names compare exactly.
  EXPECT_TRUE(LockCheckerClasses("registry").empty());
  EXPECT_TRUE(LockCheckerClasses("PREDREG").empty());
  EXPECT_EQ(LockCheckerTable().size(), 11u);
  for (const TLockCheckerRow& row : LockCheckerTable()) {
    for (std::string_view name : {row.UserLock, row.ExportLock, row.CheckingLock}) {
      if (!name.empty()) {
        EXPECT_NE(FindEventSlot(name), nullptr) << name;
      }
    }
  }
}

TEST(LockCheckersOfStations, ALockWrittenByAnotherStationRefusesTheNextCommand) {
  TempDir dir;
  const std::string root = dir.path();
  // Forked before this process opens anything; released once the files exist.
  ChildProcess other([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection db(root, DescribeLockTables, "ST2");
    Owned<TDataSet> registration = On(db.Connection(), "REGISTRY", "КодРегистр", 1);
    registration->Edit();
    registration->FieldByName("КодБлок")->SetAsInteger(5);
    registration->Post();
    return 0;
  });
  EngineConnection db(root, DescribeLockTables, "ST1");
  FillRegistrations(db.Connection());
  LockWiring wiring;
  Owned<TDataSet> here = On(db.Connection(), "REGISTRY", "КодРегистр", 1);
  EXPECT_EQ(Answer(here.get(), ROW_DELETE), "allowed");
  other.Release();
  ASSERT_EQ(other.Join(), 0);
  EXPECT_EQ(Answer(here.get(), ROW_DELETE), _SUserLocked);
}

}  // namespace
