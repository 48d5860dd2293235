// The row-command access chain and its three standard checkers over engine
// tables: the chain's order and forms, the table description's flags, the
// protection levels with the operation password, and table rights with the
// restriction to the records the user is responsible for.
#include "uiframework/shell/row_command_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dblayer/records/operation_password.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/project_id_answer.h"
#include "tests/support/row_checker.h"
#include "tests/support/table_array_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/admin_rights_tables.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

// --- The chain ---

std::vector<std::string>& Asked() {
  static std::vector<std::string> asked;
  return asked;
}

bool AllowAll(TDataSet*, TRowCommand, std::string&, bool) {
  Asked().push_back("allow");
  return true;
}
bool NoDeletes(TDataSet*, TRowCommand command, std::string& message, bool) {
  Asked().push_back("no-deletes");
  if (command != ROW_DELETE) return true;
  message = "Удаление запрещено";
  return false;
}
bool SilentlyNothing(TDataSet*, TRowCommand, std::string&, bool silent) {
  Asked().push_back("silent");
  return !silent;
}

// Handlers run newest first, so the list is in the reverse order of
// installation; the first refusal ends the walk and is handed back.
TEST(RowCommandAccess, TheChainStopsAtTheFirstRefusalAndHandsThatCheckerBack) {
  std::string message = "old";
  EXPECT_TRUE(CheckRowCommandAccess(nullptr, ROW_DELETE, message, true)) << "no checker";
  EXPECT_EQ(message, "");

  testsupport::ScopedRowChecker last(&AllowAll);
  testsupport::ScopedRowChecker second(&NoDeletes);
  testsupport::ScopedRowChecker first(&SilentlyNothing);
  const struct {
    TRowCommand command;
    bool silent;
    bool allowed;
    const char* message;
    std::vector<std::string> asked;
  } cases[] = {
      {ROW_DELETE, false, false, "Удаление запрещено", {"silent", "no-deletes"}},
      {ROW_MODIFY, false, true, "", {"silent", "no-deletes", "allow"}},
      {ROW_MODIFY, true, false, "", {"silent"}},
  };
  for (const auto& c : cases) {
    Asked().clear();
    message = "old";
    EXPECT_EQ(CheckRowCommandAccess(nullptr, c.command, message, c.silent), c.allowed);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(Asked(), c.asked);
  }

  Owned<TRowCommandAccessChecker> refusing = CheckRowCommandAccess(nullptr, ROW_DELETE, false);
  ASSERT_NE(refusing, nullptr);
  EXPECT_EQ(refusing->GetMessage(ROW_DELETE), "Удаление запрещено");
  EXPECT_EQ(CheckRowCommandAccess(nullptr, ROW_INSERT, false), nullptr);

  try {
    CheckRowCommandAccess(nullptr, ROW_DELETE);
    ADD_FAILURE() << "refused without raising";
  } catch (const EAccessDenied& e) {
    EXPECT_STREQ(e.what(), "Удаление запрещено");
  }
  try {
    RaiseAccessDenied("");
  } catch (const EAccessDenied& e) {
    EXPECT_STREQ(e.what(), _SAccessDenied);
  }
}

// The identifiers that other programs and stored rights rely on.
TEST(RowCommandAccess, RightKindsAndEventIdentifiers) {
  const struct {
    TRowCommand command;
    const char* kind;
  } kinds[] = {
      {ROW_DOUBLE, "{A3485832-370D-4CC4-BA8A-7874F31EF09F}"},
      {ROW_INSERT, "{A3485832-370D-4CC4-BA8A-7874F31EF09F}"},
      {ROW_MODIFY, "{9D0B7260-B826-413B-81ED-33ECF08E5550}"},
      {ROW_DELETE, "{4E63DCF7-0EC5-404B-988D-119DFAAC9E8F}"},
      {ROW_VIEW, "{52C1AE69-1CB8-426A-9625-1313D8652E21}"},
  };
  for (const auto& k : kinds) EXPECT_STREQ(RowCommandRightKind(k.command), k.kind);
  EXPECT_EQ(RowCommandRightKind(static_cast<TRowCommand>(5)), nullptr);
  EXPECT_EQ(kEvCollectRowCommandCheckers, "JB3TTUVCQ");
  EXPECT_EQ(kEvCheckSchemaRowCommand, "5VCE982OB");
  EXPECT_EQ(kEvGetResponsiblePerson, "4HHEDF97");
  EXPECT_STREQ(kResponsibleOnlyAttr, "{73B8DD4C-A13E-4c76-B346-1A71C22078CD}");
  // The record of the schema question: command and silent flag are bytes.
  EXPECT_EQ(sizeof(TEvent_CheckSchemaRowCommand::RowCommand), 1u);
  EXPECT_EQ(sizeof(TEvent_CheckSchemaRowCommand::Silent), 1u);
}

// --- The standard checkers over engine tables ---

