// Request texts turned into request trees over a real engine database and
// compared with brute force; texts that do not fit the schema.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/sys/resources.h"
#include "core/text/strings.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_params.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/request_value_refused.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_list.h"
#include "uiframework/requests/safe_recover.h"
#include "uiframework/requests/temp_requests.h"

namespace {

// GUESTS: ID (long, main, unique), NAME (text 20), AGE (long).
TSchemaDef* GuestSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  tpSchemaField* name = dbtest::AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 20);
  tpSchemaField* age = dbtest::AddSchemaField(d, new tpSchemaField(d), "AGE", "", indLongInt, 11);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  // ID is put into use first and so becomes field 1, the number by which Selected reads it from
  // the result.
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, name, kSfData);
  dbtest::Use(guests, age, kSfData);
  guests->PutModeOpen(7);
  return d;
}

struct Guest {
  int32_t id;
  std::string name;
  int32_t age;
};

class CreateRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each third name carries <&', characters that mean something in the markup of a request text.
    // Ages are 18 plus 7i mod 50; 7 and 50 share no factor, so the 30 ages differ. Guest 3 is
    // "N3<&'" aged 39, and guest 7, aged 67, is the oldest.
    for (int32_t i = 1; i <= 30; ++i) {
      Guest g{i, "N" + std::to_string(i % 7) + (i % 3 == 0 ? "<&'" : ""), 18 + (i * 7) % 50};
      guests.push_back(g);
      dbtest::EngineDb::Add(db.Table("GUESTS"), {{"ID", g.id}, {"AGE", g.age}},
                            {{"NAME", g.name.c_str()}});
    }
  }

  // Builds the request tree from the text, runs it, and reads field 1 of each record in the
  // result. The owners are destroyed in reverse order, the table before the set it was taken from
  // and the set before its request.
  std::vector<int32_t> Selected(const std::string& limits) {
    Owned<tRootReq> root(CreateRequest(&connection, "GUESTS", limits));
    Owned<tMAB> set(GetReqResult(root.get(), true));
    Owned<tTable> table(mdbapi::GetTable(set.get()));
    std::vector<int32_t> out;
    for (int32_t k = 1; k <= table->tItemNum(); ++k) {
      // ItemGet moves the current record, which OwnPIRec then gives; the records count from 1.
      table->ItemGet(k);
      out.push_back(static_cast<int32_t>(table->OwnPIRec()->GetAsIntegerByNumber(1)));
    }
    // The order of the result is not part of the comparison. Brute needs no sorting, as guests are
    // added with rising IDs.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<int32_t> Brute(const std::function<bool(const Guest&)>& keep) {
    std::vector<int32_t> out;
    for (const Guest& g : guests) {
      if (keep(g)) out.push_back(g.id);
    }
    return out;
  }

  dbtest::EngineDb db{&GuestSchema};
  // Built from db and declared after it, so it is destroyed first.
  TDBSelectConnection connection{db.db};
  std::vector<Guest> guests;
};

TEST_F(CreateRequestTest, SelectsWhatBruteForceSelects) {
  // Texts put one after another must all hold, as in AGE > 30 with ID < 20. slInRange takes both
  // ends in. The second argument of GetListSelects turns the list round: with true, AGE > 30
  // selects the guests of 30 and under.
  struct Case {
    std::string limits;
    std::function<bool(const Guest&)> keep;
  } cases[] = {
      {GetSelectStr("ID", slEqual, 5), [](const Guest& g) { return g.id == 5; }},
      {GetSelectStr("AGE", slInRange, 20, 40),
       [](const Guest& g) { return g.age >= 20 && g.age <= 40; }},
      {GetSelectStr("NAME", slEqual, "N3<&'"), [](const Guest& g) { return g.name == "N3<&'"; }},
      {GetSelectStr("AGE", slGreat, 30) + GetSelectStr("ID", slLess, 20),
       [](const Guest& g) { return g.age > 30 && g.id < 20; }},
      {GetListSelects(opOr, false,
                      GetSelectStr("ID", slEqual, 1) + GetSelectStr("AGE", slLess, 25)),
       [](const Guest& g) { return g.id == 1 || g.age < 25; }},
      {GetListSelects(opAnd, true, GetSelectStr("AGE", slGreat, 30)),
       [](const Guest& g) { return !(g.age > 30); }},
  };
  for (const Case& c : cases) EXPECT_EQ(Selected(c.limits), Brute(c.keep)) << c.limits;
}

