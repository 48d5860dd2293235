/*
 * Checks the helpers that fetch an interface from a dataset, connection or component, and the
 * application-wide functions that can be answered by event handlers. The interface tests work on
 * TIntfDataSet, which implements many interfaces but admits only to those a test lists, so one
 * class can play any combination a helper may meet. Helpers that need an interface raise
 * EInterfaceNotSupported without it, while most Try forms return false. The AppServices tests
 * install handlers and remove them again, because the handlers are application-wide and would
 * otherwise reach later tests. TCreatingConnection supplies the datasets for the creation tests,
 * including one that refuses its table name.
 */
#include "uiframework/datasets/intf_accessors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/lists.h"
#include "platform/classes/memory_dataset.h"
#include "tests/support/array_dataset.h"
#include "tests/support/merid_test_connection.h"
#include "tests/support/table_array_dataset.h"
#include "uiframework/datasets/app_services.h"

namespace {

// A dataset that answers exactly the interfaces it is told to.
class TIntfDataSet : public TComponent,
                     public IMeridDataSet,
                     public ISDataSetLayout,
                     public IMeridRequests,
                     public TUncountedInterface {
  KALO_CLASS(TIntfDataSet, TComponent)
 public:
  // Empty by default: a fresh instance refuses every query, although the class implements the
  // interfaces.
  std::vector<TGUID> answers;
  std::string recId = "1";
  // SafeRefresh copies this into recId, so a value other than "1" plays a refresh that ends on
  // another record.
  std::string recIdAfterRefresh = "1";
  int refreshes = 0;
  Owned<TStringList> requests = MakeOwned<TStringList>();
  Owned<TIntfDataSet> layoutRequests;  // what the layout's GetIMeridRequests gives

  // The list is consulted before the real lookup, and a refused query also nulls the output.
  // Listing an IID is not enough by itself: it must also be among the interfaces named in the
  // lookup below.
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (std::find(answers.begin(), answers.end(), iid) == answers.end()) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    // The first three are not named as direct bases, yet each is matched by its own IID, so a test
    // can admit to IDataSetSafeRefresh alone without admitting to IMeridDataSet.
    return QueryInterfaceOf<IDataSetWithConnection, IDataSetRecId, IDataSetSafeRefresh,
                            IMeridDataSet, ISDataSetLayout, IMeridRequests>(this, iid, out);
  }
  TCustomConnection* GetDBConnection() override { return nullptr; }
  std::string GetTableName() override { return "PERSON"; }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string&) override {}
  std::string GetRecId() override { return recId; }
  int32_t AddRecByRecId(const std::string&, bool) override { return 0; }
  void SafeRefresh() override {
    ++refreshes;
    recId = recIdAfterRefresh;
  }
  bool GetEmptyTable() override { return false; }
  void OpenEmpty() override {}
  void PositionOnMainkeyvalue(const Variant&) override {}
  void Rebuild() override {}
  void Requery() override {}
  void ExcludeRow() override {}
  bool GetFullAccessRights() override { return true; }
  void SetFullAccessRights(bool) override {}
  TSDataSetLayoutStateSet GetState() override { return 0; }
  ComPtr<IMeridRequests> GetIMeridRequests() override {
    ComPtr<IMeridRequests> r;
    // The nested object filters its answers in the same way, so it has to list IMeridRequests::IID
    // itself. Without a nested object the result is an empty pointer.
    if (layoutRequests) Supports(layoutRequests.get(), IMeridRequests::IID, r);
    return r;
  }
  TJoinInfo* GetJoinInfo() override { return nullptr; }
  TSortInfo* GetSortInfo() override { return nullptr; }
  void SetJoinInfo(TJoinInfo*) override {}
  void SetSortInfo(TSortInfo*) override {}
  void ApplyNewInfo(TSDataSetLayoutState) override {}
  tRootReq* CreateCompositeRequest() override { return nullptr; }
  TStringList* GetRequests() override { return requests.get(); }
  void ValidateRequests() override {}
};

