// Requests whose limit sets join tables, stored as their factories and
// recovered over real engine tables: the joins (their items, paths, titles
// and requests), the fields numbered across them and the nodes' weights
// come back as they were stored.
#include <gtest/gtest.h>

#include <string>

#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "descriptions/components/factory.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/db_table_dataset.h"
#include "tests/uiframework/requests/join_fixture.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/req_factories.h"

namespace {

using dbtest::bBlock;
using dbtest::gAge;
using dbtest::gName;
using dbtest::gRoom;
using dbtest::rBlock;
using dbtest::rFloor;
using dbtest::rRoom;

class StoredJoins : public ::testing::Test {
 protected:
  void SetUp() override { RegisterRequestFactoryClasses(); }

  // The component stream of a request's factory tree.
  static std::string Stream(TObject* request) {
    Owned<TComponent> tree(factory::CreateFactoryByObject(request, nullptr, ""));
    TMemoryStream s;
    WriteComponentToStream(&s, tree.get());
    return std::string(s.Memory(), static_cast<size_t>(s.Size()));
  }
  // The request read back from its stream (strictly: any notice fails).
  Owned<tRootReq> Recovered(const std::string& stream) {
    TMemoryStream s;
    s.WriteBuffer(stream.data(), static_cast<int32_t>(stream.size()));
    s.SetPosition(0);
    Owned<TComponent> back(ReadComponentFromStream(&s, nullptr));
    return Owned<tRootReq>(RecoverRequest(As<TRequestFactory>(back.get()), &connection, true));
  }

  dbtest::RequestDb db;
  TDBSelectConnection connection{db.e.db};
};

// Guests under 60 (weight 5) who are the oldest of their rooms' floors
// (weight 9, over a value set that joins ROOMS); the root (weight 7) joins
// ROOMS on the second floor and their BLOCKS, and has a parameter.
TEST_F(StoredJoins, ARecoveredRequestStoresAsTheStoredOneJoinsAndWeightsIncluded) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  root->SetWeight(7);
  auto* params = new tMemRecord(0, "Параметры", "PARAMS");
  params->AddField(indInteger, 0, "П1", "Возраст", "");
  params->AllocateRecord();
  root->SetParamRec(params);
  auto* join = new tRSCollection(db.Guests(), root.get());
  tRSItem* rooms = jointest::Link(join, join->Item(0), db.Guests(), gRoom, db.Rooms(), rRoom);
  rooms->SetTitle("Комната");
  tRootReq* secondFloor = NewRootReq(db.Rooms(), rqAnd);
  NewRequest(secondFloor, slEqual, nullptr, rFloor, dbtest::Int(2), nullptr);
  rooms->SetReq(secondFloor);
  jointest::Link(join, rooms, db.Rooms(), rBlock, db.Blocks(), bBlock)->SetTitle("Корпус");
  root->SetRSList(join);
  SetParamsToRSList(join);

  NewRequest(root.get(), slLess, nullptr, gAge, dbtest::Int(60), nullptr)->SetWeight(5);
  auto* oldest =
      new tLimitReq(0, slEntryInList, -1, nullptr, nullptr, new tReqLimit(0, false, opAnd));
  oldest->SetWeight(9);
  oldest->ReqLimit()->SetWeight(2);
  auto* byRoom = new tRSCollection(db.Guests(), oldest->ReqLimit());
  jointest::Link(byRoom, byRoom->Item(0), db.Guests(), gRoom, db.Rooms(), rRoom)->SetTitle("Н");
  oldest->ReqLimit()->SetRSList(byRoom);
  const auto floor = static_cast<int16_t>(JListFieldNo(byRoom, 2, rFloor));
  const auto block = static_cast<int16_t>(JListFieldNo(byRoom, 2, rBlock));
  PFieldList fields = NewFieldList(nullptr, 2);
  fields->Fields = {gRoom, block};
  oldest->SetFieldList(fields);
  oldest->SetGroupField(floor);
  oldest->SetGroupFunc(fMaximum);
  root->InsertBefore(oldest, nullptr);
  root->SetUp();
  ASSERT_FALSE(root->Invalid());

