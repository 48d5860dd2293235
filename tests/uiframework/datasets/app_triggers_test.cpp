/*
 * Checks the triggers that fill in a record before it is written: the technical fields, the
 * phonetic companions of text fields and the empty values put in place of nulls. One test posts to
 * a real engine table; the others hand a dataset with a pending insert to the trigger container
 * and read the fields back from the unposted record. What a field or dataset is described as comes
 * from handlers on the application's event list, which the tests install and must take out again.
 * The user's code is a global that the tests set and put back to 0.
 */
#include "uiframework/datasets/app_triggers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/text/phonetic.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_items.h"
#include "descriptions/snd_name.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/array_dataset.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/merid_test_connection.h"
#include "uiframework/datasets/data_defaults.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

// A table dataset whose change the trigger chain of its connection runs;
// storing only counts.
class TTriggeredDataSet : public TArrayDataSet,
                          public IDataSetWithConnection,
                          public ICommitDataChange {
  KALO_CLASS(TTriggeredDataSet, TArrayDataSet)
 public:
  // Answers for the two added interfaces, so that code holding only the dataset can ask for its
  // table name and its storing step.
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection, ICommitDataChange>(this, iid, out);
  }
  // Null will do here: the fixture passes the dataset to the trigger container itself, so the
  // chain is not reached through this connection.
  TCustomConnection* GetDBConnection() override { return nullptr; }
  std::string GetTableName() override { return "GUEST"; }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string&) override {}
  // Nothing leaves the record buffer, so the values set by the triggers can be read from the
  // pending record after the chain has run.
  void DoCommitDataChange(TMeridDB_DataChange_Operation) override { ++stored; }
  int stored = 0;
};

// The fields of the data layer's text type, as the schema would describe
// them.
struct TextFieldSpecs {
  // The handler is bound to this object's address, so the object must stay where it is until the
  // destructor removes it.
  explicit TextFieldSpecs(std::set<std::string> names) : names_(std::move(names)) {
    spec_->set_Name("TEXT");
    auto* type = new TDataTypeSpec;
    type->SetTypeId(indASCII);
    spec_->set_DataTypeSpec(type);
    InstallAppEventHandler(kEvExtractFieldSpec, Handler());
  }
  ~TextFieldSpecs() { RemoveAppEventHandler(kEvExtractFieldSpec, Handler()); }
  // Built anew for installing and for removing; the removal relies on the same object and function
  // making an equal handler.
  TComEventHandler Handler() { return ProcToEventHandler(this, &Answer); }
  static void Answer(void* self, TComEvent& event) {
    auto* me = static_cast<TextFieldSpecs*>(self);
    auto* data = static_cast<TEvent_ExtractFieldSpec*>(event.Data);
    auto* field = As<TField>(data->Obj);
    // A field that is not listed, or an object that is no field, leaves the event as it came; the
    // listed names all share one spec.
    if (field != nullptr && me->names_.count(field->FieldName()) != 0) {
      data->Spec = ComPtr<IFieldSpec>(me->spec_.get());
    }
  }
  std::set<std::string> names_;
  Owned<TCustomizedFieldSpec> spec_{new TCustomizedFieldSpec};
};

// Members are destroyed in reverse order: the dataset, then the reference to the trigger
// container, then the connection it was taken from.
struct TriggerFixture : ::testing::Test {
  // The framework's answer registers the triggers for a connection that
  // asks for the feature.
  void SetUp() override {
    UserPrivateCode = 4711;
    // The feature needs to be on only while the connection opens, and the parameter asking for it
    // must be added before that. The triggers registered then stay with the connection after the
    // feature is switched off.
    InstallAppTriggersFeature(true);
    connection->ConnectParams()->Add(std::string(kDBFeaturesParam) + "=" +
                                     std::string(kAppTriggersFeature));
    connection->Open();
    InstallAppTriggersFeature(false);
    // A fatal failure here skips the test body, so Commit never runs with a null container.
    ASSERT_TRUE(Supports(connection.get(), ITriggerContainer::IID, triggers));
  }
  void TearDown() override { UserPrivateCode = 0; }

  // Runs the chain for the dataset's pending change and posts nothing.
  void Commit(TMeridDB_DataChange_Operation op) { triggers->CommitDataChange(ds.get(), op); }

  Owned<TTestConnection> connection = MakeOwned<TTestConnection>();
  ComPtr<ITriggerContainer> triggers;
  Owned<TTriggeredDataSet> ds = MakeOwned<TTriggeredDataSet>();
};