// Returns the message of the expected exception type only; any other exception passes through and
// fails the test. A call that raises nothing yields a text that matches no expected message, so a
// missing exception shows up as an ordinary mismatch.
std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const EInterfaceNotSupported& e) {
    return e.Message();
  }
  return "(no error)";
}

// The wording depends on what was passed: null gives "из nil", a connection "Соединение", a
// dataset "Набор данных" and another component "Обьект класса", the last three followed by the
// class name of the object. Texts are compared in full, so changing a message in the helpers means
// changing it here.
TEST(IntfAccessors, GetFormsRaiseWithTheMessageOfTheObjectsKind) {
  auto connection = MakeOwned<TCustomConnection>();
  auto dataSet = MakeOwned<TArrayDataSet>();
  auto component = MakeOwned<TComponent>();
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[] { GetTableName(nullptr); }, "Невозможно извлечь интерфейс IDataSetWithConnection из nil"},
      {[] { GetIConnection(nullptr); }, "Невозможно извлечь интерфейс IMeridConnection из nil"},
      {[&] { GetIConnection(connection.get()); },
       "Соединение TCustomConnection не поддерживает интерфейс IMeridConnection"},
      {[&] { GetISQLSupport(connection.get()); },
       "Соединение TCustomConnection не поддерживает интерфейс ISQLSupport"},
      {[&] { RequeryDataSet(dataSet.get()); },
       "Набор данных TArrayDataSet не поддерживает интерфейс IMeridDataSet"},
      {[&] { SafeRefresh(dataSet.get()); },
       "Набор данных TArrayDataSet не поддерживает интерфейс IDataSetSafeRefresh"},
      {[&] { GetIRequests(component.get()); },
       "Обьект класса TComponent не поддерживает интерфейс IMeridRequests"},
      {[] { GetIRequests(nullptr); }, "Невозможно извлечь интерфейс IMeridRequests из nil"},
      {[] {
         // This Try form raises on null, unlike TryGetIDataSetWithConnection and
         // TryGetAuthorization, which return false for it in the next test.
         std::string id;
         TryGetDataSetRecId(nullptr, id);
       },
       "Невозможно извлечь интерфейс IDataSetRecId из nil"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message);
}

TEST(IntfAccessors, TryFormsAnswerFalseAndClearTheirOutput) {
  auto dataSet = MakeOwned<TArrayDataSet>();
  // Starts with a value so that the check for "" proves the failed call cleared it, not that it
  // was empty all along.
  std::string name = "old";
  EXPECT_FALSE(TryGetTableName(dataSet.get(), name));
  EXPECT_EQ(name, "");
  ComPtr<IDataSetWithConnection> intf;
  EXPECT_FALSE(TryGetIDataSetWithConnection(nullptr, intf));
  TAuthorization* auth = nullptr;
  EXPECT_FALSE(TryGetAuthorization(nullptr, auth));

  TIntfDataSet answering;
  // One listed interface is enough to read the table name; the object still refuses the others.
  answering.answers = {IDataSetWithConnection::IID};
  EXPECT_TRUE(TryGetTableName(&answering, name));
  EXPECT_EQ(name, "PERSON");
}

