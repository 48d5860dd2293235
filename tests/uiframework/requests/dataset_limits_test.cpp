// Limits bound to a window over engine tables: the master's value taken on
// call, the set-up and its failures, the detail re-read when the master
// moves, the request sentence, and the stored form read back.
#include "uiframework/requests/dataset_limits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/bus/bus.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/table.h"
#include "descriptions/components/factory.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/db_const.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/error_text.h"
#include "tests/support/field_description_answer.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/detail_requery.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/requests/dataset_limit_factories.h"
#include "uiframework/requests/dataset_table.h"
#include "uiframework/requests/merid_requests.h"
#include "uiframework/requests/request_helpers.h"
#include "uiframework/requests/request_list.h"

namespace {

// ROOMS: ID (long, main), NAME (text 20). LINENS: LID (long, main), ROOM
// (on ROOMS.ID).
TSchemaDef* RoomSchema(const std::string& folder) {
  // The ID field description is created once and used by both tables. It is the main key of ROOMS
  // and, under the name ROOM, a key of LINENS.
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  tpSchemaField* lid = field("LID", indLongInt, 11);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "", kSubKindEngine);
  dbtest::Use(rooms, id, kSfMain | kSfUnique);
  dbtest::Use(rooms, name, kSfData | kSfCanInput);
  TSubSchema* linens = dbtest::AddTable(d, "LINENS", "", kSubKindEngine);
  dbtest::Use(linens, lid, kSfMain | kSfUnique);
  dbtest::Use(linens, id, kSfKey, "ROOM");
  rooms->PutModeOpen(7);
  linens->PutModeOpen(7);
  return d;
}

// Each room has exactly one linen: room 1 has linen 10 and room 2 has linen 11. A detail that
// follows its master therefore shows one record, and its LID tells which room was current. SetUp
// leaves rooms open and attached to source, while linens stays closed until a test opens it.
class DataSetLimits : public ::testing::Test {
 protected:
  // The handler is installed for the whole application, so it has to go here or it would still
  // answer in later tests of the same process.
  void TearDown() override {
    RemoveAppEventHandler(kEvExtractFieldSpec, ProcToEventHandler(&AnswerFieldSpec));
  }
  void SetUp() override {
    InstallAppEventHandler(kEvExtractFieldSpec, ProcToEventHandler(&AnswerFieldSpec));
    dbtest::EngineDb::Add(db.Table("ROOMS"), {{"ID", 1}}, {{"NAME", "Suite   "}});
    // This name has exactly 20 characters, the full width of NAME, so no blank is left to trim.
    // The name above ends in blanks. The text limit test needs both cases.
    dbtest::EngineDb::Add(db.Table("ROOMS"), {{"ID", 2}}, {{"NAME", "ABCDEFGHIJKLMNOPQRST"}});
    dbtest::EngineDb::Add(db.Table("LINENS"), {{"LID", 10}, {"ROOM", 1}});
    dbtest::EngineDb::Add(db.Table("LINENS"), {{"LID", 11}, {"ROOM", 2}});
    rooms.reset(OpenTable(&connection, "ROOMS"));
    source->SetDataSet(rooms.get());
  }
  TObject* Schema() { return GetIConnection(&connection)->GetDBSchemaSpecObject(); }