// A text asked again is built from the tree kept of it: each request is
// the caller's own and selects what the text says, also after more texts
// than are kept came between.
TEST_F(CreateRequestTest, TextsAskedAgainSelectAsTheFirstTime) {
  const std::string older = GetSelectStr("AGE", slGreat, 30);
  // Stays alive while other requests are built from the same text. Further down it is freed and
  // the text must still work, so no later request may lean on this one.
  Owned<tRootReq> first(CreateRequest(&connection, "GUESTS", older));
  const std::vector<int32_t> expected = Brute([](const Guest& g) { return g.age > 30; });
  for (int32_t round = 0; round < 2; ++round) {
    // The 70 texts differ from each other and come in both rounds. IDs above 30 select nothing; at
    // 20, 40 and 60 the older text is asked again.
    for (int32_t id = 1; id <= 70; ++id) {
      const std::string limits = GetSelectStr("ID", slEqual, id);
      EXPECT_EQ(Selected(limits), (id <= 30 ? std::vector<int32_t>{id} : std::vector<int32_t>{}))
          << limits;
      if (id % 20 == 0) EXPECT_EQ(Selected(older), expected) << round;
    }
  }
  first.reset();
  EXPECT_EQ(Selected(older), expected);
}

TEST_F(CreateRequestTest, TextsAreComparedInTheirStoredForm) {
  // Stored texts are OEM; the request's text is the program's own.
  const std::string oem = os::AnsiToOem("Иванов");
  // The row goes into the database but not into guests, so the expected ID is given outright
  // instead of by Brute.
  dbtest::EngineDb::Add(db.Table("GUESTS"), {{"ID", 100}, {"AGE", 30}}, {{"NAME", oem.c_str()}});
  EXPECT_EQ(Selected(GetSelectStr("NAME", slEqual, "Иванов")), std::vector<int32_t>{100});
}

// A partner's value may hold any byte: control bytes reach the stored
// text as they are, NUL and what the stored code page lacks are refused by
// name, never taken for a schema that does not fit.
TEST_F(CreateRequestTest, ControlBytesAreLookedUpAndUnstorableValuesRefusedByName) {
  // A \x escape takes as many hex digits as follow it, so the letter after \x01 has to be one that
  // is no hex digit, as Z is.
  const std::string odd[] = {"A\x01Z", "\x1F\x0B\x0C\x08", "T\tU", "\x7F"};
  for (int32_t i = 0; i < 4; ++i) {
    dbtest::EngineDb::Add(db.Table("GUESTS"), {{"ID", 200 + i}, {"AGE", 30}},
                          {{"NAME", odd[i].c_str()}});
    EXPECT_EQ(Selected(GetSelectStr("NAME", slEqual, odd[i])), std::vector<int32_t>{200 + i}) << i;
  }
  // The dash has no place in the stored code page. The message quotes the value and counts
  // characters from 1: four letters and a space come before the dash, hence position 6.
  try {
    Selected(GetSelectStr("NAME", slEqual, "Иван – Петр"));
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(),
              "Значение \"Иван – Петр\" нельзя искать в базе данных: Символ \"–\" "
              "(позиция 6) нельзя сохранить в кодировке DOS.");
  }
  try {
    // The length is given because a plain literal would end at the NUL. GetSelectStr refuses the
    // value itself, before any request is built.
    GetSelectStr("NAME", slEqual, std::string("A\0B", 3));
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), _SNulInRequestText);
  }
}