// The change is found by comparing the record id before and after the refresh. "1" to "1" is no
// change and "1" to "2" is one; in the third case the id also moves to "2", but without
// IDataSetRecId it cannot be read, so the answer is "not changed".
TEST(IntfAccessors, SafeRefreshTellsWhetherTheRecordChanged) {
  struct Case {
    bool withRecId;
    const char* after;
    bool changed;
  };
  const Case cases[] = {{true, "1", false}, {true, "2", true}, {false, "2", false}};
  for (const Case& c : cases) {
    TIntfDataSet ds;
    ds.answers = {IDataSetSafeRefresh::IID};
    if (c.withRecId) ds.answers.push_back(IDataSetRecId::IID);
    ds.recIdAfterRefresh = c.after;
    // Seeded with the opposite of the expected answer, so a helper that never writes its output
    // fails in each case.
    bool changed = !c.changed;
    EXPECT_TRUE(TrySafeRefresh(&ds, changed));
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(ds.refreshes, 1);
  }
  // With no interface listed, the call returns false and also resets the output from true to
  // false. The form without an output gives the same result.
  TIntfDataSet none;
  bool changed = true;
  EXPECT_FALSE(TrySafeRefresh(&none, changed));
  EXPECT_FALSE(changed);
  EXPECT_FALSE(TrySafeRefresh(&none));
}

TEST(IntfAccessors, RequestsComeFromTheObjectOrItsLayout) {
  TIntfDataSet ds;
  // The dataset implements IMeridRequests but does not admit to it, which forces the helper to
  // take the way through ISDataSetLayout.
  ds.answers = {ISDataSetLayout::IID};
  ds.layoutRequests = MakeOwned<TIntfDataSet>();
  ds.layoutRequests->answers = {IMeridRequests::IID};
  // Both objects own a request list, so comparing the list's address proves that the layout's
  // object answered and not the dataset.
  EXPECT_EQ(GetIRequests(&ds)->GetRequests(), ds.layoutRequests->requests.get());

  TComponent request;
  AddDataSetRequest(&ds, &request);
  TStringList* list = ds.layoutRequests->requests.get();
  ASSERT_EQ(list->Count(), 1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // What follows the brace is left unchecked.
  EXPECT_EQ(list->Get(0).rfind("MeridDBIntf.AddDataSetRequest_{", 0), 0u);
  EXPECT_EQ(list->GetObject(0), &request);
}

TEST(AppServices, DataExistsForOpenDataSetsWithRecordsAndFieldsWithData) {
  // Paired with StopAppServices at the end of the test.
  StartAppServices();
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("Note", ftMemo);
  EXPECT_FALSE(IsDataExists(ds.get()));  // closed
  ds->Open();
  EXPECT_FALSE(IsDataExists(ds.get()));  // empty
  ds->Append();
  // A dataset has data as soon as it holds a record, whatever is in it. A field needs more than
  // blanks: three spaces do not count, " a " further down does.
  ds->FieldByName("Note")->SetAsString("   ");
  ds->Post();
  EXPECT_TRUE(IsDataExists(ds.get()));
  EXPECT_FALSE(IsDataExists(ds->FieldByName("Note")));  // blanks only
  ds->Edit();
  ds->FieldByName("Note")->SetAsString(" a ");
  ds->Post();
  EXPECT_TRUE(IsDataExists(ds->FieldByName("Note")));
  // Neither a dataset nor a field, so the answer stays false until a handler speaks for it.
  TComponent other;
  EXPECT_FALSE(IsDataExists(&other));

  // A handler installed after the start is reached through the cached entry.
  auto yes = ProcToEventHandler([](void*, TComEvent& e) {
    // The answer travels back inside the event: Data points to the caller's structure, and Handled
    // marks the question as answered.
    static_cast<TEvent_IsDataExists*>(e.Data)->Result = true;
    e.Handled = true;
  });
  InstallAppEventHandler(kEvIsDataExists, yes);
  EXPECT_TRUE(IsDataExists(&other));
  // Removal takes the same handler value that was installed. The answer returning to false shows
  // that the handler alone had made it true.
  RemoveAppEventHandler(kEvIsDataExists, yes);
  EXPECT_FALSE(IsDataExists(&other));
  StopAppServices();
}

TEST(AppServices, ConnectionsAreFoundByEvent) {
  EXPECT_EQ(GetDataBaseConnection(), nullptr);
  // Static because the handler lambda captures nothing, and a local static can be used inside it
  // without a capture.
  static TCustomConnection* answering = nullptr;
  auto connection = MakeOwned<TCustomConnection>();
  answering = connection.get();
  auto add = ProcToEventHandler([](void*, TComEvent& e) {
    static_cast<TEvent_FindConnections*>(e.Data)->Connections.push_back(answering);
  });
  InstallAppEventHandler(kEvFindConnections, add);
  EXPECT_EQ(GetDbConnections(), TConnectionsOpenArray{connection.get()});
  EXPECT_EQ(GetDataBaseConnection(), connection.get());
  // Must come before the connection is freed at the end of the test, or a later search would
  // collect a dangling pointer.
  RemoveAppEventHandler(kEvFindConnections, add);
  // The default of dataset creation needs the connection's IMeridConnection.
  EXPECT_THROW(CreateDataSet(connection.get(), "PERSON", nullptr, true), EInterfaceNotSupported);
}

// A connection whose datasets are array datasets that know their table.
class TCreatingConnection : public TTestConnection, public IMeridConnection {
  KALO_CLASS(TCreatingConnection, TTestConnection)
 public:
  // Answers IMeridConnection only and does not fall back on the base class, so interfaces the base
  // may offer are not reachable from here.
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IMeridConnection>(this, iid, out);
  }
  TDataSet* CreateDataSet(TComponent* Owner, bool) override {
    // TArrayDataSet does not offer IDataSetWithConnection, so giving it a table name fails after
    // the object has already been created. That is the moment the freeing test needs.
    if (withoutTable) return new TArrayDataSet(Owner);
    return new TTableArrayDataSet(Owner);
  }
  bool withoutTable = false;  // datasets that cannot take a table name
  bool FindRecByKey(const std::string&, const std::string&, const void*,
                    const std::vector<std::string>&, tSimTable*&, bool) override {
    return false;
  }
  bool IsTBDSubSchema(TSubSchema*) override { return false; }
  std::string UserName() override { return "admin"; }
  ComPtr<IDBSchemaSpec> GetDBSchemaSpec() override { return nullptr; }
  TAuthorization* GetAuthorization() override { return nullptr; }
  bool FieldIsNull(TField*) override { return true; }
  TObject* GetDBSchemaSpecObject() override { return nullptr; }
  bool IsPerformingAsyncRequest() override { return false; }
  std::string GetSchema() override { return ""; }
  void SetSchema(const std::string&) override {}
};