  const std::string stored = Stream(root.get());
  for (const char* part :
       {"wWeigth", "RsItem", "RSItems", "ReqFactory", "Корпус", "FuncFieldRsItem"})
    EXPECT_NE(stored.find(part), std::string::npos) << part;
  Owned<tRootReq> back = Recovered(stored);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Stream(back.get()), stored);
  EXPECT_EQ(Stream(Owned<TObject>(CopyReq(back.get())).get()), stored) << "a copy keeps it all";

  EXPECT_EQ(back->Weight(), 7);
  ASSERT_EQ(back->Items().size(), 2u);
  EXPECT_EQ(back->Items()[0]->Weight(), 5);
  auto* group = dynamic_cast<tLimitReq*>(back->Items()[1]);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Weight(), 9);
  EXPECT_EQ(group->ReqLimit()->Weight(), 2);
  EXPECT_EQ(group->GroupField(), floor);
  EXPECT_EQ(group->FieldList()->Fields, (std::vector<int16_t>{gRoom, block}));
  auto* joined = dynamic_cast<tRSCollection*>(back->RSList());
  ASSERT_NE(joined, nullptr);
  ASSERT_EQ(joined->Count(), 3);
  EXPECT_EQ(joined->Item(1)->Title(), "Комната");
  EXPECT_EQ(joined->Item(2)->Parent(), joined->Item(1));
  EXPECT_EQ(joined->Item(2)->GetTableDescr(), db.Blocks());
  ASSERT_NE(joined->Item(1)->Request(), nullptr);
  EXPECT_EQ(joined->RootReq(), back.get());
}

// A stored parameter record is rebuilt after the request's own table: a
// parameter named as a field of it takes the field's current form, its
// value converted; one the table no longer has, and one named as a field
// of another table only, keep theirs; fields of the table that the record
// lacks are not added.
TEST_F(StoredJoins, ARecoveredParameterRecordTakesTheFormOfItsTablesFields) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  auto* params = new tMemRecord(0, "Параметры", "PARAMS");
  params->AddField(indLongInt, 0, "ВОЗР", "Возраст", "");
  params->AddField(indASCII, 8, "NAME", "Имя", "");
  params->AddField(indLongInt, 0, "П2", "", "");
  params->AddField(indLongInt, 0, "ЭТАЖ", "", "");
  params->AllocateRecord();
  params->SetAsIntegerByNumber(1, 30);
  params->SetAsStringByNumber(2, "Smith");
  params->SetAsIntegerByNumber(3, 70000);
  params->SetAsIntegerByNumber(4, 40000);
  root->SetParamRec(params);
  NewRequest(root.get(), slEqual, nullptr, gName, NewPLimit(0, "NAME"), nullptr);
  root->SetUp();
  Owned<tRootReq> back = Recovered(Stream(root.get()));
  ASSERT_NE(back, nullptr);
  tIARecord* record = back->ParamRec();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->FieldNum(), 4);
  struct Expected {
    const char* name;
    DataType type;
    uint16_t length;
  };
  const Expected expected[] = {
      {"ВОЗР", indInteger, 2},  // the table's integer
      {"NAME", indASCII, 21},   // 20 characters and the NUL
      {"П2", indLongInt, 4},    // the table has no such field
      {"ЭТАЖ", indLongInt, 4},  // a field of ROOMS only
  };
  for (int16_t n = 1; n <= 4; ++n) {
    const Expected& e = expected[n - 1];
    EXPECT_EQ(record->FieldFromName(e.name), n) << e.name;
    EXPECT_EQ(record->FieldType(n), e.type) << e.name;
    EXPECT_EQ(record->FieldLen(n), e.length) << e.name;
  }
  EXPECT_EQ(record->GetAsIntegerByNumber(1), 30);
  EXPECT_EQ(record->GetAsStringByNumber(2), "Smith");
  EXPECT_EQ(record->GetAsIntegerByNumber(3), 70000);
  EXPECT_EQ(record->GetAsIntegerByNumber(4), 40000);
  EXPECT_EQ(record->FullFieldName(2), "Имя") << "the stored title stays";
  auto* name = dynamic_cast<tLimitReq*>(back->Items().at(0));
  ASSERT_NE(name, nullptr);
  auto* limit = dynamic_cast<tParamLimit*>(name->LoLimit());
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->GetValueAddr(), record->GetFieldAddr(2)) << "the condition reads the new field";
}

}  // namespace