  // The declaration order matters: the connection is built from db, and linens from the
  // connection. Destruction runs backwards, so the datasets and the source go before the
  // connection they use.
  dbtest::EngineDb db{&RoomSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> rooms;
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  Owned<TDataSet> linens{CreateTable(&connection, "LINENS")};
};

// Asks the limit for its address on every call, so a limit taken on call gives the value of the
// master's record at that moment. Call it only when a four-byte value is expected, because the
// copy does not check the address.
int32_t IntValue(tLimit& limit) {
  int32_t v = 0;
  std::memcpy(&v, limit.GetValueAddr(), sizeof v);
  return v;
}

TEST_F(DataSetLimits, ValueLimitTakesTheMastersCurrentValue) {
  tDataSetValueLimit id(0, "ID", source.get(), linens.get());
  EXPECT_TRUE(id.HasFlag(lfOnCall));
  EXPECT_FALSE(id.HasFlag(lfVirtual));
  EXPECT_EQ(id.Style(), lmLink);
  tSetUpRec rec;
  ASSERT_TRUE(id.SetUp(rec));
  EXPECT_FALSE(id.HasFlag(lfError));
  EXPECT_EQ(id.GetDataType(), indLongInt);
  rooms->First();
  EXPECT_EQ(IntValue(id), 1);
  // There is no second SetUp after the move: the next GetValueAddr alone has to pick up room 2.
  rooms->Next();
  EXPECT_EQ(IntValue(id), 2);
  EXPECT_FALSE(id.HasFlag(lfAbsent));
  ASSERT_NE(id.Link(), nullptr);

  // Texts: trailing blanks go; a text that fills its field ends within
  // the buffer (the sanitizer build watches the byte after it).
  tDataSetValueLimit name(0, "NAME", source.get(), linens.get());
  ASSERT_TRUE(name.SetUp(rec));
  // The size is the 20 characters of the field plus one byte for the terminator.
  ASSERT_EQ(name.Size(), 21u);
  rooms->First();
  EXPECT_STREQ(static_cast<const char*>(name.GetValueAddr()), "Suite");
  rooms->Next();
  const char* full = static_cast<const char*>(name.GetValueAddr());
  // The length is given explicitly so that this check doesn't depend on the terminator, which the
  // next line tests on its own.
  EXPECT_EQ(std::string(full, 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(full[20], '\0');

  // Setting the same master again keeps the link; another one rebuilds it.
  TMasterDetailLink* link = id.Link();
  id.SetMasterDataSource(source.get());
  EXPECT_EQ(id.Link(), link);
  Owned<TDataSource> other = MakeOwned<TDataSource>();
  other->SetDataSet(rooms.get());
  id.SetMasterDataSource(other.get());
  EXPECT_NE(id.Link(), nullptr);
  EXPECT_NE(id.Link(), link);
}

// The value has to come from the record being inserted, before anything is posted. With no record
// the limit is marked absent, and reading it after the insert both returns 7 and clears that mark.
TEST_F(DataSetLimits, AMasterInsertingOnAnEmptyDataSetGivesItsNewValue) {
  Owned<TDataSet> empty(CreateTable(&connection, "ROOMS"));
  static_cast<TDBTableDataSet*>(empty.get())->OpenEmpty();
  Owned<TDataSource> emptySource = MakeOwned<TDataSource>();
  emptySource->SetDataSet(empty.get());
  tDataSetValueLimit id(0, "ID", emptySource.get(), linens.get());
  tSetUpRec rec;
  ASSERT_TRUE(id.SetUp(rec));
  // ReCalc is called directly because IntValue would copy from an address, and there is no value
  // to copy yet.
  id.ReCalc();
  EXPECT_TRUE(id.HasFlag(lfAbsent)) << "an empty master has no current value";
  empty->Insert();
  empty->FieldByName("ID")->SetAsInteger(7);
  EXPECT_EQ(IntValue(id), 7);
  EXPECT_FALSE(id.HasFlag(lfAbsent));
  // Drops the inserted record, so room 7 is not stored in ROOMS.
  empty->Cancel();
}

TEST_F(DataSetLimits, SetUpFailures) {
  // A closed master: no value yet, but the link that will refresh the
  // detail once the master opens.
  rooms->Close();
  tDataSetValueLimit closed(0, "ID", source.get(), linens.get());
  tSetUpRec rec;
  EXPECT_FALSE(closed.SetUp(rec));
  EXPECT_TRUE(closed.HasFlag(lfError));
  EXPECT_NE(closed.Link(), nullptr);
  // Opened again so that the next failure can only come from the missing field, not from a closed
  // master.
  rooms->Open();

  // A master field that is gone is reported to the request's root.
  Owned<tRootReq> root(CreateRootReq(Schema(), "LINENS", rqAnd, nullptr));
  std::string reported;
  // The lambda captures nothing. The address of the string is registered with the handler and
  // arrives as its first argument.
  InstallEventHandler(
      root.get(), kEvNotifyInvalid, ProcToEventHandler(&reported, [](void* out, TComEvent& event) {
        *static_cast<std::string*>(out) = static_cast<tEvent_NotifyInvalid*>(event.Data)->Text;
      }));
  tDataSetValueLimit gone(0, "FLOOR", source.get(), linens.get());
  // SetUp learns whom to notify from this record. The closed case above ran without a root.
  rec.Root = root.get();
  EXPECT_FALSE(gone.SetUp(rec));
  EXPECT_EQ(reported, "Поле \"FLOOR\" отсутствует в ведущей таблице");
  EXPECT_TRUE(gone.HasFlag(lfError));
  // Unlike the closed master, which keeps its link, a missing field leaves nothing to link to.
  EXPECT_EQ(gone.Link(), nullptr);
  gone.ReCalc();  // stays without value and tells nobody
  EXPECT_TRUE(gone.HasFlag(lfError));
}

// This limit does not read a field value itself. It raises an application event, and the object
// put into Result becomes its value, so without a handler both the address and the object are
// null.
TEST_F(DataSetLimits, SetLimitHoldsTheMastersRecordSetWhenSomebodyAnswers) {
  tDataSetLimit set(0, "ID", source.get(), linens.get());
  EXPECT_TRUE(set.HasFlag(lfVirtual));
  tSetUpRec rec;
  ASSERT_TRUE(set.SetUp(rec));
  EXPECT_EQ(set.MasterFieldPart(), "ID");
  EXPECT_NE(set.MasterTable(), nullptr);
  EXPECT_EQ(set.GetValueAddr(), nullptr) << "nobody answered";
  EXPECT_EQ(set.ValueObject(), nullptr);

  const TComEventHandler answer = ProcToEventHandler([](void*, TComEvent& event) {
    // A new list for each call is required: the limit keeps the result and frees it when the next
    // one arrives, so a shared object would be freed too early.
    static_cast<tEvent_GetListValue*>(event.Data)->Result = new TStringList;
  });
  InstallAppEventHandler(kEvGetListValue, answer);
  void* first = set.GetValueAddr();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, set.ValueObject());
  EXPECT_NE(set.GetValueAddr(), nullptr);  // the previous one is freed
  RemoveAppEventHandler(kEvGetListValue, answer);

  // ID exists in the master, but a field name with a bracketed table part in front makes SetUp
  // fail.
  tDataSetLimit merged(0, "[ROOMS:1].ID", source.get(), linens.get());
  EXPECT_FALSE(merged.SetUp(rec));
}

TEST_F(DataSetLimits, MovingTheMasterRereadsTheDetail) {
  // No Owned holder is used here: the limit goes into the request, the request into the root and
  // the root into the dataset's list. The test deletes none of them.
  auto* limit = new tDataSetValueLimit(0, "ID", source.get(), linens.get());
  tRootReq* root = CreateRootReq(
      Schema(), "LINENS", rqAnd,
      CreateRequest(Schema(), nullptr, slEqual, "LINENS", "ROOM", limit, nullptr, nullptr));
  static_cast<TDBTableDataSet*>(linens.get())->GetRequests()->AddObject("Master", root);
  // The handler is given the detail dataset and its pointer is not kept. It must be in place
  // before the master moves.
  new TDetailRequeryHandler(linens.get());
  // The master is positioned first, so the opening read already selects by room 1 and finds linen
  // 10.
  rooms->First();
  linens->Open();
  ASSERT_EQ(linens->RecordCount(), 1);
  EXPECT_EQ(linens->FieldByName("LID")->AsInteger(), 10);
  // Nothing is called on linens after this move. Its change from linen 10 to linen 11 comes from
  // the link alone.
  rooms->Next();
  ASSERT_EQ(linens->RecordCount(), 1);
  EXPECT_EQ(linens->FieldByName("LID")->AsInteger(), 11);

  // The master keeps the field the detail depends on.
  bool filtered = false;
  Owned<TStringList> fields = GetDatasetFieldsEx(rooms.get(), filtered);
  EXPECT_GE(fields->IndexOf("ID"), 0);
}

// The sentence is appended to the text passed in, with the field and source names set between
// control characters. A hex escape takes in every hex digit after it, so a name starting with a
// digit or a letter from A to F right after one would change the expected string.
TEST_F(DataSetLimits, RequestSentences) {
  const TComEventHandler named = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<tEvent_DataSource_GetNameInRequests*>(event.Data)->Name = "Номера";
    event.Handled = true;
  });
  InstallEventHandler(source.get(), kEvDataSourceGetNameInRequests, named);
  tDataSetValueLimit value(0, "ID", source.get(), linens.get());
  std::string text = "Бельё";
  value.GetStrRepresentation(text);
  EXPECT_EQ(text, "Бельё поля\x01ID\x03текущей записи из источника данных\x02Номера\x03");

