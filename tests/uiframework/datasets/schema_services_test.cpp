// Services that reach the schema of an object: the table lookup by name and
// the empty value of a schema field.
#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_intf.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/array_dataset.h"
#include "tests/support/merid_test_connection.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/field_value_utils.h"

namespace {

// The handlers are plain functions installed without a context pointer, so they find the schema
// and its owner through these globals. SetUp points them at the fixture's members before it
// installs the handlers.
TSchemaDef* gSchema = nullptr;
TObject* gOwner = nullptr;

// The application knows the schema of one object only.
void hnd_SchemaOf(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSchemaDef*>(event.Data);
  // For another object the event data stays as it was, so the sender sees that nobody supplied a
  // schema.
  if (data->Obj == gOwner) data->Schema = gSchema;
}
void hnd_SchemaSpecOf(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractDBschemaSpec*>(event.Data);
  if (data->Obj == gOwner) Supports(gSchema, IDBSchemaSpec::IID, data->Spec);
}

class SchemaServices : public ::testing::Test {
 protected:
  void SetUp() override {
    gSchema = schema.get();
    gOwner = connection.get();
    InstallAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(&hnd_SchemaOf));
    InstallAppEventHandler(kEvExtractDBSchemaSpec, ProcToEventHandler(&hnd_SchemaSpecOf));
  }
  void TearDown() override {
    // The handlers have to go before the fixture's members are destroyed, since the globals would
    // otherwise lead a later event to freed objects.
    RemoveAppEventHandler(kEvExtractDBSchemaSpec, ProcToEventHandler(&hnd_SchemaSpecOf));
    RemoveAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(&hnd_SchemaOf));
  }
  Owned<TSchemaDef> schema = ksttest::BuildDemoSchema();
  Owned<TTestConnection> connection = MakeOwned<TTestConnection>();
};

TEST_F(SchemaServices, TablesByNameForAnyObjectWithASchema) {
  TSubSchema* table = nullptr;
  // The schema handlers are already in place here, yet the lookup fails: the service that answers
  // it comes only with StartAppServices.
  EXPECT_FALSE(TryFindSubSchema(connection.get(), "VISITS", table));
  StartAppServices();
  EXPECT_TRUE(TryFindSubSchema(connection.get(), "VISITS", table));
  EXPECT_EQ(table, schema->FindSubSchemaAddr("VISITS"));
  EXPECT_FALSE(TryFindSubSchema(connection.get(), "ROOMS", table));
  // Stopping the services restores the state that the first check of this test relies on, so the
  // tests can run in any order or repeatedly.
  StopAppServices();
}

TEST_F(SchemaServices, EmptyFieldValueOfACodeIsAnEmptyCode) {
  TFieldValue code = EmptyFieldValue(connection.get(), "DOCKINDS", "ВИДДОК");
  EXPECT_EQ(code.DataType, indCode);
  // An empty code is still a value: three zero bytes, not a cleared Variant. The text field below
  // has an empty value instead. An unknown table and an unknown field both raise an error.
  EXPECT_FALSE(code.Value.IsClear());
  EXPECT_EQ(code.Value.ToBytes(), std::string(3, '\0'));
  TFieldValue text = EmptyFieldValue(connection.get(), "DOCKINDS", "НАИМЕН");
  EXPECT_EQ(text.DataType, indASCII);
  EXPECT_TRUE(text.Value.IsEmpty());
  EXPECT_THROW(EmptyFieldValue(connection.get(), "ROOMS", "НАИМЕН"), ESException);
  EXPECT_THROW(EmptyFieldValue(connection.get(), "DOCKINDS", "ЦВЕТ"), ESException);
}

TEST_F(SchemaServices, FieldValuesCarryTheTypeOfTheirFieldSpec) {
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("KIND", ftInteger);
  ds->FieldDefs()->Add("NOTE", ftString, 5);
  ds->AddRow({Variant(3), Variant("x")});
  ds->Open();
  // The answering lambda becomes a plain function pointer and so cannot capture locals; static
  // variables are reachable without a capture. The same holds for kindField.
  static ComPtr<IFieldSpec> kind;
  kind = GetFieldSpecByName(GetTableSpecByName(schema.get(), "DOCKINDS").get(), "ВИДДОК");
  static TField* kindField = nullptr;
  kindField = ds->FieldByName("KIND");
  auto answer = ProcToEventHandler([](void*, TComEvent& e) {
    auto* data = static_cast<TEvent_ExtractFieldSpec*>(e.Data);
    if (data->Obj == kindField) data->Spec = kind;
  });
  InstallAppEventHandler(kEvExtractFieldSpec, answer);
  TFieldValue v = GetFieldValue(ds.get(), "KIND");
  // The data set declares KIND as an integer, but the type comes from the field spec, so the value
  // 3 is reported as indCode. NOTE gets no answer from the handler and is reported as indNone.
  EXPECT_EQ(v.DataType, indCode);
  EXPECT_EQ(v.Value.ToInteger(), 3);
  EXPECT_EQ(GetFieldValue(ds.get(), "NOTE").DataType, indNone);
  ds->Edit();
  SetFieldValue(ds.get(), "NOTE", TFieldValue{Variant("y"), indStr});
  // During an edit the old value still reads x while the current one already reads y; Cancel then
  // drops the change.
  EXPECT_EQ(GetFieldOldValue(ds.get(), "NOTE").Value.ToString(), "x");
  EXPECT_EQ(GetFieldValue(ds.get(), "NOTE").Value.ToString(), "y");
  ds->Cancel();
  RemoveAppEventHandler(kEvExtractFieldSpec, answer);
  // The static pointer outlives this test, so its reference into the schema is released before the
  // fixture frees that schema.
  kind.Reset();
}

}  // namespace
