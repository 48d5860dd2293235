/*
 * Runs a table data source through its life: getting a dataset from its connection, opening,
 * keeping requests as factories, being written to a stream and read back. RequestFactories stands
 * in for the program's factory maker by answering an application-wide event, so it has to exist
 * before a source saves or writes its requests. Factories pass from the dataset's request list
 * into an owner component, and from there back into requests on the next connect. The last test
 * drives a synchronizer directly on a dataset, without a data source around it.
 */
#include "uiframework/datasets/table_data_source.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/common_registration.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/factory.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "tests/descriptions/schema/schema_test_util.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/log_capture.h"
#include "platform/classes/component_state.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_test_connection.h"
#include "tests/support/merid_test_connection.h"
#include "uiframework/datasets/dataset_sync.h"
#include "uiframework/datasets/joint_change.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/object_xml.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/xml_dom.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/request_presets.h"

namespace {

// Answers the factory question for requests over MAIN: each request made
// by Request() gets a factory loaded anew from the limits text it was built
// from (any other request: all of MAIN), and notes nothing else. With
// `fail` every answer raises.
class RequestFactories {
 public:
  RequestFactories() {
    RegisterRequestFactoryClasses();
    // The handler is installed for the whole application, so the destructor must take the same one
    // out again; it carries a pointer to this object.
    InstallAppEventHandler(factory::kEvCreateFactoryByObject, handler_);
  }
  ~RequestFactories() { RemoveAppEventHandler(factory::kEvCreateFactoryByObject, handler_); }

  // Remembers the limits text under the request's address, which is how Answer later finds the
  // text for the object it is asked about. The caller puts the returned request into a list.
  TObject* Request(TCustomConnection* connection, const std::string& limits) {
    tRootReq* request = CreateRequest(connection, "MAIN", limits);
    texts_[request] = limits;
    return request;
  }
  bool fail = false;