TEST_F(CreateRequestTest, TextsThatDoNotFitTheSchemaAreRefused) {
  // The expected message is the general one, then "\r", then the notice that names the table or
  // field.
  struct Case {
    std::string table;
    std::string limits;
    std::string notice;
  } cases[] = {
      {"NOSUCH", GetSelectStr("ID", slEqual, 1), "Не найден описатель таблицы \"NOSUCH\"."},
      {"GUESTS", GetSelectStr("PHONE", slEqual, 1),
       "Не найдено поле \"PHONE\" в описателе таблицы \"GUESTS\"."},
      // A name holding markup is one name that the schema lacks.
      {"GUESTS", GetSelectStr("ID\"/><property name=\"LimitOp", slEqual, 1),
       "Не найдено поле \"ID\"/><property name=\"LimitOp\" в описателе таблицы \"GUESTS\"."},
  };
  for (const Case& c : cases) {
    try {
      Owned<tRootReq> root(CreateRequest(&connection, c.table, c.limits));
      ADD_FAILURE() << c.limits;
    } catch (const EError& e) {
      EXPECT_EQ(e.Message(), std::string(_SReqNotMatchSchema) + "\r" + c.notice);
    }
  }
  // Broken XML and well-formed XML naming a class that is no part of a request raise different
  // exception types.
  EXPECT_THROW(CreateRequest(&connection, "GUESTS", "<object"), EDOMParseError);
  EXPECT_THROW(CreateRequest(&connection, "GUESTS", R"(<object name="" class="TDataModule"/>)"),
               EObjectXML);
}

// A dataset of a connection's table with a request list, and nothing else.
class TRequestsDataSet : public TComponent,
                         public IDataSetWithConnection,
                         public IMeridRequests,
                         public TUncountedInterface {
  KALO_CLASS(TRequestsDataSet, TComponent)
 public:
  explicit TRequestsDataSet(TCustomConnection* connection) : connection_(connection) {}
  ~TRequestsDataSet() override {
    // The list holds plain pointers and the dataset owns the requests, so they are freed here,
    // while requests_ still exists; members are destroyed after this body.
    for (int i = 0; i < requests_->Count(); ++i) FreeObject(requests_->GetObject(i));
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    // Offers two interfaces, one for the connection and table name and one for the request list. A
    // plain component has neither, and AddReqStr then does nothing, as the end of the next test
    // shows.
    return QueryInterfaceOf<IDataSetWithConnection, IMeridRequests>(this, iid, out);
  }
  TCustomConnection* GetDBConnection() override { return connection_; }
  std::string GetTableName() override { return "GUESTS"; }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string&) override {}
  tRootReq* CreateCompositeRequest() override { return nullptr; }
  TStringList* GetRequests() override { return requests_.get(); }
  void ValidateRequests() override {}

 private:
  TCustomConnection* connection_;
  Owned<TStringList> requests_ = MakeOwned<TStringList>();
};

TEST_F(CreateRequestTest, AddReqStrAddsToTheRequestListOfADataSetWithAConnection) {
  TRequestsDataSet dataSet(&connection);
  AddReqStr(&dataSet, "young", GetSelectStr("AGE", slLess, 30));
  AddReqStr(&dataSet, GetSelectStr("ID", slEqual, 3));
  TStringList* list = dataSet.GetRequests();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Get(0), "young");
  Owned<tMAB> set(GetReqResult(list->GetObject(0), true));
  EXPECT_EQ(mdbapi::ItemNum(set.get()),
            static_cast<int32_t>(Brute([](const Guest& g) { return g.age < 30; }).size()));
  // A request that cannot be built adds nothing.
  EXPECT_THROW(AddReqStr(&dataSet, GetSelectStr("PHONE", slEqual, 1)), EError);
  EXPECT_EQ(list->Count(), 2);

  // Without a connection nothing happens.
  auto plain = MakeOwned<TComponent>();
  EXPECT_NO_THROW(AddReqStr(plain.get(), GetSelectStr("ID", slEqual, 3)));
  EXPECT_NO_THROW(AddReqStr(nullptr, "x", GetSelectStr("ID", slEqual, 3)));
}

