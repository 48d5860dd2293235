/*
 * Checks how a schema or a table is found from another object, and how a field is judged secret.
 * The fixture starts the lookups and builds the demo schema; the tests install handlers on the
 * event bus and hand them their data as a void pointer. Handlers, the connection lookup and the
 * secrecy default are not tied to a test's local objects, so what a test sets has to be taken
 * back.
 */
#include "descriptions/schema/ks_descr.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "tests/descriptions/schema/kst_test_util.h"

namespace {

class SchemaLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    StartSchemaLookups();
    schema = ksttest::BuildDemoSchema();
    guests = schema->FindSubSchemaAddr("GUESTS");
  }
  void TearDown() override {
    SetConnectionLookup({});
    StopSchemaLookups();
  }
  Owned<TSchemaDef> schema;
  // Points into schema, which owns the table, so it is valid as long as the schema is.
  TSubSchema* guests = nullptr;
};

TEST_F(SchemaLookups, SchemaAndTableOfObjects) {
  TSchemaDef* found = nullptr;
  EXPECT_TRUE(TryExtractSchemaDef(guests, found));
  EXPECT_EQ(found, schema.get());
  TSBaseClass unrelated;
  EXPECT_FALSE(TryExtractSchemaDef(&unrelated, found));
  EXPECT_THROW(ExtractSchemaDef(&unrelated), ECantExtract);

  TSubSchema* table = nullptr;
  EXPECT_TRUE(TryExtractSubSchema(guests, table));
  EXPECT_EQ(table, guests);
  int sent = 0;
  auto count = [](void* n, TComEvent&) { ++*static_cast<int*>(n); };
  InstallAppEventHandler(kEvExtractSubSchema, ProcToEventHandler(&sent, +count));
  // A null object is answered without sending the event: the counter stays 0. The handler is a
  // plain function pointer, which rules out captures, so the counter travels as the handler's
  // data.
  EXPECT_FALSE(TryExtractSubSchema(nullptr, table));
  EXPECT_EQ(sent, 0);
  RemoveAppEventHandler(kEvExtractSubSchema, ProcToEventHandler(&sent, +count));

  EXPECT_TRUE(TryFindSubSchema(schema.get(), "VISITS", table));
  EXPECT_EQ(table, schema->FindSubSchemaAddr("VISITS"));
  // A table serves as the starting point too; the search covers its whole schema, not just the
  // table itself.
  EXPECT_TRUE(TryFindSubSchema(guests, "DOCKINDS", table));
  EXPECT_FALSE(TryFindSubSchema(&unrelated, "VISITS", table));
  EXPECT_THROW(FindSubSchema(schema.get(), "ROOMS"), ECantExtract);
}

// A dataset whose connection knows the schema.
TSBaseClass* gConnection = nullptr;
TSBaseClass* gDataSet = nullptr;

TEST_F(SchemaLookups, SchemaThroughTheConnection) {
  TSBaseClass connection;
  TSBaseClass dataSet;
  gConnection = &connection;
  gDataSet = &dataSet;
  TSchemaDef* s = schema.get();
  auto answer = [](void* schema, TComEvent& event) {
    auto* data = static_cast<TEvent_ExtractSchemaDef*>(event.Data);
    if (data->Obj == gConnection) {
      data->Schema = static_cast<TSchemaDef*>(schema);
      event.Handled = true;
    }
  };
  // The data set does not know its schema. The lookup leads from it to the connection, and the
  // event is then sent for the connection, which is the one object the handler answers for.
  TConnectionLookup lookup;
  lookup.IsConnection = [](TObject* obj) { return obj == gConnection; };
  lookup.TryExtractConnection = [](TObject* obj, TObject*& c) {
    c = obj == gDataSet ? gConnection : nullptr;
    return c != nullptr;
  };
  SetConnectionLookup(lookup);
  InstallAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(s, +answer));
  TSchemaDef* found = nullptr;
  EXPECT_TRUE(TryExtractSchemaDef(&dataSet, found));
  EXPECT_EQ(found, s);
  TSBaseClass unrelated;
  EXPECT_FALSE(TryExtractSchemaDef(&unrelated, found));
  RemoveAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(s, +answer));
}

TEST_F(SchemaLookups, SecretFields) {
  EXPECT_FALSE(IsSecretField(schema.get(), "GUESTS", "ИМЯ"));
  CheckSecretField(schema.get(), "GUESTS", "ИМЯ");
  // Closed by default: nothing is shown before the access layer answers.
  SetSecretFieldDefault(true);
  EXPECT_TRUE(IsSecretField(schema.get(), "GUESTS", "ИМЯ"));
  auto answer = [](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_SchemaDef_IsSecretField*>(event.Data);
    data->Answer = data->FieldName == "ФАМИЛИЯ";
  };
  // An answer from the handler overrides the default: with the default closed, ИМЯ becomes
  // readable again and ФАМИЛИЯ stays refused.
  InstallEventHandler(schema.get(), kEvIsSecretField, ProcToEventHandler(+answer));
  EXPECT_FALSE(IsSecretField(schema.get(), "GUESTS", "ИМЯ"));
  try {
    CheckSecretField(schema.get(), "GUESTS", "ФАМИЛИЯ");
    FAIL();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Запрещен доступ к полю GUESTS.ФАМИЛИЯ.");
  }
  RemoveEventHandler(schema.get(), kEvIsSecretField, ProcToEventHandler(+answer));
  SetSecretFieldDefault(false);
}

}  // namespace