 private:
  // Turns the remembered text into XML, the XML into binary component form, and loads a component
  // from that. The new factory therefore shares nothing with the request it came from.
  static void Answer(void* self, TComEvent& event) {
    auto* factories = static_cast<RequestFactories*>(self);
    auto* data = static_cast<factory::TEvent_CreateFactoryByObject*>(event.Data);
    // Raised before anything is made or inserted, so a failed answer leaves the owner as it was.
    if (factories->fail) throw EError("no factory");
    auto text = factories->texts_.find(data->Obj);
    auto doc = TXmlDocument::ParseText(
        RootRequestText("MAIN", text != factories->texts_.end() ? text->second : ""));
    TMemoryStream stream;
    ObjectXMLToBinary(doc->DocumentElement(), kRequestTextClasses, stream);
    // Writing left the position at the end, and the loader reads from the current position.
    stream.SetPosition(0);
    Owned<TComponent> made(LoadComponentFromStream(nullptr, &stream, ""));
    // Inserted while the smart pointer still holds the component, so an exception here does not
    // leak it. The release afterwards leaves it to the owner.
    data->Owner->InsertComponent(made.get());
    data->Result = made.release();
    event.Handled = true;
  }
  std::map<const TObject*, std::string> texts_;
  TComEventHandler handler_ = ProcToEventHandler(this, &Answer);
};

// An unchecked cast, valid only for a source whose connection is a TDBTestConnection, which makes
// datasets of this class.
TRequeryDataSet* Table(TTableDataSource& source) {
  return static_cast<TRequeryDataSet*>(source.DataSet());
}

TEST(TableDataSource, MakesItsDatasetOnlyForAConnectionWithTheInterface) {
  TTableDataSource source;
  TTestConnection plain;
  // This connection lacks the interface for making datasets, so the source accepts it and simply
  // has no dataset.
  source.SetConnection(&plain);
  EXPECT_EQ(source.DataSet(), nullptr);

  TDBTestConnection connection(nullptr);
  source.SetTableName("GUESTS");
  source.SetConnection(&connection);
  ASSERT_NE(source.DataSet(), nullptr);
  EXPECT_EQ(source.DataSet()->Name(), "DataSet");
  EXPECT_EQ(source.Connection(), &connection);
  EXPECT_EQ(source.TableName(), "GUESTS");
  TDataSet* made = source.DataSet();
  source.SetConnection(&connection);  // the same: the dataset stays, set up once
  EXPECT_EQ(source.DataSet(), made);
  made->Open();
  bool needs = false;
  // The first event asks for an update and the second asks whether one is pending, answering
  // through the flag.
  SendEvent(made, kEvDetailDoUpdate, nullptr);
  SendEvent(made, kEvDetailNeedUpdate, &needs);
  EXPECT_TRUE(needs);
  // The requery runs from idle work, not inside the event. Three turns at most keep the test from
  // hanging if it does not come.
  for (int turn = 0; turn < 3 && Table(source)->Requeries == 0; ++turn) GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(Table(source)->Requeries, 1);
  source.SetConnection(nullptr);
  EXPECT_EQ(source.DataSet(), nullptr);
}

TEST(TableDataSource, ActiveWhileLoadingOpensAfterLoadedThroughTheIdleOpener) {
  TDBTestConnection connection(nullptr);
  for (bool noIdleOpen : {false, true}) {
    SCOPED_TRACE(noIdleOpen);
    TTableDataSource source;
    source.SetConnection(&connection);
    source.SetNoIdleOpen(noIdleOpen);
    // Sets by hand the state a component has while it is being read from a stream.
    source.SetComponentState(csLoading, true);
    source.SetActive(true);
    // During loading the source remembers the wish to be active, but its dataset stays closed
    // until Loaded.
    EXPECT_TRUE(source.Active());
    EXPECT_FALSE(source.DataSet()->Active());
    source.Loaded();
    // With NoIdleOpen the dataset is open as soon as Loaded returns. Without it, opening waits for
    // the idle pass below.
    EXPECT_EQ(source.DataSet()->Active(), noIdleOpen);
    GetIdleManager(&source)->Perform();
    EXPECT_TRUE(source.DataSet()->Active());
  }
}

TEST(TableDataSource, JointChangeAndReadOnlyExcludeEachOther) {
  TDBTestConnection connection(nullptr);
  TTableDataSource source;
  source.SetConnection(&connection);
  // Set first, so that turning on the joint change has something to switch off. The second half of
  // the test goes the other way round.
  source.SetReadOnly(true);
  source.SetJointChange(true);
  EXPECT_FALSE(source.ReadOnly());
  // The change handler and the request presets are found through the dataset, and both must
  // disappear when joint change goes off.
  TMasterDetailDataChangeHandler* handler = GetMasterDetailDataChangeHandler(source.DataSet());
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->ChangeMode(), kTableDataSourceChangeMode);
  EXPECT_NE(GetDataSetRequestPresets(source.DataSet()), nullptr);
  source.SetReadOnly(true);
  EXPECT_FALSE(source.JointChange());
  EXPECT_EQ(GetMasterDetailDataChangeHandler(source.DataSet()), nullptr);
  EXPECT_EQ(GetDataSetRequestPresets(source.DataSet()), nullptr);
}

