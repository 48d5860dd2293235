/*
 * Checks the in-memory dataset whose fields are built from a table description. The tests add
 * field specs to the description, open the dataset and look at the fields made from them, at which
 * values count as null, and at how the dataset follows its connection. Changes to a spec have to
 * come before opening, because that is when the fields are set up.
 */
#include "uiframework/datasets/memory_dataset.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "tests/descriptions/schema/schema_test_util.h"
#include "tests/support/error_text.h"
#include "tests/support/merid_test_connection.h"
#include "uiframework/datasets/mdb_fields.h"

namespace {

// Adds a field spec of the given type to the table and returns it, so that a test can still adjust
// its label, alignment or type details before opening the dataset.
TCustomizedFieldSpec* AddField(TTableSpec* table, const std::string& name, DataType type) {
  auto* f = new TCustomizedFieldSpec;
  f->set_Name(name);
  TDataTypeSpec* spec = CreateDataTypeSpecByDataType(type);
  spec->SetTypeId(type);
  f->set_DataTypeSpec(spec);
  table->AddFieldSpec(f);
  return f;
}

TEST(TMemoryDataSet, OpensOnlyWithAFieldSpec) {
  TMemoryDataSet ds;
  EXPECT_EQ(ErrorText<ESException>([&] { ds.Open(); }), _SNeedOneField);
  // Asking for the table description does not help by itself: with no field spec in it the opening
  // is still refused.
  ds.get_TableSpecObj();
  EXPECT_EQ(ErrorText<ESException>([&] { ds.Open(); }), _SNeedOneField);
  ds.Close();  // closing never raises
  AddField(ds.get_TableSpecObj(), "Nights", indLongInt);
  ds.Open();
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.FieldByName("Nights")->DataType(), ftInteger);
}

TEST(TMemoryDataSet, StoredActiveWaitsForLoading) {
  TMemoryDataSet ds;
  AddField(ds.get_TableSpecObj(), "Nights", indLongInt);
  ds.SetComponentState(csLoading, true);
  // During loading the request is only remembered; Loaded() applies it later.
  ds.SetActive(true);
  EXPECT_FALSE(ds.Active());
  // The table description comes from the stored child before the stored
  // Active applies: without one the opening is refused.
  EXPECT_EQ(ErrorText<ESException>([&] { ds.Loaded(); }), _SNeedOneField);
  EXPECT_FALSE(ds.Active());
}

// A stored 0 or single space reads as null, but false in a boolean field remains a value, unlike
// in SFieldIsNull, where it is empty.
TEST(TMemoryDataSet, DbEmptyValuesCountAsNull) {
  TMemoryDataSet ds;
  AddField(ds.get_TableSpecObj(), "Nights", indLongInt);
  AddField(ds.get_TableSpecObj(), "Paid", indBoolean);
  AddField(ds.get_TableSpecObj(), "Name", indASCII);
  ds.Open();
  ds.Append();
  ds.FieldByName("Nights")->SetAsInteger(0);
  ds.FieldByName("Paid")->SetAsBoolean(false);
  ds.FieldByName("Name")->SetAsString(" ");
  ds.Post();
  EXPECT_TRUE(ds.FieldByName("Nights")->IsNull());
  // Null concerns only the question whether a value is there; the number is still readable.
  EXPECT_EQ(ds.FieldByName("Nights")->AsInteger(), 0);
  EXPECT_FALSE(ds.FieldByName("Paid")->IsNull());
  EXPECT_TRUE(ds.FieldByName("Name")->IsNull());
  ds.Edit();
  ds.FieldByName("Nights")->SetAsInteger(2);
  // The answer follows the current value at once, without waiting for Post.
  EXPECT_FALSE(ds.FieldByName("Nights")->IsNull());
  ds.Cancel();
}