// ROOMS (every change, level 0) with the responsible person; FIXED (no
// adding, level 1); SAFE (level 2, no responsible person).
TSchemaDef* AccessSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* who = field("Ответств.", indLongInt, 11);
  constexpr uint8_t kAll = kSubCanAdd | kSubCanEdit | kSubCanDelete;
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "Номера", kSubKindEngine, kAll);
  TSubSchema* fixed = dbtest::AddTable(d, "FIXED", "Тарифы", kSubKindEngine, kSubCanEdit);
  TSubSchema* safe = dbtest::AddTable(d, "SAFE", "Сейф", kSubKindEngine, kAll);
  for (TSubSchema* t : {rooms, fixed, safe}) {
    dbtest::Use(t, id, kSfMain | kSfUnique);
    t->PutModeOpen(7);
  }
  dbtest::Use(rooms, who, kSfData | kSfCanInput);
  fixed->PutSubSchemaAccessLevel(1);
  safe->PutSubSchemaAccessLevel(2);
  return d;
}

class TRightsConnection : public TDBSelectConnection {
  KALO_CLASS(TRightsConnection, TDBSelectConnection)
 public:
  using TDBSelectConnection::TDBSelectConnection;
  TAuthorization* authorization = nullptr;
  TAuthorization* GetAuthorization() override { return authorization; }
};

struct PasswordPrompt {
  static std::vector<std::string>& Prompts() {
    static std::vector<std::string> prompts;
    return prompts;
  }
  static bool& Typed() {
    static bool typed = true;
    return typed;
  }
  static bool Ask(const std::string& password, const std::string& caption, const std::string& text,
                  const std::string& label) {
    Prompts().push_back(caption + "|" + text + "|" + label);
    std::string expected;
    PasswordForOperation("SAFE", expected);
    EXPECT_EQ(password, expected);
    return Typed();
  }
};

class StandardCheckers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int id : {1, 2}) {
      dbtest::EngineDb::Add(db.Table("ROOMS"), {{"ID", id}, {"Ответств.", id * 10}});
      dbtest::EngineDb::Add(db.Table("FIXED"), {{"ID", id}});
      dbtest::EngineDb::Add(db.Table("SAFE"), {{"ID", id}});
    }
    InstallStandardRowCommandCheckers(true);
    savedPrompt = InputPassWordProc;
    InputPassWordProc = &PasswordPrompt::Ask;
    PasswordPrompt::Prompts().clear();
    PasswordPrompt::Typed() = true;
  }
  void TearDown() override {
    InputPassWordProc = savedPrompt;
    InstallStandardRowCommandCheckers(false);
    connection.authorization = nullptr;
  }
  TDataSet* Open(const char* table) {
    opened.emplace_back(OpenTable(&connection, table));
    return opened.back().get();
  }

  dbtest::EngineDb db{&AccessSchema};
  ProjectIdAnswer projectId{0x0A000001};
  TRightsConnection connection{db.db};
  std::vector<Owned<TDataSet>> opened;
  TInputPassWordProc savedPrompt = nullptr;
};

TEST_F(StandardCheckers, TheTableDescriptionAndTheProtectionLevelDecide) {
  const struct {
    const char* table;
    TRowCommand command;
    bool silent;
    bool allowed;
    const char* message;
    int prompts;
  } cases[] = {
      {"ROOMS", ROW_DOUBLE, false, true, "", 0},
      {"FIXED", ROW_DOUBLE, false, false, "", 0},  // no adding: copying is adding
      {"FIXED", ROW_INSERT, false, false, "", 0},
      {"FIXED", ROW_MODIFY, false, false, "Изменение данных запрещено!", 0},
      {"FIXED", ROW_VIEW, false, true, "", 0},
      {"SAFE", ROW_MODIFY, true, false, "Изменение данных запрещено!", 0},  // silent: no asking
      {"SAFE", ROW_MODIFY, false, true, "", 1},
      {"SAFE", ROW_VIEW, false, true, "", 0},
  };
  for (const auto& c : cases) {
    PasswordPrompt::Prompts().clear();
    std::string message = "old";
    EXPECT_EQ(CheckRowCommandAccess(Open(c.table), c.command, message, c.silent), c.allowed)
        << c.table << int{c.command};
    EXPECT_EQ(message, c.message) << c.table << int{c.command};
    EXPECT_EQ(PasswordPrompt::Prompts().size(), static_cast<size_t>(c.prompts)) << c.table;
  }
}

