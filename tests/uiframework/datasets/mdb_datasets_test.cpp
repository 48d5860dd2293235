/*
 * Checks how the stored bytes of a record become dataset field values and back, and how a dataset
 * over a single record behaves. The conversion tests build a record from hand-written bytes, open
 * a dataset on it and compare bytes and values on both sides. The dataset tests edit, insert, post
 * and cancel through fields and read the record itself to see what was written. The last test
 * opens a table by name: it starts the schema lookups, installs a handler that answers for its
 * connection, and undoes both at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/coding.h"
#include "core/bus/bus.h"
#include "descriptions/schema/ks_descr.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/error_text.h"
#include "tests/support/merid_test_connection.h"
#include "tests/support/fixed_bytes.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/mdb_fields.h"
#include "uiframework/datasets/mdb_values.h"

namespace {


// One field per stored form, with a value written byte by byte.
struct StoredCase {
  uint8_t type;
  uint16_t length;
  std::string stored;
};

// The position in this list becomes the field's position in the dataset, and the round-trip test
// picks fields 0, 10, 12 and 13 by number, so a new case belongs at the end. Values holding zero
// bytes are built with an explicit length, because a plain literal would stop at the first zero.
std::vector<StoredCase> StoredCases() {
  // 1.5 as the 6-byte real: exponent 0x81, sign clear, fraction 0x40 at the top.
  const std::string real48("\x81\0\0\0\0\x40", 6);
  // 2.25 as the 10-byte extended: mantissa 0x9000..., exponent 0x4000.
  const std::string ext80 = Fixed64(0x9000000000000000ULL) + Fixed16(0x4000);
  const std::string bcd = BcdToBytes(StrToBcd("-12.5"));
  return {
      {indASCII, 5, std::string("\xA0\xAB\x20x\0\0", 6)},  // OEM "ал x"
      {indBoolean, 0, "\x01"},
      {indDate, 0, Fixed16(45000)},
      {indTime, 0, Fixed32(3723)},
      {indShortInt, 0, "\xF6"},
      {indByte, 0, "\xF6"},
      {indInteger, 0, Fixed16(0x8001)},
      {indWord, 0, Fixed16(65534)},
      {indLongInt, 0, Fixed32(0x80000001)},
      {indSingle, 0, Fixed32(0x40200000)},  // 2.5
      {indReal, 0, real48},
      {indDouble, 0, Fixed64(0xC00E000000000000ULL)},  // -3.75
      {indExtended, 0, ext80},
      {indComp, 0, Fixed64(static_cast<uint64_t>(-7))},
      {indLargeInt, 0, Fixed64(1ULL << 40)},
      {indCode, 3, "\x01\x02\x03"},
      {indRecordId, 4, std::string("\x03\0\x01\0", 4)},
      {indBcd, 34, bcd},
  };
}

// Builds a record with one field for each case and puts the given bytes into it. The fields must
// all be added before AllocateRecord, since the bytes are copied into the laid-out record
// afterwards. The caller owns the result and has to keep it alive while a dataset uses it.
Owned<tMemRecord> RecordOf(const std::vector<StoredCase>& cases) {
  auto rec = MakeOwned<tMemRecord>(static_cast<int16_t>(cases.size()), "Test", "TEST");
  for (size_t i = 0; i < cases.size(); ++i)
    rec->AddField(cases[i].type, cases[i].length, "F" + std::to_string(i + 1), "", "");
  rec->AllocateRecord();
  for (size_t i = 0; i < cases.size(); ++i) {
    // Record fields are numbered from 1, while the vector and the dataset's fields count from 0.
    auto n = static_cast<int16_t>(i + 1);
    // The stored size may exceed the declared length: the text field of length 5 takes 6 bytes,
    // the last for its closing zero.
    EXPECT_EQ(rec->FieldLen(n), cases[i].stored.size()) << i;
    // A wrong length is only reported above, so the copy takes the smaller size and neither reads
    // past the case nor writes past the field.
    std::memcpy(rec->GetFieldAddr(n), cases[i].stored.data(),
                std::min<size_t>(rec->FieldLen(n), cases[i].stored.size()));
  }
  return rec;
}

// Takes a copy of the whole record, zero bytes included, which stays as a snapshot when the record
// changes later.
std::string RecordBytes(tIARecord* rec) {
  return std::string(rec->GetDataPtr(), rec->RecordLen());
}

// Sends each value from the record into a field buffer and from there back to stored form. Equal
// bytes at the end show that neither direction loses anything, for instance the sign of 0x80000001
// or the high half of 1 << 40.
TEST(MdbValues, EveryStoredFormGoesThroughItsFieldBufferUnchanged) {
  auto cases = StoredCases();
  auto rec = RecordOf(cases);
  TMeridDB_Record ds;
  ds.SetDBRecord(rec.get());
  ds.Open();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].type));
    TField* field = ds.Fields()->Fields(static_cast<int>(i));
    EXPECT_EQ(field->DataType(), mdb_get_vcl_field_type(cases[i].type));
    // At least one byte plus eight spare ones, so a field of size 4 gets 12.
    std::vector<char> buffer(static_cast<size_t>(std::max(field->DataSize(), 1)) + 8, '\x5A');
    ASSERT_TRUE(mdb_convert_to_vcl_field(rec.get(), field, buffer.data()));
    // Filled with 0x5A instead of zeros: many stored forms contain zero bytes, and one that the
    // conversion left unwritten would otherwise go unnoticed.
    std::string written(cases[i].stored.size(), '\x5A');
    mdb_convert_from_vcl_field(rec.get(), field, buffer.data(), written.data());
    EXPECT_EQ(written, cases[i].stored);
  }
  // The real's exponent is biased by 0x81, so 0x81 means 2^0, and 0x40 in the top byte adds one
  // half: 1.5. The extended's mantissa 0x9000... is 1.125 and its exponent 0x4000 less 0x3FFF
  // gives 2^1: 2.25.
  EXPECT_DOUBLE_EQ(ds.Fields()->Fields(10)->AsFloat(), 1.5);   // Real
  EXPECT_DOUBLE_EQ(ds.Fields()->Fields(12)->AsFloat(), 2.25);  // Extended
  EXPECT_EQ(ds.Fields()->Fields(13)->AsLargeInt(), -7);        // Comp
  EXPECT_EQ(ds.Fields()->Fields(0)->AsString(), "ал x");
}

// Day number 0 and second 86400 are the first values without a meaning: the day's last second is
// 86399. The conversion answers false for them.
TEST(MdbValues, NoValueForTheNullDateAndTimesOutsideTheDay) {
  auto rec = RecordOf({{indDate, 0, Fixed16(0)}, {indTime, 0, Fixed32(86400)}});
  TMeridDB_Record ds;
  ds.SetDBRecord(rec.get());
  ds.Open();
  char buffer[8] = "\x5A\x5A\x5A\x5A";
  EXPECT_FALSE(mdb_convert_to_vcl_field(rec.get(), ds.Fields()->Fields(0), buffer));
  EXPECT_FALSE(mdb_convert_to_vcl_field(rec.get(), ds.Fields()->Fields(1), buffer));
  // A false result also promises that the caller's buffer was not touched.
  EXPECT_EQ(std::string(buffer, 4), "\x5A\x5A\x5A\x5A");
  EXPECT_TRUE(ds.Fields()->Fields(0)->IsNull());

  // Copied into another field: the time numbers -1 and 86400 change nothing.
  TMeridDB_TimeField target;
  auto holder = RecordOf({{indTime, 0, Fixed32(60)}});
  TMeridDB_Record other;
  other.SetDBRecord(holder.get());
  other.Open();
  // In edit state a copied value would reach the holder's record, so the 60 that stays there shows
  // that nothing was written.
  other.Edit();
  TField* time = other.Fields()->Fields(0);
  for (uint32_t stored : {0xFFFFFFFFu, 86400u}) {
    EncodeFixed32(rec->GetFieldAddr(2), stored);
    mdb_field_to_vcl_field(rec.get(), 2, time);
    EXPECT_EQ(DecodeFixed32(holder->GetFieldAddr(1)), 60u);
  }
}

// Tries the upper limit from both sides: 0x7FFFFFFF is copied, while 0x80000000, one more, raises
// an error instead of wrapping to a negative number. The target keeps the value it had.
TEST(MdbValues, LargeIntegerIntoAnIntegerFieldOnlyWithinItsRange) {
  auto source = RecordOf({{indLargeInt, 0, Fixed64(0x7FFFFFFF)}});
  auto target = RecordOf({{indLongInt, 0, Fixed32(0)}});
  TMeridDB_Record ds;
  ds.SetDBRecord(target.get());
  ds.Open();
  ds.Edit();
  TField* field = ds.Fields()->Fields(0);
  mdb_field_to_vcl_field(source.get(), 1, field);
  EXPECT_EQ(field->AsInteger(), 2147483647);
  EncodeFixed64(source->GetFieldAddr(1), 0x80000000ULL);
  EXPECT_THROW(mdb_field_to_vcl_field(source.get(), 1, field), ESContractViolated);
  EXPECT_EQ(field->AsInteger(), 2147483647);
}

TEST(MdbValues, VariantsIntoStoredBuffers) {
  EXPECT_EQ(mdb_variant_to_field_buffer(indASCII, 5, Variant("Да")),
            std::string("\x84\xA0\0\0\0", 5));
  // The length here is that of the whole buffer with its closing zero, so 3 bytes hold two
  // characters and the rest of the text is cut.
  EXPECT_EQ(mdb_variant_to_field_buffer(indASCII, 3, Variant("abcdef")), std::string("ab\0", 3));
  // Null becomes zeros over the full length, the same bytes as a stored number 0.
  EXPECT_EQ(mdb_variant_to_field_buffer(indLongInt, 4, Null()), std::string(4, '\0'));
  EXPECT_EQ(mdb_variant_to_field_buffer(indComp, 8, Variant(-7)), Fixed64(static_cast<uint64_t>(-7)));
  std::string real = mdb_variant_to_field_buffer(indReal, 6, Variant(1.5));
  EXPECT_EQ(real, std::string("\x81\0\0\0\0\x40", 6));
  // "€" has no place in the OEM code page: refused, never replaced.
  EXPECT_THROW(mdb_variant_to_field_buffer(indASCII, 5, Variant("a\x88")), EConvertError);

  Variant v;
  // Without data there is no value, which is told by the result and not by an error.
  EXPECT_FALSE(mdb_value_as_variant(nullptr, indLongInt, 4, v));
  // The padding spaces and the closing zero are not part of the text read back.
  ASSERT_TRUE(mdb_value_as_variant("ab  \0", indASCII, 5, v));
  EXPECT_EQ(v.ToString(), "ab");
  ASSERT_TRUE(mdb_value_as_variant(real.data(), indReal, 6, v));
  EXPECT_DOUBLE_EQ(v.ToDouble(), 1.5);
}

// A type that has no dataset field raises an error, naming the type if it has a name and giving
// its number otherwise.
TEST(MdbValues, TypesWithoutADatasetField) {
  EXPECT_EQ(ErrorText([] { mdb_get_vcl_field_type(indSet); }), "Тип не поддерживается (indSet).");
  EXPECT_EQ(ErrorText([] { mdb_get_vcl_field_type(30); }),
            "Тип не поддерживается (код типа: 30).");
  // The stored length counts the closing zero and the field size does not: 11 gives 10.
  EXPECT_EQ(mdb_get_vcl_field_size(indASCII, 11), 10);
  // The bit 0x80 on top of the type does not change the size.
  EXPECT_EQ(mdb_get_vcl_field_size(indCode | 0x80, 3), 3);
  // Types of a fixed width have no size to declare, hence 0.
  EXPECT_EQ(mdb_get_vcl_field_size(indLongInt, 4), 0);
}

// Definitions follow the order in which the components were added. A component's field gets the
// component's name in brackets and cannot be written; the record's own fields keep their plain
// names and stay writable.
TEST(MdbValues, ComponentFieldsAreNamedByTheirComponentAndReadOnly) {
  tGRecord g(0);
  auto* main = new tMemRecord(1, "", "ROOMS");
  main->AddField(indLongInt, 0, "Number", "", "");
  auto* person = new tMemRecord(1, "", "Person");
  person->AddField(indASCII, 20, "Name", "", "");
  // The last component without a reference field is the record's own.
  g.AddItem(person, "");
  g.AddItem(main, "");
  TFieldDefs defs;
  mdb_create_vcl_field_defs(&g, &defs);
  ASSERT_EQ(defs.Count(), 2);
  EXPECT_EQ(defs.Items(0)->Name(), "[Person].Name");
  EXPECT_TRUE(defs.Items(0)->Attributes() & faReadonly);
  EXPECT_EQ(defs.Items(0)->Size(), 20);
  EXPECT_EQ(defs.Items(1)->Name(), "Number");
  EXPECT_FALSE(defs.Items(1)->Attributes() & faReadonly);
}

// --- The record dataset ---

Owned<tMemRecord> Guest() {
  auto rec = MakeOwned<tMemRecord>(3, "Guest", "GUESTS");
  rec->AddField(indASCII, 10, "Name", "Фамилия", "");
  rec->AddField(indLongInt, 0, "Sum", "", "");
  rec->AddField(indLongInt, 0, "Nights", "", "");
  rec->AllocateRecord();
  // The record keeps text in the OEM code page while dataset fields deliver ANSI, so a text put
  // straight into the record has to be converted first.
  rec->SetAsString("Name", os::AnsiToOem("Иванов"));
  rec->SetAsInteger("Sum", 1500);
  rec->SetAsInteger("Nights", 3);
  return rec;
}

// A dataset without a record refuses to open and stays closed, yet may be asked for its table name
// and description. Given a record, it describes the table from it even before opening.
TEST(TMeridDB_Record, NeedsARecordToOpen) {
  TMeridDB_Record ds;
  EXPECT_EQ(ErrorText<EMeridDB_DataSet_NeedRecord>([&] { ds.Open(); }), _SNeedRecord);
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.GetTableName(), "");
  EXPECT_EQ(ds.get_TableSpec(), nullptr);
  auto rec = Guest();
  // Field 2 of the record is "Sum", which is number 1 in the table description.
  rec->SetVis(2, kVisRight);
  ds.SetDBRecord(rec.get());
  EXPECT_EQ(ds.GetTableName(), "GUESTS");
  TTableSpec* spec = ds.get_TableSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->GetName(), "GUESTS");
  ASSERT_EQ(spec->GetFieldSpecCount(), 3);
  ComPtr<IFieldSpec> sum = spec->GetFieldSpec(1);
  EXPECT_EQ(sum->GetFieldName(), "Sum");
  EXPECT_EQ(sum->GetDataTypeSpec()->GetTypeId(), indLongInt);
  EXPECT_EQ(sum->GetAlignment(), taRightJustify);
  EXPECT_EQ(spec->GetFieldSpec(0)->GetDescription(true), "Фамилия");
  // A name set explicitly goes before the one the record supplies.
  ds.SetTableName("Гости");
  EXPECT_EQ(ds.GetTableName(), "Гости");
}

// The dataset has no copy of its own for the current values: a field writes into the record at
// once, and Cancel has to bring the earlier bytes back. The whole record is compared, so a change
// in an untouched field would show too.
TEST(TMeridDB_Record, EditAndInsertWriteTheRecordAndCancelRestoresIt) {
  auto rec = Guest();
  const std::string before = RecordBytes(rec.get());
  TMeridDB_Record ds;
  ds.SetDBRecord(rec.get());
  ds.Open();
  TField* name = ds.FieldByName("Name");
  EXPECT_EQ(name->AsString(), "Иванов");
  EXPECT_EQ(name->DisplayLabel(), "Фамилия");

  ds.Edit();
  name->SetAsString("Петров");
  EXPECT_EQ(rec->GetAsString("Name"), os::AnsiToOem("Петров"));  // straight into the record
  EXPECT_EQ(ds.GetStateFieldValue(dsOldValue, name).ToString(), "Иванов");
  EXPECT_EQ(name->AsString(), "Петров");
  ds.Cancel();
  EXPECT_EQ(RecordBytes(rec.get()), before);

  // Insert clears the same record in place, which is why Cancel must restore all of it and not
  // just the changed fields.
  ds.Insert();
  EXPECT_EQ(RecordBytes(rec.get()), std::string(before.size(), '\0'));
  ds.FieldByName("Sum")->SetAsInteger(7);
  ds.Cancel();
  EXPECT_EQ(RecordBytes(rec.get()), before);  // as it was before the insert

  ds.Edit();
  ds.FieldByName("Nights")->SetAsInteger(4);
  ds.Post();
  EXPECT_EQ(rec->GetAsInteger("Nights"), 4);
  ds.Edit();
  EXPECT_THROW(name->SetAsString("€"), EConvertError);  // never written as "?"
  // The refused text changed neither its own field nor the posted value next to it.
  EXPECT_EQ(rec->GetAsInteger("Nights"), 4);
  EXPECT_EQ(name->AsString(), "Иванов");
}

// The visibility flags of the record's fields decide the display format. Its three parts serve
// positive, negative and zero values, so without kVisShowNull the empty third part hides a zero.
TEST(TMeridDB_Record, NumberFormatsAndBoundsFromTheRecord) {
  auto rec = Guest();
  rec->SetVis(2, kVisThousandSep | kVisShowNull);
  rec->SetVis(3, kVisThousandSep);
  TMeridDB_Record ds;
  ds.SetDBRecord(rec.get());
  ds.Open();
  auto* sum = static_cast<TIntegerField*>(ds.FieldByName("Sum"));
  auto* nights = static_cast<TNumericField*>(ds.FieldByName("Nights"));
  EXPECT_EQ(sum->DisplayFormat(), ",###");
  EXPECT_EQ(nights->DisplayFormat(), ",###;-,###;\"\"");
  ds.Edit();
  sum->SetAsInteger(-2147483647);
  // The lowest accepted value is -2147483647, so the 32-bit minimum itself is already out of
  // range, and the field keeps its earlier number.
  EXPECT_THROW(sum->SetAsLargeInt(-2147483648LL), ERangeError);
  EXPECT_EQ(sum->AsInteger(), -2147483647);
}

}  // namespace

namespace {

// The test connection whose schema is the demo schema.
void AnswerSchema(void* self, TComEvent& event) {
  // The pair comes from the installation of the handler: first the object to answer for, second
  // the schema to give.
  auto* pair = static_cast<std::pair<TObject*, TSchemaDef*>*>(self);
  auto* data = static_cast<TEvent_ExtractSchemaDef*>(event.Data);
  // Questions about other objects stay unhandled, so that another handler can answer them.
  if (data->Obj != pair->first) return;
  data->Schema = pair->second;
  event.Handled = true;
}

// The handler keeps the address of the local pair, so it must be removed before the test returns.
// The inner block ends the dataset's life before the handler and the lookups go.
TEST(TMeridDB_Record, OpensANewRecordOfATableByName) {
  StartSchemaLookups();
  Owned<TSchemaDef> schema = ksttest::BuildDemoSchema();
  TTestConnection connection;
  std::pair<TObject*, TSchemaDef*> pair{&connection, schema.get()};
  InstallAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(&pair, &AnswerSchema));
  {
    TMeridDB_Record ds;
    ds.SetTableName("GUESTS");
    // A table name alone is not enough: the description of the table comes through a connection.
    EXPECT_EQ(ErrorText<EMeridDB_DataSet_NoDatabaseSpecified>([&] { ds.Open(); }),
              _SNoDatabaseSpecified);
    ds.SetDbConnection(&connection);
    // Limits the dataset to the named fields, so just one field exists after opening.
    ds.SetFieldNames({"ИД"});
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 1);
    auto* id = As<TMeridDB_BytesField>(ds.Fields()->Fields(0));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->FieldName(), "ИД");
    EXPECT_EQ(id->Size(), 8);
    EXPECT_EQ(id->Characteristic(), 16);  // address bits from the record's field information
    ds.Edit();
    id->SetText("3:255");
    ds.Post();
    EXPECT_EQ(id->Text(), "3:255");

    // The dataset answers its connection's schema and its own table.
    StartRecordDataSets();
    TSchemaDef* found = nullptr;
    EXPECT_TRUE(TryExtractSchemaDef(&ds, found));
    EXPECT_EQ(found, schema.get());
    TDataSource source;
    source.SetDataSet(&ds);
    TSubSchema* table = nullptr;
    // The question is put to the data source and answered by the dataset it is attached to.
    EXPECT_TRUE(TryExtractSubSchema(&source, table));
    EXPECT_EQ(table, schema->FindSubSchemaAddr("GUESTS"));
    source.SetDataSet(nullptr);
    StopRecordDataSets();
    ds.Close();
    ds.SetTableName("ROOMS");
    EXPECT_THROW(ds.Open(), EDBException);
    EXPECT_FALSE(ds.Active());
  }
  // Takes the same pair and function as the installation, which is how the handler is recognised.
  RemoveAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(&pair, &AnswerSchema));
  StopSchemaLookups();
}

}  // namespace