TEST(TMemoryDataSet, FieldsAreSetUpFromTheirSpecsAtOpening) {
  TMemoryDataSet ds;
  TCustomizedFieldSpec* sum = AddField(ds.get_TableSpecObj(), "Sum", indDouble);
  // The ampersand, the mark of a shortcut key in captions, does not get into the field's label.
  sum->set_Description("&Сумма");
  sum->set_Alignment(taCenter);
  dynamic_cast<TFloatTypeSpec*>(sum->get_DataTypeSpec())->Precision = 2;
  AddField(ds.get_TableSpecObj(), "Floor", indByte);
  TCustomizedFieldSpec* room = AddField(ds.get_TableSpecObj(), "Room", indCode);
  auto* code = dynamic_cast<TCodeTypeSpec*>(room->get_DataTypeSpec());
  code->BytesForCode = 2;
  code->PosPerPart = 2;
  ds.Open();

  TField* sumField = ds.FieldByName("Sum");
  EXPECT_EQ(sumField->DisplayLabel(), "Сумма");
  EXPECT_EQ(sumField->Alignment(), taCenter);
  // Two decimals; zero not shown.
  EXPECT_EQ(As<TFloatField>(sumField)->DisplayFormat(), "0.00;-0.00;\"\"");
  // The highest byte value, 255, is left out of the range the field accepts.
  EXPECT_EQ(As<TIntegerField>(ds.FieldByName("Floor"))->MaxValue(), 254);
  auto* roomField = As<TMeridDB_BytesField>(ds.FieldByName("Room"));
  ASSERT_NE(roomField, nullptr);
  EXPECT_EQ(roomField->Size(), 2);
  EXPECT_EQ(roomField->Characteristic(), 2);
  ds.Append();
  // Two bytes with two positions per level: "3.12" is stored as 3 and 12 and shown as "03.12".
  roomField->SetText("3.12");
  EXPECT_EQ(roomField->AsString(), "03.12");
  ds.Cancel();
}

// A connection whose schema has the domain "СУММА".
class TSchemaConnection : public TTestConnection {
  KALO_CLASS(TSchemaConnection, TTestConnection)
 public:
  TSchemaConnection() {
    auto* domain = new TDomainSpec;
    domain->set_Name("СУММА");
    TDataTypeSpec* money = CreateDataTypeSpecByDataType(indDouble);
    money->SetTypeId(indDouble);
    domain->set_DataTypeSpec(money);
    // The member keeps the domain alive as long as the connection; the schema's list gets the same
    // pointer.
    domain_.reset(domain);
    schema_.domains.push_back(domain);
  }
  TObject* GetDBSchemaSpecObject() override { return &schema_; }

 private:
  SchemaOfSpecs schema_;
  Owned<TDomainSpec> domain_;
};

// Both datasets share a connection, but only one has a field whose type is found through a domain
// of the connection's schema. Closing the connection takes that description away, so this dataset
// must close, while the other needs nothing from the schema and stays open.
TEST(TMemoryDataSet, DisconnectClosesOnlySchemaBoundDatasets) {
  TSchemaConnection connection;
  TMemoryDataSet plain, bound;
  plain.set_Connection(&connection);
  bound.set_Connection(&connection);
  AddField(plain.get_TableSpecObj(), "Nights", indLongInt);
  AddField(bound.get_TableSpecObj(), "Nights", indLongInt);
  auto* safe = new TSafeDomainedFieldSpec;
  bound.get_TableSpecObj()->AddFieldSpec(safe);
  safe->set_DomainName("СУММА");  // found only in a schema
  connection.Open();
  plain.Open();
  bound.Open();
  EXPECT_EQ(bound.FieldCount(), 2);
  connection.Close();
  EXPECT_TRUE(plain.Active());
  EXPECT_FALSE(bound.Active());
}

TEST(TMemoryDataSet, ForgetsAConnectionThatGoes) {
  TMemoryDataSet ds;
  // Created on the heap so that it can be freed while the dataset still lives.
  auto* connection = new TTestConnection;
  ds.set_Connection(connection);
  EXPECT_EQ(ds.get_TableSpecObj()->get_DBSchemaSpecObject(), connection);
  FreeObject(connection);
  EXPECT_EQ(ds.Connection(), nullptr);
  // The table description reached the connection too, so it also has to let go, or it would hand
  // out a pointer to a freed object.
  EXPECT_EQ(ds.get_TableSpecObj()->get_DBSchemaSpecObject(), nullptr);
}

}  // namespace