TEST(AppServices, DataSetsAreCreatedByTheConnectionWithTheirTableName) {
  auto connection = MakeOwned<TCreatingConnection>();
  auto owner = MakeOwned<TComponent>();
  TDataSet* ds = CreateDataSet(connection.get(), "PERSON", owner.get(), true);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->Owner(), owner.get());
  // Read back through the dataset's own interface, which shows that the name was handed over after
  // creation; the connection's CreateDataSet never receives it.
  EXPECT_EQ(GetTableName(ds), "PERSON");
  TAuthorization* auth = nullptr;
  // Here the interface is present but its GetAuthorization returns null, and that counts as no
  // authorization.
  EXPECT_FALSE(TryGetAuthorization(connection.get(), auth));
}

// A dataset that cannot take its table name is freed before the error
// passes on: neither its owner nor the leak checker finds it afterwards.
TEST(AppServices, ADataSetRefusingItsTableNameIsFreed) {
  auto connection = MakeOwned<TCreatingConnection>();
  connection->withoutTable = true;
  auto owner = MakeOwned<TComponent>();
  EXPECT_THROW(CreateDataSet(connection.get(), "PERSON", owner.get(), true),
               EInterfaceNotSupported);
  // The dataset was created with this owner, so a count of zero means it was really destroyed and
  // not just abandoned.
  EXPECT_EQ(owner->ComponentCount(), 0);
  EXPECT_THROW(CreateDataSet(connection.get(), "PERSON", nullptr, true), EInterfaceNotSupported);
}

}  // namespace