  // Without an answer of the source the application names it.
  RemoveEventHandler(source.get(), kEvDataSourceGetNameInRequests, named);
  const TComEventHandler app = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<tEvent_GetDataSourceNameInRequests*>(event.Data);
    if (data->DataSource != nullptr) data->Name = "Окно номеров";
  });
  InstallAppEventHandler(kEvGetDataSourceNameInRequests, app);
  EXPECT_EQ(GetDataSourceNameInRequests(source.get()), "Окно номеров");
  RemoveAppEventHandler(kEvGetDataSourceNameInRequests, app);
  EXPECT_EQ(GetDataSourceNameInRequests(nullptr), "");

  Owned<TDataSource> unnamed = MakeOwned<TDataSource>();
  // A source with neither a name nor a dataset still gives a complete sentence, with a fixed
  // phrase in place of the name. The wording before it also differs from that of the value limit
  // above.
  tDataSetLimit set(0, "ID", unnamed.get(), nullptr);
  text = "x";
  set.GetStrRepresentation(text);
  EXPECT_EQ(text, "x поля\x01ID\x03из окна\x02окно отсутствует\x03");
}

// The finder is registered as a plain function pointer and cannot carry the form with it, so the
// form is passed through this global.
TComponent* gForm = nullptr;
TComponent* FindForm(const std::string& name) { return name == "RoomsForm" ? gForm : nullptr; }

