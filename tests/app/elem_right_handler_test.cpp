// A permitting right on a desk-menu item brings the item's parents along:
// the rights guard of "RTELRIGT" on the demo database, with the rights
// tables' keys assigned by the data layer as the program has them.
#include "uiframework/shell/elem_right_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/field_copy.h"
#include "uiframework/forms/shell/authorization_handlers.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/rights_guards.h"

namespace {

class ElemRightHandler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetupKeyWithIdHandlers(true); }
  static void TearDownTestSuite() { SetupKeyWithIdHandlers(false); }
  void SetUp() override {
    InstallAuthorizationHandlers(true);
    Add("RTSUBJ", {{"ВидОбДств", 3}}, [](TDataSet* row) {
      row->FieldByName("СубъекДств")->SetAsInteger(300);
      row->FieldByName("ВнутрИдент")->SetAsString(kOpenDeskMenuItemSubject);
    });
    for (const char* code : {"001", "001.002", "001.002.003", "001.002.004", "002"}) MenuItem(code);
    for (int role : {1, 2}) Add("RTROLES", {{"Код роли", role}, {"ВидПримен", kOrdinaryRole}});
  }
  void TearDown() override { InstallAuthorizationHandlers(false); }
  TMeridDB_Connection* Connection() { return db_.Connection(); }

  using Values = std::vector<std::pair<const char*, int>>;
  // Appends a row without any guard; Key's value as the table gave it.
  template <class Fill = void (*)(TDataSet*)>
  int Add(
      const char* table, Values values, Fill fill = [](TDataSet*) {}, const char* key = nullptr) {
    Owned<TMeridDB_Table> rows(Connection()->OpenDataSet(table, true));
    rows->Append();
    for (auto [field, value] : values) rows->FieldByName(field)->SetAsInteger(value);
    fill(rows.get());
    rows->Post();
    return key == nullptr ? 0 : rows->FieldByName(key)->AsInteger();
  }
  void MenuItem(const char* code) {
    Add("DESKMENU", {}, [code](TDataSet* row) {
      row->FieldByName("КодМеню")->SetAsString(code);
      row->FieldByName("ИмяЭлемент")->SetAsString(std::string("Пункт ") + code);
    });
  }
  // The right object of opening the item: an action object with its
  // desk-menu part, paired with the subject.
  int ItemRightObject(const char* code) {
    const int object = Add(
        "RTOBJ", {{"ВидОбДств", 3}}, [](TDataSet*) {}, "ОбъектДств");
    Add("RTOBJDSK", {{"ОбъектДств", object}},
        [code](TDataSet* row) { row->FieldByName("КодМеню")->SetAsString(code); });
    return Add(
        "RTRTOBJ", {{"ОбъектДств", object}, {"СубъекДств", 300}}, [](TDataSet*) {}, "КодОбъПрав");
  }
  // Posts a right of the role through a guarded dataset, as the role card
  // does.
  void Grant(int role, int rightObject, int kind) {
    Owned<TMeridDB_Table> rights(Connection()->OpenDataSet("RTELRIGT", true));
    rights->AddAttr(kRightsDetailAttr);
    GetRecordController(rights.get());
    rights->Append();
    rights->FieldByName("Код роли")->SetAsInteger(role);
    rights->FieldByName("КодОбъПрав")->SetAsInteger(rightObject);
    rights->FieldByName("КодВидПрав")->SetAsInteger(kind);
    rights->Post();
  }
  // The menu codes the role may open by a permitting right, in table order.
  std::vector<std::string> GrantedItems(int role) {
    std::vector<std::string> codes;
    Owned<TMeridDB_Table> rights(Connection()->OpenDataSet("RTELRIGT", true));
    for (rights->First(); !rights->Eof(); rights->Next()) {
      if (rights->FieldByName("Код роли")->AsInteger() != role ||
          rights->FieldByName("КодВидПрав")->AsInteger() != kPermittingRight)
        continue;
      codes.push_back(ItemOf(rights->FieldByName("КодОбъПрав")->AsInteger()));
    }
    return codes;
  }
  std::string ItemOf(int rightObject) {
    Owned<TMeridDB_Table> pairs(Connection()->OpenDataSet("RTRTOBJ", true));
    int object = -1;
    for (pairs->First(); !pairs->Eof(); pairs->Next())
      if (pairs->FieldByName("КодОбъПрав")->AsInteger() == rightObject)
        object = pairs->FieldByName("ОбъектДств")->AsInteger();
    Owned<TMeridDB_Table> parts(Connection()->OpenDataSet("RTOBJDSK", true));
    for (parts->First(); !parts->Eof(); parts->Next())
      if (parts->FieldByName("ОбъектДств")->AsInteger() == object)
        return GetAsCode(parts.get(), "КодМеню").GetAsString();
    return "?";
  }
  int Count(const char* table) {
    Owned<TMeridDB_Table> rows(Connection()->OpenDataSet(table, true));
    return rows->RecordCount();
  }

  TempDir dir_;
  EngineConnection db_{DemoRoot(dir_), [](TSchemaDef*) {}, "ST1", kFeatureKeyWithId};
};

TEST_F(ElemRightHandler, APermittedItemBringsTheParentsTheRoleLacks) {
  const int deep = ItemRightObject("001.002.003");
  const int sibling = ItemRightObject("001.002.004");
  const int top = ItemRightObject("002");

  // The two parents are granted; their action and right objects are made.
  Grant(1, deep, kPermittingRight);
  EXPECT_EQ(GrantedItems(1), (std::vector<std::string>{"001.002.003.000.000.000.000.000",
                                                       "001.000.000.000.000.000.000.000",
                                                       "001.002.000.000.000.000.000.000"}));
  const int objects = Count("RTOBJ"), rightObjects = Count("RTRTOBJ");
  EXPECT_EQ(objects, 5);
  EXPECT_EQ(rightObjects, 5);

  // The parents held already: only the item itself, and nothing is made.
  Grant(1, sibling, kPermittingRight);
  EXPECT_EQ(GrantedItems(1).size(), 4u);
  EXPECT_EQ(Count("RTOBJ"), objects);
  EXPECT_EQ(Count("RTRTOBJ"), rightObjects);

  // A forbidding right and a first-level item bring nothing; another role
  // reuses the parents' right objects.
  Grant(2, sibling, 2);
  Grant(2, top, kPermittingRight);
  EXPECT_EQ(GrantedItems(2), (std::vector<std::string>{"002.000.000.000.000.000.000.000"}));
  Grant(2, deep, kPermittingRight);
  EXPECT_EQ(GrantedItems(2).size(), 4u);
  EXPECT_EQ(Count("RTRTOBJ"), rightObjects);
}

TEST_F(ElemRightHandler, AForbiddenParentStaysForbidden) {
  const int deep = ItemRightObject("001.002.003");
  const int parent = ItemRightObject("001.002");
  Grant(1, parent, 2);
  Grant(1, deep, kPermittingRight);
  // Only the first-level item was added; the forbidding right remains.
  EXPECT_EQ(GrantedItems(1), (std::vector<std::string>{"001.002.003.000.000.000.000.000",
                                                       "001.000.000.000.000.000.000.000"}));
  EXPECT_EQ(Count("RTELRIGT"), 3);
}

}  // namespace
