// The guards of the rights tables on the demo database, wired the way the
// framework wires them: through the record controller of each dataset.
#include "uiframework/shell/rights_guards.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "dbui/auth/role_priorities.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/cards/form_rec_notify.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/forms/shell/authorization_handlers.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/authorization.h"

namespace {

using Values = std::initializer_list<std::pair<const char*, int>>;
// What ErrorText says when nothing was raised.
const std::string kPosted = "<no error>";

// Each test gets its own temporary directory, database and connection, with the authorization
// handlers installed only while it runs. Guards act on datasets opened through Guarded; Store,
// Role and User write without a record controller, so tests can set up data that a guard would
// refuse.
class RightsGuards : public ::testing::Test {
 protected:
  void SetUp() override { InstallAuthorizationHandlers(true); }
  void TearDown() override { InstallAuthorizationHandlers(false); }
  TMeridDB_Connection* Connection() { return db_.Connection(); }

  // A dataset of the table with its record controller, so with its guards;
  // the detail tables are opened as the rights cards open them.
  Owned<TMeridDB_Table> Guarded(const char* table) {
    Owned<TMeridDB_Table> rows(Connection()->OpenDataSet(table, true));
    rows->AddAttr(kRightsDetailAttr);
    GetRecordController(rows.get());
    return rows;
  }
  // Stored without any guard.
  void Store(const char* table, Values values) {
    // No record controller is requested for this dataset, which is what keeps the guards out. Each
    // call opens its own dataset, so a dataset that is already open elsewhere in a test is a
    // separate one.
    Owned<TMeridDB_Table> rows(Connection()->OpenDataSet(table, true));
    Fill(rows.get(), values);
  }
  // Appends (unless a record is being inserted already) and posts.
  static void Fill(TDataSet* rows, Values values) {
    // The pairs carry only integers. A caller with a text field appends first, sets the text and
    // then calls Fill, which goes on with that same record instead of starting another one.
    if (rows->State() != dsInsert) rows->Append();
    for (auto [field, value] : values) rows->FieldByName(field)->SetAsInteger(value);
    rows->Post();
  }
  // The refusal of posting the values through a guarded dataset (kPosted
  // when it was posted).
  std::string Refusal(const char* table, Values values) {
    Owned<TMeridDB_Table> rows = Guarded(table);
    // The dataset is opened anew for each call, so a record that was refused goes away with it and
    // cannot leak into the next case. A record that was accepted stays in the table, and later
    // calls see it.
    return ErrorText<EError>([&] { Fill(rows.get(), values); });
  }
  void User(int code, int level, int role) {
    Owned<TMeridDB_Table> users(Connection()->OpenDataSet("USERS", true));
    users->Append();
    // The login is text, so it is set before Fill adds the numbers and posts.
    users->FieldByName("Логин")->SetAsString("USER" + std::to_string(code));
    Fill(users.get(), {{"ЛичныйКод", code}, {"Уровень", level}, {"Код роли", role}});
  }
  void Role(int code, int use, int developer) {
    Store("RTROLES", {{"Код роли", code}, {"ВидПримен", use}, {"РазрабРоли", developer}});
  }