// Writes a factory under its present class name, patches the bytes to the older name, reads them
// back and recovers a limit from the result.
TEST_F(DataSetLimits, StoredUnderTheOldClassNameReadsWithItsMaster) {
  RegisterRequestFactoryClasses();
  Owned<TComponent> form = MakeOwned<TComponent>();
  form->SetName("RoomsForm");
  gForm = form.get();
  // Reading back has to find the master again by name, so the form and the source are both named
  // and the finder is registered before the stream is read.
  RegisterFindGlobalComponentProc(&FindForm);
  source->SetName("RoomsSource");
  form->InsertComponent(source.get());
  tDataSetValueLimit limit(lfHigh, "ID", source.get(), nullptr);
  Owned<TComponent> factory(factory::CreateFactoryByObject(&limit, form.get(), "LoLimit"));
  ASSERT_NE(dynamic_cast<tDataSetValueLimitFactory_1v*>(factory.get()), nullptr);
  TMemoryStream out;
  WriteComponentToStream(&out, factory.get());
  std::string bytes(out.Memory(), static_cast<size_t>(out.Size()));
  // The first byte is the length of the name: 0x1c is 28, the characters of
  // tDataSetValueLimitFactory_1v. The replacement drops three characters, so its length byte is
  // 0x19, or 25. A name changed without its length byte would throw the reader off.
  const std::string name = "\x1ctDataSetValueLimitFactory_1v";
  ASSERT_NE(bytes.find(name), std::string::npos);
  bytes.replace(bytes.find(name), name.size(), "\x19tDataSetValueLimitFactory");
  // Taken out of the form so that only the Owned holder frees it.
  form->RemoveComponent(factory.get());

  TMemoryStream in;
  in.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end, so the stream is rewound before reading.
  in.SetPosition(0);
  Owned<TComponent> read(ReadComponentFromStream(&in, nullptr));
  auto* old = dynamic_cast<TDataSetValueLimitFactory*>(read.get());
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->MasterDataSource(), source.get());
  EXPECT_EQ(old->FieldName(), "ID");
  Owned<tLimit> back(old->RecoverLimit(nullptr));
  auto* recovered = dynamic_cast<tDataSetValueLimit*>(back.get());
  ASSERT_NE(recovered, nullptr);
  EXPECT_EQ(recovered->MasterDataSource(), source.get());
  // lfHigh was passed to the original limit and must survive storage. lfOnCall set and lfVirtual
  // clear are what a value limit has from construction.
  EXPECT_EQ(recovered->Flags() & (lfHigh | lfOnCall | lfVirtual), lfHigh | lfOnCall);
  // The fixture owns source. Left in the form, it would be destroyed with the form and then again
  // by the fixture.
  form->RemoveComponent(source.get());
  UnRegisterFindGlobalComponentProc(&FindForm);
}