TEST_F(CreateRequestTest, StoredRequestIsLoadedFromItsResource) {
  auto doc = TXmlDocument::ParseText(RootRequestText("GUESTS", GetSelectStr("AGE", slLess, 30)));
  // The request text is parsed, turned into its binary form and registered under a name, which
  // LoadRequestFromRes then looks up. The registration is not tied to the fixture, and another
  // test uses the same name, so it is removed at the end.
  RegisterModuleResource(kMainModule, RT_RCDATA, "REQ_YOUNG",
                         ObjectXMLToBinary(doc->DocumentElement(), kRequestTextClasses));
  Owned<tRootReq> root(LoadRequestFromRes(&connection, "GUESTS", "REQ_YOUNG"));
  Owned<tMAB> set(GetReqResult(root.get(), true));
  EXPECT_EQ(mdbapi::ItemNum(set.get()),
            static_cast<int32_t>(Brute([](const Guest& g) { return g.age < 30; }).size()));
  RemoveModuleResource(kMainModule, RT_RCDATA, "REQ_YOUNG");
}

// Moves the dataset's own position and leaves it at the end; sorting makes the result comparable
// with Brute.
std::vector<int32_t> Ids(TDataSet* ds) {
  std::vector<int32_t> out;
  for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(ds->FieldByName("ID")->AsInteger());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(CreateRequestTest, SelectByReqStrOpensWhatBruteForceSelects) {
  struct Case {
    std::string limits;
    std::function<bool(const Guest&)> keep;
  } cases[] = {
      {GetSelectStr("AGE", slInRange, 20, 40),
       [](const Guest& g) { return g.age >= 20 && g.age <= 40; }},
      {GetSelectStr("NAME", slEqual, "N3<&'"), [](const Guest& g) { return g.name == "N3<&'"; }},
      {GetListSelects(opOr, false,
                      GetSelectStr("ID", slEqual, 1) + GetSelectStr("AGE", slLess, 25)),
       [](const Guest& g) { return g.id == 1 || g.age < 25; }},
      {GetSelectStr("ID", slEqual, 99), [](const Guest&) { return false; }},
  };
  for (const Case& c : cases) {
    Owned<TDataSet> ds(SelectByReqStr(&connection, "GUESTS", c.limits, {"ID"}));
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(Ids(ds.get()), Brute(c.keep)) << c.limits;
    // The request stays in the dataset's list, where AddReqStr can put more beside it.
    EXPECT_EQ(GetIRequests(ds.get())->GetRequests()->Count(), 1);
  }
  // A second request narrows the first.
  Owned<TDataSet> ds(SelectByReqStr(&connection, "GUESTS", GetSelectStr("AGE", slGreat, 30)));
  // The addition changes the list; the rows are compared after the requery, where both requests
  // hold together.
  AddReqStr(ds.get(), GetSelectStr("ID", slLess, 20));
  RequeryDataSet(ds.get());
  EXPECT_EQ(Ids(ds.get()), Brute([](const Guest& g) { return g.age > 30 && g.id < 20; }));
}

TEST_F(CreateRequestTest, CheckByReqStrLeavesNoDataSetBehind) {
  EXPECT_TRUE(CheckByReqStr(&connection, "GUESTS", GetSelectStr("ID", slEqual, 7)));
  EXPECT_FALSE(CheckByReqStr(&connection, "GUESTS", GetSelectStr("ID", slGreat, 30)));
  EXPECT_THROW(CheckByReqStr(&connection, "GUESTS", GetSelectStr("PHONE", slEqual, 1)), EError);
  EXPECT_THROW(CheckByReqStr(&connection, "GUESTS", "<object"), EDOMParseError);
  EXPECT_THROW(SelectByReqStr(&connection, "NOSUCH", GetSelectStr("ID", slEqual, 1)), EError);
  // The count of live datasets has to be back at zero after the calls that throw as well.
  EXPECT_EQ(TDBTableDataSet::Alive, 0);
}

TEST_F(CreateRequestTest, TablesOpenFullEmptyOrNotAtAll) {
  Owned<TDataSet> closed(CreateTable(&connection, "GUESTS"));
  EXPECT_FALSE(closed->Active());
  EXPECT_EQ(::GetTableName(static_cast<TObject*>(closed.get())), "GUESTS");

  Owned<TDataSet> full(OpenTable(&connection, "GUESTS"));
  EXPECT_EQ(Ids(full.get()), Brute([](const Guest&) { return true; }));

  Owned<TDataSet> empty(OpenEmptyTable(&connection, "GUESTS"));
  // Open with no rows is different from closed: the fields are there and can be looked up.
  EXPECT_TRUE(empty->Active());
  EXPECT_TRUE(GetIDataSet(empty.get())->GetEmptyTable());
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_NE(empty->FindField("AGE"), nullptr);

  // MakeEmpty requeries an open dataset and opens a closed one.
  MakeEmpty(full.get());
  EXPECT_TRUE(full->IsEmpty());
  MakeEmpty(closed.get());
  EXPECT_TRUE(closed->Active());
  EXPECT_TRUE(closed->IsEmpty());
}

TEST_F(CreateRequestTest, PreparedEmptyRequestEmptiesEveryDataSetItIsCopiedInto) {
  Owned<TDataSet> first(OpenTable(&connection, "GUESTS"));
  // Made once from an open dataset and used for two: first is open, second still closed when
  // MakeEmpty reaches it.
  Owned<tRootReq> prepared(CreateEmptyRequest(first.get()));
  ASSERT_NE(prepared, nullptr);
  Owned<TDataSet> second(CreateTable(&connection, "GUESTS"));
  for (TDataSet* ds : {first.get(), second.get()}) {
    MakeEmpty(ds, prepared.get());
    EXPECT_TRUE(ds->Active());
    EXPECT_TRUE(ds->IsEmpty());
    // The copy stays in the request list: a requery finds nothing either.
    GetIDataSet(ds)->Requery();
    EXPECT_TRUE(ds->IsEmpty());
    // Emptied again and again (an insert each time), the list keeps one copy.
    const int requests = GetIRequests(ds)->GetRequests()->Count();
    for (int i = 0; i < 3; ++i) MakeEmpty(ds, prepared.get());
    EXPECT_EQ(GetIRequests(ds)->GetRequests()->Count(), requests);
    EXPECT_TRUE(ds->IsEmpty());
  }
  // The caller's request is still whole after the datasets are gone.
  first.reset();
  second.reset();
  // Freeing the datasets frees their lists, so a list that had taken the prepared request itself
  // would leave a dangling pointer here.
  Owned<tMAB> set(GetReqResult(prepared.get(), true));
  EXPECT_EQ(mdbapi::ItemNum(set.get()), 0);
}

TEST_F(CreateRequestTest, SelectByRequestCopiesTheCallersRequest) {
  Owned<tRootReq> own(CreateRequest(&connection, "GUESTS", GetSelectStr("AGE", slLess, 30)));
  auto young = [](const Guest& g) { return g.age < 30; };
  {
    Owned<TDataSet> ds(SelectByRequest(&connection, "GUESTS", own.get()));
    EXPECT_EQ(Ids(ds.get()), Brute(young));
  }
  // The caller's request outlives the dataset.
  Owned<tMAB> set(GetReqResult(own.get(), true));
  EXPECT_EQ(mdbapi::ItemNum(set.get()), static_cast<int32_t>(Brute(young).size()));

  auto doc = TXmlDocument::ParseText(RootRequestText("GUESTS", GetSelectStr("AGE", slLess, 30)));
  RegisterModuleResource(kMainModule, RT_RCDATA, "REQ_YOUNG",
                         ObjectXMLToBinary(doc->DocumentElement(), kRequestTextClasses));
  // Given a name instead of a request, SelectByRequest takes the request from the resource
  // registered above.
  Owned<TDataSet> stored(SelectByRequest(&connection, "GUESTS", "REQ_YOUNG"));
  EXPECT_EQ(Ids(stored.get()), Brute(young));
  RemoveModuleResource(kMainModule, RT_RCDATA, "REQ_YOUNG");
}

TEST_F(CreateRequestTest, ParameterRecordIsSeenAsADataSetAndSetByName) {
  Owned<tRootReq> root(CreateRequest(&connection, "GUESTS", GetSelectStr("AGE", slLess, 30)));
  // A non-null start value that is never followed: the pointer must be null after the failed call,
  // so TryGetReqParamRec has to write it in the failing case too.
  TDataSet* none = reinterpret_cast<TDataSet*>(1);
  EXPECT_FALSE(TryGetReqParamRec(root.get(), none));
  EXPECT_EQ(none, nullptr);
  // Without a parameter record the three calls raise one and the same message, whether reading or
  // setting, by number or by text.
  for (const std::function<void()>& call :
       std::vector<std::function<void()>>{[&] { FreeObject(GetReqParamRec(root.get())); },
                                          [&] { SetReqParam(root.get(), "ROOM", 1); },
                                          [&] { SetReqParam(root.get(), "GUEST", "N3"); }}) {
    try {
      call();
      ADD_FAILURE();
    } catch (const ESException& e) {
      EXPECT_EQ(e.Message(), _SNoReqParamRec);
    }
  }

  // Fields are added first, then AllocateRecord makes room for them, and release hands the record
  // over to the root. Fields are numbered in the order added: ROOM is 1, and is read by that
  // number below.
  auto params = MakeOwned<tMemRecord>(0, "Параметры", "PARAMS");
  params->AddField(indLongInt, 0, "ROOM", "Номер", "");
  params->AddField(indASCII, 20, "GUEST", "Гость", "");
  params->AllocateRecord();
  root->SetParamRec(params.release());
  SetReqParam(root.get(), "ROOM", 512);
  SetReqParam(root.get(), "GUEST", std::string("N3"));
  EXPECT_EQ(root->ParamRec()->GetAsIntegerByNumber(1), 512);
  // The dataset comes open and shows the values SetReqParam has just put into the record.
  Owned<TDataSet> ds(GetReqParamRec(root.get()));
  EXPECT_TRUE(ds->Active());
  EXPECT_EQ(ds->FieldByName("ROOM")->AsInteger(), 512);
  EXPECT_EQ(TrimSp(ds->FieldByName("GUEST")->AsString()), "N3");
}

// A stored request factory named Name over Table, held by Storage.
void StoreFactory(TComponent* Storage, const std::string& Name, const std::string& Limits,
                  const std::string& Table = "GUESTS") {
  // Registration comes before the load, which has to find the factory's class. It runs again on
  // each call.
  RegisterRequestFactoryClasses();
  auto doc = TXmlDocument::ParseText(RootRequestText(Table, Limits));
  auto stream = MakeOwned<TMemoryStream>();
  ObjectXMLToBinary(doc->DocumentElement(), kRequestTextClasses, *stream);
  // The stream stands at its end after the writing, and the load reads from the current position.
  stream->SetPosition(0);
  TComponent* factory = LoadComponentFromStream(nullptr, stream.get(), "");
  factory->SetName(Name);
  Storage->InsertComponent(factory);
}

TEST_F(CreateRequestTest, StoredFactoriesAreRecoveredWithoutFailing) {
  auto storage = MakeOwned<TComponent>();
  StoreFactory(storage.get(), "young", GetSelectStr("AGE", slLess, 30));
  StoreFactory(storage.get(), "phone", GetSelectStr("PHONE", slEqual, 1));
  StoreFactory(storage.get(), "Request", GetSelectStr("ID", slEqual, 1));
  StoreFactory(storage.get(), "all", "");
  StoreFactory(storage.get(), "gone", GetSelectStr("ID", slEqual, 1), "NOSUCH");
  // Five factories are stored. The one over the missing table is dropped in both passes, which
  // leaves 4; the one without conditions goes too when dropEmpty is set, which leaves 3. The same
  // storage serves both passes.
  for (bool dropEmpty : {false, true}) {
    TRequestList list;
    SafeRecoverRequests(&connection, storage.get(), &list, dropEmpty);
    ASSERT_EQ(list.Count(), dropEmpty ? 3 : 4);
    int young = list.IndexOf("young");
    ASSERT_GE(young, 0);
    Owned<tMAB> set(GetReqResult(list.GetObject(young), true));
    EXPECT_EQ(mdbapi::ItemNum(set.get()),
              static_cast<int32_t>(Brute([](const Guest& g) { return g.age < 30; }).size()));
    EXPECT_GE(list.IndexOf("phone"), 0) << "a field gone is logged, the request kept";
    // The factory stored as Request comes back under the name UserRequest, so a search for the old
    // name finds nothing.
    EXPECT_GE(list.IndexOf("UserRequest"), 0);
    EXPECT_EQ(list.IndexOf("Request"), -1);
    EXPECT_EQ(list.IndexOf("all") >= 0, !dropEmpty);
    EXPECT_EQ(list.IndexOf("gone"), -1) << "its table is gone";
  }
}

TEST_F(CreateRequestTest, TemporaryRequestsAreRemovedAndTheOthersKept) {
  Owned<TDataSet> ds(SelectByReqStr(&connection, "GUESTS", GetSelectStr("AGE", slLess, 40)));
  // The two names with a part after the hyphen are the temporary ones; the same first part alone
  // is an ordinary name and stays.
  AddReqStr(ds.get(), "3P44DUTPM-2HH9Q74AI", GetSelectStr("ID", slEqual, 2));
  AddReqStr(ds.get(), "3P44DUTPM-GU17RQOD81", GetSelectStr("ID", slEqual, 3));
  AddReqStr(ds.get(), "3P44DUTPM", GetSelectStr("ID", slLess, 20));
  RemoveTempRequests(ds.get());
  TStringList* list = GetIRequests(ds.get())->GetRequests();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_GE(list->IndexOf("3P44DUTPM"), 0);  // the list keeps its names sorted
  RequeryDataSet(ds.get());
  // ID 2 and ID 3 cannot hold together, so rows come back only if both temporary requests are
  // gone.
  EXPECT_EQ(Ids(ds.get()), Brute([](const Guest& g) { return g.age < 40 && g.id < 20; }));
}

}  // namespace