  // Must stay above db_: members are built in the order of declaration, and db_ needs the
  // directory. They are destroyed in reverse, so the connection goes before the directory does.
  TempDir dir_;
  EngineConnection db_{DemoRoot(dir_), [](TSchemaDef*) {}, "ST1"};
};

TEST_F(RightsGuards, ASubRoleIsCheckedBeforeEveryPostAndACycleEndsTheWalk) {
  Role(1, kOrdinaryRole, kDeveloper);
  Role(2, kOrdinaryRole, kDeveloper);
  Role(3, kServiceRole, kDeveloper);
  Role(4, kOrdinaryRole, kDeveloper);
  // Role 2 now holds role 4. That makes the case {4, 2} below a cycle: the walk down from 2 meets
  // 4, the role being edited.
  Store("RTSUBROL", {{"Роль", 2}, {"Подроль", 4}});
  const struct {
    int role, sub;
    std::string refusal;
  } cases[] = {
      {1, 1, "Роль не может быть подролью самой себя."},
      {1, 3, "Служебная роль не может быть подролью другой роли."},
      {4, 2,
       "Эта роль не может быть подролью редактируемой, т. к. редактируемая является её "
       "подролью."},
      {1, 2, kPosted},
      {3, 1, kPosted},
  };
  // The order of the cases matters, since accepted records stay. After the loop the table holds
  // 2-4, 1-2 and 3-1; the last one shows that a service role may hold other roles although it may
  // not be held.
  for (const auto& c : cases)
    EXPECT_EQ(Refusal("RTSUBROL", {{"Роль", c.role}, {"Подроль", c.sub}}), c.refusal)
        << c.role << " " << c.sub;
  // 1 now holds 2 and 4: 4 may not take 1 either, also by an edit.
  Owned<TMeridDB_Table> rows = Guarded("RTSUBROL");
  rows->First();
  rows->Edit();
  // Until Post these values live only in the edited record, while the stored ones still give 1 to
  // 2 to 4. Putting 1 under 4 would close that chain.
  rows->FieldByName("Роль")->SetAsInteger(4);
  rows->FieldByName("Подроль")->SetAsInteger(1);
  EXPECT_THROW(rows->Post(), EError);
  // Drops the refused edit, so the stored links stay as they were; the check of role 1 below
  // counts on finding 2 and 4.
  rows->Cancel();

  // A cycle stored before the guards existed.
  Store("RTSUBROL", {{"Роль", 5}, {"Подроль", 6}});
  Store("RTSUBROL", {{"Роль", 6}, {"Подроль", 5}});
  // The starting role is in its own result only when a cycle leads back to it: 5 to 6 to 5 gives
  // {5, 6}, while 1 to 2 to 4 gives {2, 4} without 1.
  EXPECT_EQ(CollectSubRoles(Connection(), 5), (std::set<int32_t>{5, 6}));
  EXPECT_EQ(CollectSubRoles(Connection(), 1), (std::set<int32_t>{2, 4}));
  // The guard walks the cycle 5, 6 and has to stop there. Role 7 is not met on the way, so the
  // record is posted.
  EXPECT_EQ(Refusal("RTSUBROL", {{"Роль", 7}, {"Подроль", 5}}), kPosted);
  // The rights of a login through such a cycle are loaded all the same:
  // 7 holds the cycle and the elementary role 8.
  Store("RTSUBROL", {{"Роль", 7}, {"Подроль", 8}});
  // Right 1 belongs to role 8 and points to right object 9, which the next record ties to object
  // 100 and subject 300.
  Store("RTELRIGT", {{"КодЭлПрава", 1}, {"Код роли", 8}, {"КодОбъПрав", 9}, {"КодВидПрав", 1}});
  Store("RTRTOBJ", {{"КодОбъПрав", 9}, {"ОбъектДств", 100}, {"СубъекДств", 300}});
  tASubd* database = Connection()->DBMS();
  // Only roles without sub-roles come out. From 7 the walk reaches 5 and 6, which hold each other,
  // and 8, which holds nothing, so just 8 remains. Starting from 5 there is no such end, hence the
  // empty result.
  EXPECT_EQ(ExpandRoles(database, {7}), std::vector<int32_t>{8});
  EXPECT_TRUE(ExpandRoles(database, {5}).empty());
  const std::vector<TEffectiveRight> rights =
      EffectiveElemRights(database, ExpandRoles(database, {7}));
  // An assertion that ends the test, because the next line reads the first element.
  ASSERT_EQ(rights.size(), 1u);
  EXPECT_EQ(rights[0].ElemRight, 1);
}

TEST_F(RightsGuards, ServiceRolesAreUniquePerDeveloperAndTheRegionalOneGrantsNothing) {
  Role(10, kServiceRole, kDeveloper);
  Role(11, kServiceRole, kRegionalAdministrator);
  // Stored without guards on purpose: role 10 is a service role, and the guard of this table
  // refuses such a role as a sub-role.
  Store("RTSUBROL", {{"Роль", 11}, {"Подроль", 10}});
  Role(12, kServiceRole, kLocalAdministrator);
  const struct {
    int code, use, developer;
    std::string refusal;
  } cases[] = {
      {20, kServiceRole, kDeveloper, "В БД уже существует служебная роль разработчика."},
      {21, kServiceRole, kRegionalAdministrator,
       "В БД уже существует служебная роль регионального администратора."},
      {22, kOrdinaryRole, kDeveloper, kPosted},
      {23, kOrdinaryRole, kDeveloper, kPosted},
      {24, kServiceRole, kLocalAdministrator, kPosted},  // local administrators may have several
  };
  // Roles 10, 11 and 12 are already stored, one service role for each developer. So 20 and 21
  // collide with 10 and 11, 24 is accepted beside 12, and the ordinary roles 22 and 23 may repeat
  // a developer.
  for (const auto& c : cases)
    EXPECT_EQ(Refusal("RTROLES",
                      {{"Код роли", c.code}, {"ВидПримен", c.use}, {"РазрабРоли", c.developer}}),
              c.refusal)
        << c.code;

  // Re-posting the regional service role itself: its sub-roles refuse it.
  Owned<TMeridDB_Table> roles = Guarded("RTROLES");
  for (roles->First(); roles->FieldByName("Код роли")->AsInteger() != 11;) roles->Next();
  roles->Edit();
  // No field was changed, yet the guard still runs on Post. The sub-role 10 stored above is what
  // it objects to.
  EXPECT_EQ(ErrorText<EError>([&] { roles->Post(); }),
            "Cлужебная роль регионального администратора не должна состоять из подролей.");
  roles->Cancel();
}

TEST_F(RightsGuards, ARoleHoldsOneRightOnARightObject) {
  // The guard looks at the pair of role and right object, here 1 and 7. The same pair with the
  // same kind of right is a duplicate, with another kind a contradiction, and role 2 may hold any
  // kind on object 7.
  Store("RTELRIGT", {{"КодЭлПрава", 1}, {"Код роли", 1}, {"КодОбъПрав", 7}, {"КодВидПрав", 1}});
  EXPECT_EQ(Refusal("RTELRIGT",
                    {{"КодЭлПрава", 2}, {"Код роли", 1}, {"КодОбъПрав", 7}, {"КодВидПрав", 1}}),
            "В данной роли уже существует такое же элементарное право.");
  EXPECT_EQ(Refusal("RTELRIGT",
                    {{"КодЭлПрава", 3}, {"Код роли", 1}, {"КодОбъПрав", 7}, {"КодВидПрав", 2}}),
            "В данной роли уже существует противоречащее элементарное право.");
  EXPECT_EQ(Refusal("RTELRIGT",
                    {{"КодЭлПрава", 4}, {"Код роли", 2}, {"КодОбъПрав", 7}, {"КодВидПрав", 2}}),
            kPosted);
  // The regional administrator's service role only forbids.
  Role(3, kServiceRole, kRegionalAdministrator);
  EXPECT_EQ(Refusal("RTELRIGT",
                    {{"КодЭлПрава", 5}, {"Код роли", 3}, {"КодОбъПрав", 7}, {"КодВидПрав", 1}}),
            "В служебной роли регионального администратора не должно быть разрешительных прав.");
  // Accepted although kind 1 was just tried for the same role and object: the refused record was
  // not stored, so there is nothing to contradict.
  EXPECT_EQ(Refusal("RTELRIGT",
                    {{"КодЭлПрава", 6}, {"Код роли", 3}, {"КодОбъПрав", 7}, {"КодВидПрав", 2}}),
            kPosted);
}

TEST_F(RightsGuards, NewRolesAreOrdinaryAndCarryTheDeveloperMark) {
  for (const char* table : {"RTROLES", "RTOBJ"}) {
    Owned<TMeridDB_Table> rows = Guarded(table);
    rows->Append();
    // The values are read straight after Append, before anything is assigned, so they can only be
    // defaults given to the new record.
    EXPECT_EQ(rows->FieldByName("РазрабРоли")->AsInteger(), GetRolesDeveloper()) << table;
    // Compared as std::string, since comparing two char pointers would compare addresses and not
    // text.
    if (std::string(table) == "RTROLES") {
      EXPECT_EQ(rows->FieldByName("ВидПримен")->AsInteger(), kOrdinaryRole);
    }
    rows->Cancel();
  }
}

TEST_F(RightsGuards, TheLastAdministratorWithoutRoleStays) {
  // User 1 has level 0 and no role, which is what counts as an administrator without a role here.
  // User 2 fails on both, so user 1 is the only one.
  User(1, 0, 0);
  User(2, 3, 5);
  Owned<TMeridDB_Table> users = Guarded("USERS");
  users->First();
  ASSERT_EQ(users->FieldByName("ЛичныйКод")->AsInteger(), 1);
  users->Edit();
  users->FieldByName("Код роли")->SetAsInteger(5);
  EXPECT_EQ(ErrorText<EError>([&] { users->Post(); }),
            "В БД должен быть хотя бы один администратор без роли.");
  // Leaves the edit first, so that the refusal of Delete below is about the record as it is
  // stored.
  users->Cancel();
  EXPECT_EQ(ErrorText<EError>([&] { users->Delete(); }),
            "В БД должен быть хотя бы один администратор без роли.");
  EXPECT_EQ(users->RecordCount(), 2);

  // With a second one, either may go.
  User(3, 0, 0);
  // User 3 was written through another dataset, so this one is read again before it is used.
  users->Refresh();
  users->First();
  users->Edit();
  // User 1 goes from level 0 to 2 and stops being an administrator, which is allowed now because
  // user 3 remains.
  users->FieldByName("Уровень")->SetAsInteger(2);
  EXPECT_NO_THROW(users->Post());
}

TEST_F(RightsGuards, ObjectsThatARightUsesMayNotChange) {
  // The action objects belong to the current developer of roles, who alone
  // may change a record that names its developer.
  Store("RTOBJ", {{"ОбъектДств", 100}, {"ВидОбДств", 1}, {"РазрабРоли", GetRolesDeveloper()}});
  Store("RTOBJ", {{"ОбъектДств", 101}, {"ВидОбДств", 1}, {"РазрабРоли", GetRolesDeveloper()}});
  Store("RTSUBJ", {{"СубъекДств", 300}, {"ВидОбДств", 1}});
  Store("RTSUBJ", {{"СубъекДств", 301}, {"ВидОбДств", 1}});
  // Two parallel chains are built: right object 200 joins 100 and 300, right object 201 joins 101
  // and 301. Only 200 is named by an elementary right. Being named by a right object alone does
  // not lock a record, so 101 and 301 stay changeable.
  Store("RTRTOBJ", {{"КодОбъПрав", 200}, {"ОбъектДств", 100}, {"СубъекДств", 300}});
  Store("RTRTOBJ", {{"КодОбъПрав", 201}, {"ОбъектДств", 101}, {"СубъекДств", 301}});
  Store("RTELRIGT", {{"КодЭлПрава", 1}, {"Код роли", 1}, {"КодОбъПрав", 200}, {"КодВидПрав", 1}});
  const struct {
    const char* table;
    int position;  // 0-based
    bool changeable;
  } cases[] = {{"RTOBJ", 0, false},  {"RTOBJ", 1, true},   {"RTRTOBJ", 0, false},
               {"RTRTOBJ", 1, true}, {"RTSUBJ", 0, false}, {"RTSUBJ", 1, true},
               {"USERS", 0, true}};
  for (const auto& c : cases) {
    Owned<TMeridDB_Table> rows(Connection()->OpenDataSet(c.table, true));
    rows->First();
    for (int i = 0; i < c.position; ++i) rows->Next();
    // USERS is not one of the rights tables, and its record is reported as changeable.
    EXPECT_EQ(IsRightsRecordChangeable(Connection(), rows.get()), c.changeable)
        << c.table << " " << c.position;
  }
  // Shown in a card, the record in use is read-only, the other not.
  Owned<TMeridDB_Table> objects = Guarded("RTOBJ");
  TDataSetRecordController* controller = GetRecordController(objects.get());
  for (bool inUse : {true, false}) {
    // Cleared on each pass, so the flag read below comes from the event just sent and not from the
    // previous record. The first pass stands on object 100, the second on 101.
    controller->SetRecordReadOnly(false);
    TEvent_RecordInForm shown{nullptr, controller};
    SendEvent(GetAppEventList(), kEvRecordInForm, &shown);
    EXPECT_EQ(controller->RecordReadOnly(), inUse);
    objects->Next();
  }
}

// Stands in for the descriptions of action objects, subjects and one
// attribute, which other parts of the program give.
void DescribeObjectsAndSubjects(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetObjectDescription*>(event.Data);
  const std::string key = std::to_string(data->KeyValue.ToInteger());
  if (data->TableName == "RTOBJ") data->Description = "Объект " + key;
  if (data->TableName == "RTSUBJ") data->Description = "субъект " + key;
  // Only attribute 1 is answered. For attribute 2 the description is left untouched, which makes
  // the caller fall back on the inner identifier.
  if (data->TableName == "RTATTR" && key == "1") data->Description = "Этаж";
}

TEST_F(RightsGuards, ARightObjectIsNamedByItsObjectSubjectAndAttributeValues) {
  // Kept in a variable because the same handler value is needed again to remove it at the end.
  const TComEventHandler others = ProcToEventHandler(&DescribeObjectsAndSubjects);
  InstallAppEventHandler(kEvGetObjectDescription, others);
  Store("RTRTOBJ", {{"КодОбъПрав", 1}, {"ОбъектДств", 7}, {"СубъекДств", 2}});
  Store("RTRTOBJ", {{"КодОбъПрав", 2}, {"ОбъектДств", 8}, {"СубъекДств", 3}});
  // The first attribute is described by the service, the second, whose
  // name is empty, by its inner identifier.
  for (auto [key, name] : {std::pair{1, "FLOOR"}, {2, "ALLROOMS"}}) {
    Owned<TMeridDB_Table> attributes(Connection()->OpenDataSet("RTATTR", true));
    attributes->Append();
    attributes->FieldByName("ВнутрИдент")->SetAsString(name);
    Fill(attributes.get(), {{"АтрибСуб", key}});
  }
  // Both values belong to right object 1. Right object 2 has none, so its description ends without
  // parentheses.
  for (auto [key, attribute, value] : {std::tuple{1, 1, "2"}, {2, 2, ""}}) {
    Owned<TMeridDB_Table> values(Connection()->OpenDataSet("RTRTOBAT", true));
    values->Append();
    values->FieldByName("Знач.Атриб")->SetAsString(value);
    Fill(values.get(), {{"id_RTRTOBA", key}, {"КодОбъПрав", 1}, {"АтрибСуб", attribute}});
  }
  const struct {
    int key;
    bool found;
    const char* description;
  } cases[] = {
      {1, true, "Объект 7 - субъект 2 (Этаж=2, ALLROOMS)"},
      {2, true, "Объект 8 - субъект 3"},
      {3, false, ""},
  };
  for (const auto& c : cases) {
    std::string description;
    // Key 3 has no record in the table: the call returns false and the description stays empty.
    EXPECT_EQ(TryGetObjectDescription(Connection(), "RTRTOBJ", "КодОбъПрав", description,
                                      Variant(c.key)),
              c.found)
        << c.key;
    EXPECT_EQ(description, c.description) << c.key;
  }
  // The handler was installed for the whole application, so it would outlive this test. The checks
  // above do not end the test when they fail, so this line is still reached.
  RemoveAppEventHandler(kEvGetObjectDescription, others);
}

}  // namespace