// ---- request lists of datasets ----

// A request on `table` whose `field` equals the value of `masterField` in
// the master's current record (no detail yet).
tRootReq* ByMaster(TObject* schema, const char* table, const char* field, TDataSource* master,
                   const char* masterField, tDataSetValueLimit** made = nullptr) {
  // The limit belongs to the request from here on. The pointer returned through `made` is only for
  // looking at it and is valid as long as the request lives.
  auto* limit = new tDataSetValueLimit(0, masterField, master, nullptr);
  if (made != nullptr) *made = limit;
  return CreateRootReq(
      schema, table, rqAnd,
      CreateRequest(schema, nullptr, slEqual, table, field, limit, nullptr, nullptr));
}

void CountCall(void* n, TComEvent&) { ++*static_cast<int*>(n); }

TEST_F(DataSetLimits, ADataSetsListPointsTheRequestsItAdoptsAtTheDataSet) {
  int changed = 0;
  InstallEventHandler(linens.get(), kEvDataSetRequestChanged,
                      ProcToEventHandler(&changed, &CountCall));
  // The inner block ends the list's life before the counter is checked again, which shows that
  // destroying it raises no change event.
  tDataSetValueLimit* limit = nullptr;
  {
    TDataSetRequestList list(linens.get());
    // Adding does three things seen below: it sets the limit's detail dataset, which ByMaster left
    // null, builds the link and raises one change event.
    list.AddObject("Master", ByMaster(Schema(), "LINENS", "ROOM", source.get(), "ID", &limit));
    EXPECT_EQ(limit->DetailDataSet(), linens.get());
    EXPECT_NE(limit->Link(), nullptr);
    EXPECT_EQ(changed, 1);
    // An object that is not a request is refused with its class name in the message, and the list
    // still holds one entry.
    EXPECT_EQ(
        ErrorText([&] { list.AddObject("Чужой", new TDataSource); }),
        "Не удалось получить вспомогательный объект по запросу. Тип запроса - \"TDataSource\".");
    EXPECT_EQ(list.Count(), 1);
  }
  EXPECT_EQ(changed, 1) << "a list that goes tells nobody";
  EXPECT_EQ(ErrorText([] { GetRequestHelper(nullptr); }),
            "Не удалось получить вспомогательный объект по запросу. Запрос - nil.");
}

TEST_F(DataSetLimits, RequestsAreValidatedOncePerTableName) {
  // Validation points the request's limits at the dataset: a limit pointed
  // elsewhere in between shows whether it ran.
  ComPtr<IMeridRequests> requests(new TMeridRequests(linens.get()));
  TDataSetRequestList* list = static_cast<TDataSetRequestList*>(requests->GetRequests());
  tDataSetValueLimit* limit = nullptr;
  auto* request = ByMaster(Schema(), "LINENS", "ROOM", source.get(), "ID", &limit);
  // Added behind the list's back, as a stored list is filled.
  list->InsertObject(0, "Master", request);
  EXPECT_EQ(limit->DetailDataSet(), nullptr);
  linens->Open();
  EXPECT_EQ(limit->DetailDataSet(), linens.get());
  EXPECT_FALSE(request->Invalid());

  Owned<TDataSet> elsewhere(CreateTable(&connection, "LINENS"));
  limit->SetDetailDataSet(elsewhere.get());
  linens->Close();
  linens->Open();
  EXPECT_EQ(limit->DetailDataSet(), elsewhere.get()) << "the same table is not validated again";
  linens->Close();
  // Only the letter case differs, yet it counts as another table name, so the next opening
  // validates again and points the limit back at linens.
  SetTableName(linens.get(), "linens");
  linens->Open();
  EXPECT_EQ(limit->DetailDataSet(), linens.get());
}