TEST(TableDataSource, RequestsBecomeFactoriesExceptTheProgramsOwnAndComeBackOnConnect) {
  RequestFactories factories;
  dbtest::EngineDb db;
  TDBTestConnection connection(db.db);
  connection.Open();
  // Owns the stored factories in place of the source, so they can be counted apart from the
  // source's own components.
  Owned<TComponent> storage = MakeOwned<TComponent>();
  TTableDataSource source;
  source.SetRequestsStorage(storage.get());
  source.SetTableName("MAIN");
  source.SetConnection(&connection);
  TStringList* requests = Table(source)->GetRequests();
  // Prefixed in any case, or not a component name: the program's own.
  for (const std::string name : {"Guests", "ads5lrzpd_sync", kSyncByKeyRequest})
    requests->AddObject(name, factories.Request(&connection, GetSelectStr("ID", slEqual, 2)));
  for (int pass = 0; pass < 2; ++pass) {  // the second factory replaces the first
    source.SaveRequestsToFactories();
    // Of the three requests only Guests is stored, and the second pass still leaves one component,
    // not two.
    ASSERT_EQ(storage->ComponentCount(), 1);
    EXPECT_EQ(storage->Components(0)->Name(), "Guests");
  }

  // A disconnect clears the requests, also when saving one fails.
  factories.fail = true;
  source.DataSet()->Open();
  // The error of the failed save reaches the caller, yet the list is already empty when it does.
  EXPECT_THROW(connection.Close(), Exception);
  EXPECT_EQ(requests->Count(), 0);
  factories.fail = false;

  // Connected again, the dataset gets the stored ones.
  connection.Close();  // the failed disconnect left it connected
  connection.Open();
  // One request comes back, since the two others were never stored.
  ASSERT_EQ(requests->Count(), 1);
  EXPECT_EQ(requests->Get(0), "Guests");
  TObject* loaded = requests->GetObject(0);
  EXPECT_NE(As<tRootReq>(loaded), nullptr);
  // Comparing the pointer shows that the second load did not swap the request for an equal new
  // one.
  source.LoadRequests();  // a list that holds requests is left as it is
  EXPECT_EQ(requests->GetObject(0), loaded);
  connection.Close();  // this test dataset leaves its requests to the list's clearing
}

// A form that writes its table data sources; its connection stays with it,
// so the sources' reference to it is resolved before they are loaded.
class TSourcesForm : public TComponent {
 public:
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (As<TTableDataSource>(Components(i)) != nullptr) Proc(Components(i));
  }
};

TEST(TableDataSource, StreamsOutAndBack) {
  // Reading creates components by their class names, so the classes are registered before the
  // stream is read.
  RegisterCommonClasses();
  RegisterClasses({TTableDataSource::StaticClass()});
  RequestFactories factories;
  dbtest::EngineDb db;
  // Counts up with each row: Anna gets 1, Boris 2 and Vera 3. The requests below select by these
  // numbers.
  int32_t id = 0;
  for (const char* name : {"Anna", "Boris", "Vera"})
    dbtest::EngineDb::Add(db.Table("MAIN"), {{"ID", ++id}}, {{"NAME", name}});
  TSourcesForm form;
  form.SetName("Form");
  auto* connection = new TDBSelectConnection(db.db);
  connection->SetName("Conn");
  // The form owns the connection from here on, and it is the one component left at the end of the
  // test.
  form.InsertComponent(connection);
  connection->Open();

  auto* source = new TTableDataSource(&form);
  source->SetName("Source");
  source->SetTableName("MAIN");
  source->SetConnection(connection);
  source->SetJointChange(true);
  source->SetNoIdleOpen(true);
  TStringList* requests = static_cast<TDBTableDataSet*>(source->DataSet())->GetRequests();
  requests->AddObject("Boris",
                      factories.Request(connection, GetSelectStr("ID", slEqual, 2)));
  // The prefix marks a request that is not to be stored, so only Boris is expected after reading.
  requests->AddObject(std::string(kUnsavedRequestPrefix) + "Mine",
                      factories.Request(connection, GetSelectStr("ID", slEqual, 1)));
  // Adds a field through the table spec, so the test can see that the spec is streamed and that
  // its field appears in the reopened dataset.
  auto* nights = new TCustomizedFieldSpec;
  nights->set_Name("Nights");
  TDataTypeSpec* type = CreateDataTypeSpecByDataType(indLongInt);
  type->SetTypeId(indLongInt);
  nights->set_DataTypeSpec(type);
  source->get_TableSpec()->AddFieldSpec(nights);
  source->DataSet()->Open();
  TMemoryStream stream;
  WriteComponentToStream(&stream, &form);
  // The factories lived for the writing only; the dataset keeps its requests.
  EXPECT_EQ(source->ComponentCount(), 1);
  EXPECT_EQ(requests->Count(), 2);
  // Removes the original, so that FindComponent can only find the source read from the stream.
  FreeObject(source);

  stream.SetPosition(0);
  ReadComponentFromStream(&stream, &form);
  auto* back = As<TTableDataSource>(form.FindComponent("Source"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Connection(), connection);
  EXPECT_EQ(back->TableName(), "MAIN");
  EXPECT_TRUE(back->JointChange());
  EXPECT_NE(GetMasterDetailDataChangeHandler(back->DataSet()), nullptr);
  EXPECT_TRUE(back->NoIdleOpen());
  ASSERT_TRUE(back->DataSet()->Active());  // with NoIdleOpen at once
  TStringList* backRequests = static_cast<TDBTableDataSet*>(back->DataSet())->GetRequests();
  ASSERT_EQ(backRequests->Count(), 1);
  EXPECT_EQ(backRequests->Get(0), "Boris");
  // One record out of three, the one with ID 2, shows that the request was loaded before the
  // dataset opened.
  ASSERT_EQ(back->DataSet()->RecordCount(), 1);  // what the stored request selects
  EXPECT_EQ(back->DataSet()->FieldByName("ID")->AsInteger(), 2);
  ASSERT_EQ(back->get_TableSpec()->GetFieldSpecCount(), 1);
  EXPECT_EQ(back->get_TableSpec()->GetFieldSpec(0)->GetFieldName(), "Nights");
  ASSERT_NE(back->DataSet()->FindField("Nights"), nullptr);
  EXPECT_EQ(back->DataSet()->FindField("Nights")->FieldKind(), fkCalculated);
  // Written again, the factory read with it makes way for the new one.
  TMemoryStream again;
  WriteComponentToStream(&again, back);
  EXPECT_EQ(back->ComponentCount(), 1);
  FreeObject(back);

  // Cut short anywhere or damaged: an error or a data source, nothing else
  // left behind.
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  size_t refused = 0;
  LogCapture quiet;  // the damaged requests that fail to recover are logged
  ForEachDamagedCopy(bytes, {0x01, 0x80}, [&](const std::string& copy) {
    TMemoryStream damaged;
    damaged.Write(copy.data(), static_cast<int32_t>(copy.size()));
    damaged.SetPosition(0);
    try {
      ReadComponentFromStream(&damaged, &form);
    } catch (const Exception&) {
      ++refused;
    }
    // Runs backwards because freeing a component takes it out of the form's list and shifts the
    // ones after it.
    for (int i = form.ComponentCount() - 1; i >= 0; --i)
      if (As<TTableDataSource>(form.Components(i)) != nullptr) FreeObject(form.Components(i));
  });
  // A damaged copy may still load, so this is a lower bound: one refusal for each possible cut.
  EXPECT_GE(refused, bytes.size());  // every cut at least
  EXPECT_EQ(form.ComponentCount(), 1);  // the connection
}

}  // namespace