// GUESTLOG: NAME (text 20) and the technical fields
// "ДатаПост.", "ДатаИзмен.", "ВремяИзмен" (dates and a time), "КтоВвел",
// "Ответств." (large integers).
TSchemaDef* TechnicalSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  TSubSchema* t = dbtest::AddTable(d, "GUESTLOG", "", kSubKindEngine);
  const struct {
    const char* name;
    DataType type;
    int size;
  } fields[] = {{"NAME", indASCII, 20},          {kFldEntryDate, indDate, 10},    {kFldChangeDate, indDate, 10},
                {kFldChangeTime, indTime, 8},    {kFldEnteredBy, indLargeInt, 20},
                {kFldResponsible, indLargeInt, 20}};
  for (const auto& f : fields) {
    dbtest::Use(t, dbtest::AddSchemaField(d, new tpSchemaField(d), f.name, "", f.type, f.size),
                kSfData);
  }
  t->PutModeOpen(7);
  return d;
}

// Over an engine table the triggers run before the record changer writes.
TEST(EngineTriggers, TechnicalFieldsOnInsertAndModify) {
  dbtest::EngineDb db{&TechnicalSchema};
  TDBSelectConnection connection{db.db};
  // Registered directly, without the feature parameter that the fixture goes through.
  RegisterApplicationTriggers(&connection);
  UserPrivateCode = 4711;
  const SDate today = Today();
  Owned<TDataSet> ds(OpenTable(&connection, "GUESTLOG"));
  ds->Insert();
  ds->FieldByName("NAME")->SetAsString("Иванов");
  ds->Post();
  auto date = [&](const char* name) { return DateTimeToSDate(ds->FieldByName(name)->AsDateTime()); };
  EXPECT_EQ(date(kFldEntryDate), today);
  EXPECT_EQ(date(kFldChangeDate), today);
  EXPECT_EQ(ds->FieldByName(kFldEnteredBy)->AsLargeInt(), 4711);
  EXPECT_EQ(ds->FieldByName(kFldResponsible)->AsLargeInt(), 4711);
  // A later change stamps only the change fields.
  UserPrivateCode = 99;
  ds->Edit();
  // Both dates are set by hand to day 100 to tell the stamps apart: the entry date keeps 100,
  // while the change date is overwritten with today.
  ds->FieldByName(kFldEntryDate)->SetAsDateTime(SDateToDateTime(100));
  ds->FieldByName(kFldChangeDate)->SetAsDateTime(SDateToDateTime(100));
  ds->Post();
  // A second dataset shows what reached the table, not what the first one still holds.
  Owned<TDataSet> again(OpenTable(&connection, "GUESTLOG"));
  EXPECT_EQ(DateTimeToSDate(again->FieldByName(kFldEntryDate)->AsDateTime()), 100);
  EXPECT_EQ(DateTimeToSDate(again->FieldByName(kFldChangeDate)->AsDateTime()), today);
  EXPECT_EQ(again->FieldByName(kFldEnteredBy)->AsLargeInt(), 4711);
  EXPECT_EQ(again->FieldByName(kFldResponsible)->AsLargeInt(), 99);
  // There is no fixture here to put the global back for later tests.
  UserPrivateCode = 0;
}

// The record changer stamps the technical fields of engine tables itself,
// so the exclusions are seen on a dataset that only counts its writes.
TEST_F(TriggerFixture, TechnicalFieldExclusions) {
  ds->FieldDefs()->Add(kFldEntryDate, ftDate);
  ds->FieldDefs()->Add(kFldChangeDate, ftDate);
  ds->Open();
  ds->Insert();
  const SDate today = Today();
  // Exclusions: all, or names in any letter case; they last one change.
  struct Case {
    const char* attr;
    SDate entry;
    SDate change;
  };
  // "*" keeps both dates at 100. The second case names the change date, so only the entry date
  // becomes today. The third is a list split by character 1: "x" matches no field and is passed
  // over, and the entry date keeps its 100.
  const Case cases[] = {{"*", 100, 100}, {"дАТАиЗМЕН.", today, 100}, {"x\1ДАТАПОСТ.", 100, today}};
  for (const Case& k : cases) {
    // Every round reuses the same pending insert, so the stamps of the round before must be wiped
    // first.
    ds->FieldByName(kFldEntryDate)->SetAsDateTime(SDateToDateTime(100));
    ds->FieldByName(kFldChangeDate)->SetAsDateTime(SDateToDateTime(100));
    ds->set_Attr(kAttrNoTechFields, Variant(std::string(k.attr)));
    Commit(DC_INSERT);
    EXPECT_EQ(DateTimeToSDate(ds->FieldByName(kFldEntryDate)->AsDateTime()), k.entry) << k.attr;
    EXPECT_EQ(DateTimeToSDate(ds->FieldByName(kFldChangeDate)->AsDateTime()), k.change) << k.attr;
    // The chain has used up the exclusion, so the next change would be stamped again.
    EXPECT_TRUE(ds->get_Attr(kAttrNoTechFields).IsNull());
  }

  // A delete stamps nothing.
  ds->FieldByName(kFldChangeDate)->SetAsDateTime(SDateToDateTime(100));
  // No exclusion is left by now, so the date keeps its 100 because of the operation alone.
  Commit(DC_DELETE);
  EXPECT_EQ(DateTimeToSDate(ds->FieldByName(kFldChangeDate)->AsDateTime()), 100);
  ds->Cancel();
}