TEST_F(DataSetLimits, ARequestUsesTheDataSetsOfItsMastersChain) {
  // linens <- others (a second window on ROOMS) <- rooms.
  Owned<TDataSet> others(OpenTable(&connection, "ROOMS"));
  Owned<TDataSource> othersSource = MakeOwned<TDataSource>();
  othersSource->SetDataSet(others.get());
  Owned<tRootReq> detail(ByMaster(Schema(), "LINENS", "ROOM", othersSource.get(), "ID"));
  // The second step of the chain: others has its own request, whose limit takes rooms as master.
  // The search must go from the detail request to others and then through the requests of others
  // to reach rooms.
  GetIRequests(others.get())
      ->GetRequests()
      ->AddObject("Master", ByMaster(Schema(), "ROOMS", "ID", source.get(), "ID"));
  EXPECT_TRUE(RequestUsesDataSet(detail.get(), others.get()));
  EXPECT_TRUE(RequestUsesDataSet(detail.get(), rooms.get()));
  // The request selects from the table of linens, but linens is nobody's master here, so it is not
  // part of the chain.
  EXPECT_FALSE(RequestUsesDataSet(detail.get(), linens.get()));
  EXPECT_FALSE(RequestUsesDataSet(nullptr, rooms.get()));

  // rooms and others become each other's master: still an answer.
  GetIRequests(rooms.get())
      ->GetRequests()
      ->AddObject("Master", ByMaster(Schema(), "ROOMS", "ID", othersSource.get(), "ID"));
  // Looking for a dataset that is not in the chain is the case that could run forever, going from
  // others to rooms and back to others. The search has to stop at datasets it has already visited.
  EXPECT_FALSE(RequestUsesDataSet(detail.get(), linens.get()));
  EXPECT_TRUE(RequestUsesDataSet(detail.get(), rooms.get()));
}

}  // namespace

namespace {

// Runs the request anew on each call and returns the number of records found, so calls before and
// after a master move can be compared.
int32_t Selected(tRootReq* root) {
  Owned<tMAB> set(GetReqResult(root, true));
  Owned<tTable> table(mdbapi::GetTable(set.get()));
  return table->tItemNum();
}

// The dataset's requests, the master's window among them, combine into one
// root over the dataset's table that follows the master.
TEST_F(DataSetLimits, TheRequestsOfADataSetCombineIntoOneRoot) {
  ComPtr<IMeridRequests> requests(new TMeridRequests(linens.get()));
  EXPECT_EQ(requests->CreateCompositeRequest(), nullptr) << "no requests";
  TStringList* list = requests->GetRequests();
  list->AddObject("Master", ByMaster(Schema(), "LINENS", "ROOM", source.get(), "ID"));
  list->AddObject("Фильтр",
                  CreateRequest(&connection, "LINENS", GetSelectStr("LID", slGreatEqual, 11)));
  rooms->First();
  Owned<tRootReq> composite(requests->CreateCompositeRequest());
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite->GetTable(), DataSetTableDescr(linens.get()));
  // Both conditions must hold: ROOM = 1 gives linen 10, which LID >= 11 excludes. Joined by "or"
  // they would select both linens.
  EXPECT_EQ(Selected(composite.get()), 0) << "room 1 has linen 10 only";
  rooms->Next();
  // The same composite is run again without being rebuilt, so its copy of the master condition
  // must still read the current record.
  EXPECT_EQ(Selected(composite.get()), 1) << "room 2 has linen 11";
}

}  // namespace