namespace {

TEST(DataSetSynchronizer, OneRequestPerNameThenRequeryOrOpen) {
  dbtest::EngineDb db;
  TDBTestConnection connection(db.db);
  Owned<TDataSet> table(connection.CreateDataSet(nullptr, false));
  auto* ds = static_cast<TRequeryDataSet*>(table.get());
  ds->SetTableName("MAIN");
  ComPtr<IScrollSynchronize> sync(new TDataSetSynchronizer(ds));
  // The dataset is still closed, so this call opens it. Only the two later calls count as
  // requeries, which gives the 2 expected below.
  sync->SyncByKeyValue("ID", Variant(5));
  EXPECT_TRUE(ds->Active());  // opened
  sync->SyncByKeyValue("ID", Variant(6));
  sync->SyncByRecID("3");
  EXPECT_EQ(ds->Requeries, 2);
  TStringList* requests = ds->GetRequests();
  // Three calls leave two requests, because the second key value replaced the request of the first
  // under the same name.
  ASSERT_EQ(requests->Count(), 2);
  EXPECT_EQ(requests->Get(0), kSyncByKeyRequest);
  EXPECT_EQ(requests->Get(1), kSyncByRecIdRequest);
  EXPECT_THROW(sync->SyncByKeyValue("NOPE", Variant(1)), Exception);
  // The test frees the requests itself, since the list does not do it for this dataset.
  for (int i = 0; i < requests->Count(); ++i) FreeObject(requests->GetObject(i));
}

}  // namespace