// Once per command, with the command's word; Cancel refuses; a handler of
// the schema question answers for its tables.
TEST_F(StandardCheckers, ALevelTwoTableAsksItsPasswordOncePerCommand) {
  TDataSet* safe = Open("SAFE");
  std::string message;
  for (TRowCommand command : {ROW_INSERT, ROW_MODIFY, ROW_DELETE})
    EXPECT_TRUE(CheckRowCommandAccess(safe, command, message, false));
  EXPECT_EQ(
      PasswordPrompt::Prompts(),
      (std::vector<std::string>{
          "Введите пароль|Для ввода необходимо ввести пароль.|Пароль для таблицы SAFE",
          "Введите пароль|Для редактирования необходимо ввести пароль.|Пароль для таблицы SAFE",
          "Введите пароль|Для удаления необходимо ввести пароль.|Пароль для таблицы SAFE"}));
  PasswordPrompt::Typed() = false;
  EXPECT_FALSE(CheckRowCommandAccess(safe, ROW_DELETE, message, false));
  EXPECT_EQ(message, "Изменение данных запрещено!");

  const TComEventHandler noChangesToRooms = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_CheckSchemaRowCommand*>(event.Data);
    data->Result = data->RowCommand == ROW_VIEW;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvCheckSchemaRowCommand, noChangesToRooms);
  EXPECT_FALSE(CheckRowCommandAccess(Open("ROOMS"), ROW_MODIFY, message, false));
  EXPECT_EQ(message, "");
  EXPECT_THROW(CheckRowCommandAccess(Open("ROOMS"), ROW_MODIFY), EAccessDenied);
  RemoveAppEventHandler(kEvCheckSchemaRowCommand, noChangesToRooms);
}

TEST_F(StandardCheckers, TableRightsAndTheResponsiblePerson) {
  TAuthorization authorization(&connection);
  connection.authorization = &authorization;
  const TAttributeRecordArray responsibleOnly = {{"{73b8dd4c-a13e-4C76-b346-1a71c22078cd}", ""}};
  for (const char* table : {"ROOMS", "SAFE"}) {
    authorization.AddRightToCache(new TTableRight(table, responsibleOnly, true, kRightKindChange));
    authorization.AddRightToCache(new TTableRight(table, responsibleOnly, true, kRightKindView));
  }
  authorization.AddRightToCache(new TTableRight("ROOMS", {}, false, kRightKindDelete));
  UserPrivateCode = 10;
  TDataSet* rooms = Open("ROOMS");  // on record 1, whose responsible person is 10
  std::string message;
  EXPECT_TRUE(CheckRowCommandAccess(rooms, ROW_MODIFY, message, true)) << "the user's own record";
  EXPECT_TRUE(CheckRowCommandAccess(rooms, ROW_VIEW, message, true)) << "viewing is not restricted";
  EXPECT_FALSE(CheckRowCommandAccess(rooms, ROW_DELETE, message, true));
  EXPECT_EQ(message, "У вас недостаточно прав для выполнения данной операции.");
  EXPECT_FALSE(CheckRowCommandAccess(rooms, ROW_INSERT, message, true)) << "no right cached";
  rooms->Next();
  EXPECT_FALSE(CheckRowCommandAccess(rooms, ROW_MODIFY, message, true)) << "another's record";
  EXPECT_EQ(message, "У вас недостаточно прав для выполнения данной операции.");
  // SAFE has no field of a responsible person: the right stands.
  EXPECT_TRUE(CheckRowCommandAccess(Open("SAFE"), ROW_MODIFY, message, false));
  authorization.AddRightToCache(new TTableRight("FIXED", {}, false, kRightKindView));
  EXPECT_FALSE(CheckRowCommandAccess(Open("FIXED"), ROW_VIEW, message, true));
  EXPECT_EQ(message, "У вас недостаточно прав для просмотра записи.");
  UserPrivateCode = 0;
}

// The administrator's switch takes the protection level away on the rights
// model's tables only, and only for level 0.
TEST(RowCommandAccess, TheAdministratorsRightsTablesSkipTheProtectionLevel) {
  InstallStandardRowCommandCheckers(true);
  InstallNoAuthTablesPortectionLevelForAdmin(true);
  const int32_t savedLevel = UserAccessLevel;
  const std::vector<std::string> all{"TRowCommandDBSchemaAccessChecker",
                                     "TRowCommandProtectLevelAccessChecker",
                                     "TRowCommandUserRightAccessChecker"};
  const std::vector<std::string> unprotected{"TRowCommandDBSchemaAccessChecker",
                                             "TRowCommandUserRightAccessChecker"};
  const struct {
    const char* table;
    int32_t level;
    const std::vector<std::string>& checkers;
  } cases[] = {
      {"RTROLES", 0, unprotected},
      {"RTSUBROL", 0, unprotected},
      {"RTOBJSBJ", 0, unprotected},
      {"RTROLES", 3, all},
      {"USERS", 0, all},
  };
  for (const auto& c : cases) {
    UserAccessLevel = c.level;
    TTableArrayDataSet rows;
    rows.table = c.table;
    TEvent_CollectRowCommandCheckers data;
    data.DataSet = &rows;
    SendEvent(GetAppEventList(), kEvCollectRowCommandCheckers, &data);
    std::vector<std::string> names;
    for (const auto& checker : data.Checkers) names.push_back(checker->ClassName());
    EXPECT_EQ(names, c.checkers) << c.table << " " << c.level;
  }
  UserAccessLevel = savedLevel;
  InstallNoAuthTablesPortectionLevelForAdmin(false);
  InstallStandardRowCommandCheckers(false);
}

}  // namespace