const std::vector<std::string> kNameAge{"NAME", "AGE"};

// Value sets (nested requests) and field lists of conditions. Guests 31 to
// 34 repeat the name and age of guests 1 and 2, so groups of both fields
// repeat.
TEST_F(CreateRequestTest, ValueSetsAndFieldListsSelectWhatBruteForceSelects) {
  for (int32_t i = 31; i <= 34; ++i) {
    // Indexes 0 and 1 take turns: 31 and 33 copy guest 1, 32 and 34 copy guest 2, which makes two
    // groups of three. The new rows go into guests as well as the database, to keep Brute in step.
    Guest g{i, guests[(i - 31) % 2].name, guests[(i - 31) % 2].age};
    guests.push_back(g);
    dbtest::EngineDb::Add(db.Table("GUESTS"), {{"ID", g.id}, {"AGE", g.age}},
                          {{"NAME", g.name.c_str()}});
  }
  const auto below = [this](int32_t id) {
    std::vector<Guest> out;
    for (const Guest& g : guests) {
      if (g.id < id) out.push_back(g);
    }
    return out;
  };
  // For 10 the answer is 67, the age of guest 7. With no guest below the ID it would be 0.
  const auto maxAge = [&](int32_t id) {
    int32_t m = 0;
    for (const Guest& g : below(id)) m = std::max(m, g.age);
    return m;
  };
  // Counts the guest itself too, so 1 means a pair of name and age that does not repeat. As the
  // first 30 ages differ, just the six guests 1, 2 and 31 to 34 reach 2 or more, and each of these
  // reaches 3.
  const auto pairCount = [this](const Guest& g) {
    return std::count_if(guests.begin(), guests.end(),
                         [&](const Guest& o) { return o.name == g.name && o.age == g.age; });
  };
  // The two numbers are the least and greatest size of a group. In the last case the inner request
  // drops guest 1 before the counting, so the first group has 2 members and the second 3; the
  // range 3 to 3 leaves guests 2, 32 and 34. In the second case the repeating groups are 25 and 32
  // years old, so the three aged 32 are selected.
  struct Case {
    std::string limits;
    std::function<bool(const Guest&)> keep;
  } cases[] = {
      {GetMinMaxInListSelectStr("AGE", slMax, GetSelectStr("ID", slLess, 10)),
       [&](const Guest& g) { return g.id < 10 && g.age == maxAge(10); }},
      // A value set nested in a value set: the oldest of those whose name
      // and age repeat.
      {GetMinMaxInListSelectStr("AGE", slMax,
                                GetInListSelectStr(kNameAge, slEntryInList, "", 2, 100)),
       [&](const Guest& g) {
         return pairCount(g) >= 2 && g.age == std::max(guests[0].age, guests[1].age);
       }},
      {GetInListSelectStr(kNameAge, slEntryInList, 2, 100),
       [&](const Guest& g) { return pairCount(g) >= 2; }},
      {GetInListSelectStr(kNameAge, slNotEntryInList, 2, 100),
       [&](const Guest& g) { return pairCount(g) < 2; }},
      {GetInListSelectStr(kNameAge, slEntryInList, GetSelectStr("ID", slGreat, 1), 3, 3),
       [&](const Guest& g) { return g.id == 2 || g.id == 32 || g.id == 34; }},
  };
  for (const Case& c : cases) EXPECT_EQ(Selected(c.limits), Brute(c.keep)) << c.limits;
}