TEST_F(TriggerFixture, PhoneticCompanions) {
  TextFieldSpecs texts({"Фамилия", kFldSearchKey, kFldSound, "Имя", "Город"});
  // The order of the fields is what is tested: the search key and the sound belong to the surname
  // before them, even with a number in between.
  ds->FieldDefs()->Add("Фамилия", ftString, 30);
  ds->FieldDefs()->Add("Номер", ftInteger);  // not text: passed over
  ds->FieldDefs()->Add(kFldSearchKey, ftString, 30);
  ds->FieldDefs()->Add(kFldSound, ftString, 10);
  ds->FieldDefs()->Add("Имя", ftString, 30);
  ds->FieldDefs()->Add("Город", ftString, 30);
  ds->Open();
  ds->Insert();
  const std::string surname = "Иванова";
  ds->FieldByName("Фамилия")->SetAsString(surname);
  ds->FieldByName("Имя")->SetAsString("Анна");
  Commit(DC_INSERT);
  EXPECT_EQ(ds->FieldByName(kFldSearchKey)->AsString(), StrToOSK_ANSI(surname));
  EXPECT_FALSE(ds->FieldByName(kFldSearchKey)->AsString().empty());
  // Soundex takes OEM text, so the surname is converted on the way in and the code on the way out.
  EXPECT_EQ(ds->FieldByName(kFldSound)->AsString(), os::OemToAnsi(Soundex(os::AnsiToOem(surname))));
  EXPECT_EQ(ds->FieldByName(kFldSound)->AsString().size(), 4u);
  // "Имя" is followed by a plain text field: it has no companions, and the
  // plain field gets only the flush's blank.
  EXPECT_EQ(ds->FieldByName("Город")->AsString(), " ");
  // Still the surname's key: "Анна", which comes later, has not replaced it.
  EXPECT_EQ(ds->FieldByName(kFldSearchKey)->AsString(), StrToOSK_ANSI(surname));
  ds->Cancel();
}

TEST_F(TriggerFixture, NullsBecomeEmptyValuesBeforeTheWrite) {
  ds->FieldDefs()->Add("S", ftString, 10);
  ds->FieldDefs()->Add("I", ftInteger);
  ds->FieldDefs()->Add("L", ftLargeint);
  ds->FieldDefs()->Add("B", ftBoolean);
  ds->FieldDefs()->Add("F", ftFloat);
  ds->FieldDefs()->Add("D", ftDate);
  ds->FieldDefs()->Add("R", ftString, 10);
  ds->Open();
  // A read-only field is passed over by the flush and stays null, as checked below.
  ds->FieldByName("R")->SetReadOnly(true);
  ds->Insert();
  // A value already given must survive; only nulls are replaced.
  ds->FieldByName("I")->SetValue(Variant(5));
  Commit(DC_INSERT);
  EXPECT_EQ(ds->FieldByName("S")->AsString(), " ");
  EXPECT_EQ(ds->FieldByName("I")->AsInteger(), 5);
  EXPECT_EQ(ds->FieldByName("L")->AsLargeInt(), 0);
  // Checked apart from the value, since reading false alone might not tell a stored false from a
  // null.
  EXPECT_FALSE(ds->FieldByName("B")->IsNull());
  EXPECT_FALSE(ds->FieldByName("B")->AsBoolean());
  EXPECT_EQ(ds->FieldByName("F")->AsFloat(), 0.0);
  EXPECT_EQ(ds->FieldByName("D")->AsDateTime(), SDateToDateTime(0));
  EXPECT_TRUE(ds->FieldByName("R")->IsNull());
  ds->Cancel();

  // A DB object's own fields are left alone: its parts' datasets flush.
  struct Object {
    TObject* dataSet;
    Owned<TDBObjectSpec> spec{new TDBObjectSpec};
  } object{ds.get()};
  auto answer = ProcToEventHandler(&object, [](void* self, TComEvent& e) {
    auto* me = static_cast<Object*>(self);
    auto* data = static_cast<TEvent_ExtractDBObjectSpec*>(e.Data);
    // Only this dataset is answered for, compared by identity.
    if (data->Obj == me->dataSet) data->Spec = me->spec.get();
  });
  InstallAppEventHandler(kEvExtractDBObjectSpec, answer);
  ds->Insert();
  Commit(DC_INSERT);
  // The same insert gave "S" a blank above; with the dataset described as a DB object it stays
  // null.
  EXPECT_TRUE(ds->FieldByName("S")->IsNull());
  // The handler points at the local object, so it must be gone before the test returns.
  RemoveAppEventHandler(kEvExtractDBObjectSpec, answer);
  ds->Cancel();
}

}  // namespace
