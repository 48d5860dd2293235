// Presets of new records from the requests of a dataset, and the field
// values that a request fixes, over an engine table.
#include "uiframework/input/request_presets.h"

#include <gtest/gtest.h>

#include <string>

#include "dblayer/requests/requests.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/default_fields.h"

namespace {

// ROOMS: ID (long, main, unique), NAME (text 20), FLOOR (long).
TSchemaDef* RoomSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  tpSchemaField* name = dbtest::AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 20);
  tpSchemaField* floor = dbtest::AddSchemaField(d, new tpSchemaField(d), "FLOOR", "", indLongInt, 11);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "", kSubKindEngine);
  dbtest::Use(rooms, id, kSfMain | kSfUnique);
  dbtest::Use(rooms, name, kSfData);
  dbtest::Use(rooms, floor, kSfData);
  rooms->PutModeOpen(7);
  return d;
}

// "NAME=value" for each fixed value.
std::vector<std::string> Texts(const TFieldsValues& values) {
  std::vector<std::string> out;
  for (const TFieldsValue& v : values) out.push_back(v.FieldName + "=" + VarToStr(v.Value));
  return out;
}

class RequestPresets : public ::testing::Test {
 protected:
  TFieldsValues Fixed(const std::string& limits) {
    Owned<tRootReq> root(CreateRequest(&connection, "ROOMS", limits));
    TFieldsValues values;
    GetDefaultFieldsFromReq(root.get(), values);
    return values;
  }

  dbtest::EngineDb db{&RoomSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(RequestPresets, ARequestFixesTheValuesItsAndGroupTestsForEquality) {
  const std::string floor = GetSelectStr("FLOOR", slEqual, 3);
  struct Case {
    std::string limits;
    std::vector<std::string> fixed;
  } cases[] = {
      {floor + GetSelectStr("NAME", slEqual, "Люкс") + GetSelectStr("ID", slGreat, 5),
       {"FLOOR=3", "NAME=Люкс"}},
      // Nested groups fix nothing of the outer one.
      {GetListSelects(opAnd, false, floor), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(Fixed(c.limits)), c.fixed) << c.limits;

  // An OR group and a negated AND group fix nothing.
  for (const std::string& group : {GetListSelects(opOr, false, floor), GetListSelects(opAnd, true, floor)}) {
    Owned<tRootReq> root(CreateRequest(&connection, "ROOMS", group));
    ASSERT_EQ(root->Items().size(), 1u);
    TFieldsValues values;
    GetDefaultFieldsFromReq(root->Items()[0], values);
    EXPECT_TRUE(values.empty()) << group;
  }
}

TEST_F(RequestPresets, NewRecordsOfTheDataSetGetTheValuesOfItsRequests) {
  Owned<TDataSet> ds(CreateTable(&connection, "ROOMS"));
  AddReqStr(ds.get(), GetSelectStr("FLOOR", slEqual, 3) + GetSelectStr("ID", slEqual, 7));
  AddReqStr(ds.get(), "3P44DUTPM-SEARCH", GetSelectStr("NAME", slEqual, "Люкс"));
  EXPECT_EQ(GetDataSetRequestPresets(ds.get()), nullptr);
  auto* presets = new TDataSetRequestPresets(ds.get());
  EXPECT_EQ(GetDataSetRequestPresets(ds.get()), presets);

  // The key is no preset; the temporary search gives none.
  TFieldPresets all = GetRecordController(ds.get())->GetAllPresets();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].FieldName, "FLOOR");
  EXPECT_EQ(all[0].Kind, fpkConstrained);
  ds->Open();
  ds->Insert();
  EXPECT_EQ(ds->FieldByName("FLOOR")->AsInteger(), 3);
  EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
  ds->Cancel();

  FreeObject(presets);
  EXPECT_EQ(GetDataSetRequestPresets(ds.get()), nullptr);
  EXPECT_TRUE(GetRecordController(ds.get())->GetAllPresets().empty());
  // Presets left on a dataset go with it.
  new TDataSetRequestPresets(ds.get());
}

}  // namespace