TEST_F(CreateRequestTest, FieldListsAndValueSetsThatDoNotFitAreRefused) {
  std::string deep = GetSelectStr("ID", slLess, 10);
  // Each turn wraps the text in one more value set. kMaxRequestDepth turns go one level beyond
  // what is accepted; the loop for fits starts from 1 and so wraps once less.
  for (int i = 0; i < kMaxRequestDepth; ++i) deep = GetMinMaxInListSelectStr("AGE", slMax, deep);
  struct Case {
    std::string limits;
    std::string notice;
  } cases[] = {
      {GetInListSelectStr(std::vector<std::string>{"NAME", "PHONE"}, slEntryInList, 2, 100),
       "Не найдено поле \"PHONE\" в описателе таблицы \"GUESTS\"."},
      {GetMinMaxInListSelectStr("AGE", slMax, GetSelectStr("PHONE", slEqual, 1)),
       "Не найдено поле \"PHONE\" в описателе таблицы \"GUESTS\"."},
      {deep, "Вложенность запроса превышает 32 уровней."},
  };
  for (const Case& c : cases) {
    try {
      Owned<tRootReq> root(CreateRequest(&connection, "GUESTS", c.limits));
      ADD_FAILURE() << c.limits;
    } catch (const EError& e) {
      EXPECT_EQ(e.Message(), std::string(_SReqNotMatchSchema) + "\r" + c.notice);
    }
  }
  // One level less is recovered and selects.
  std::string fits = GetSelectStr("ID", slLess, 10);
  for (int i = 1; i < kMaxRequestDepth; ++i) fits = GetMinMaxInListSelectStr("AGE", slMax, fits);
  // The innermost set is ID below 10, whose greatest age is 67. The ages differ, so one guest is
  // left, and further wrapping selects the same one.
  EXPECT_EQ(Selected(fits).size(), 1u);
}

TEST_F(CreateRequestTest, LenientRecoveryKeepsWhatDoesNotFit) {
  std::string deep = GetSelectStr("ID", slLess, 10);
  for (int i = 0; i < kMaxRequestDepth; ++i) deep = GetMinMaxInListSelectStr("AGE", slMax, deep);
  auto storage = MakeOwned<TComponent>();
  StoreFactory(storage.get(), "deep", deep);
  StoreFactory(
      storage.get(), "phone",
      GetInListSelectStr(std::vector<std::string>{"NAME", "PHONE"}, slEntryInList, 2, 100));
  for (const char* name : {"deep", "phone"}) {
    auto* factory = As<TRequestFactory>(storage->FindComponent(name));
    ASSERT_NE(factory, nullptr);
    // The last argument decides: false gives a root in spite of the misfit, true throws for the
    // same factory.
    Owned<tRootReq> root(RecoverRequest(factory, &connection, false));
    ASSERT_NE(root.get(), nullptr) << name;
    EXPECT_THROW(RecoverRequest(factory, &connection, true), EError) << name;
  }
}
