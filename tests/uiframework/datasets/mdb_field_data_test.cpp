/*
 * Checks how the value of a dataset field is turned into stored bytes, and which descriptions fit
 * which field classes. A field over a record takes its stored form from the record's field. Any
 * other field gets it from a field spec asked for by an event, so a handler has to answer before
 * the conversion can work. The remaining tests cover field sizes, compatibility and code values,
 * along with the errors for operands that do not suit.
 */
#include "uiframework/datasets/mdb_field_data.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "core/containers/items_array.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/schema_items.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "tests/support/array_dataset.h"
#include "tests/support/error_text.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/mdb_values.h"

namespace {

// The order fixes the numbers used later: 1 is the name, 2 the nights, 3 the room. A name of 5
// characters takes 6 bytes with its closing zero.
Owned<tMemRecord> Guest() {
  auto rec = MakeOwned<tMemRecord>(3, "Guest", "GUESTS");
  rec->AddField(indASCII, 5, "Name", "", "");
  rec->AddField(indLongInt, 0, "Nights", "", "");
  rec->AddField(indCode, 3, "Room", "", "");
  rec->AllocateRecord();
  return rec;
}

TEST(MdbFieldData, FieldsOverARecordConvertByTheRecordField) {
  auto rec = Guest();
  TMeridDB_Record ds;
  ds.SetDBRecord(rec.get());
  ds.Open();
  ds.Edit();
  TField* name = ds.FieldByName("Name");
  TField* nights = ds.FieldByName("Nights");
  TField* room = ds.FieldByName("Room");
  name->SetAsString("Щи");
  const std::string oem = os::AnsiToOem("Щи");

  // Two letters and four zeros fill the 6 bytes of the field, so nothing undefined is left behind
  // the text.
  EXPECT_EQ(mdb_get_vcl_field_data(name), oem + std::string(4, '\0'));
  // A shorter buffer gets its own length only.
  std::string cut(4, '\xEE');
  mdb_assign_vcl_field_data(name, cut.data(), 1);
  EXPECT_EQ(cut, oem.substr(0, 1) + std::string(3, '\xEE'));
  // No value: zeros.
  std::string none(4, '\xEE');
  mdb_assign_vcl_field_data(nights, none.data(), 4);
  EXPECT_EQ(none, std::string(4, '\0'));
  nights->SetAsInteger(-2);
  // Numbers are stored with the lowest byte first: -2 is FE FF FF FF, and 258, which is 0x0102,
  // becomes 02 01 00 00 below.
  EXPECT_EQ(mdb_get_vcl_field_data(nights), std::string("\xFE\xFF\xFF\xFF", 4));

  // Given a field instead of a type and a length, the function finds both in the record behind the
  // field.
  EXPECT_EQ(mdb_variant_to_field_buffer(name, Variant("ab")), std::string("ab\0\0\0\0", 6));
  EXPECT_EQ(mdb_variant_to_field_buffer(nights, Variant(258)), std::string("\x02\x01\0\0", 4));

  // Code values as byte arrays.
  std::string code = "\x01\x02\x03";
  Variant bytes;
  GetCodeAsVariant(code.data(), 3, bytes);
  room->SetValue(bytes);
  std::string got(3, '\xEE');
  GetCodeFieldValue(room, got.data());
  EXPECT_EQ(got, code);
  EXPECT_EQ(std::string(rec->GetFieldAddr(3), 3), code);
  // A cleared field overwrites the whole buffer with zeros, so the code read before does not
  // remain in it.
  room->Clear();
  GetCodeFieldValue(room, got.data());
  EXPECT_EQ(got, std::string(3, '\0'));
  ds.Cancel();
}

// The fields here have no record behind them. Two get a spec from the handler; "FREE" gets none,
// so its conversion must fail with an error.
TEST(MdbFieldData, OtherFieldsConvertByTheirFieldSpec) {
  TArrayDataSet ds;
  ds.FieldDefs()->Add("NOTE", ftString, 4);
  ds.FieldDefs()->Add("KIND", ftBytes, 2);
  ds.FieldDefs()->Add("FREE", ftInteger);
  ds.AddRow({Variant("Щи"), Variant::FromBytes("\x07\x08"), Variant(1)});
  ds.Open();

  // Static, because the handler below captures nothing, as a plain function pointer requires, and
  // can reach only variables of static storage.
  static TCustomizedFieldSpec note, kind;
  auto* text = new TStringTypeSpec;
  text->SetTypeId(indASCII);
  text->CharLength = 4;
  note.set_DataTypeSpec(text);
  auto* code = new TCodeTypeSpec;
  code->SetTypeId(indCode);
  code->BytesForCode = 2;
  kind.set_DataTypeSpec(code);
  static TField* noteField;
  static TField* kindField;
  // Assigned apart from the declaration, so that a repeated run takes the fields of its own
  // dataset and not those of an earlier one.
  noteField = ds.FieldByName("NOTE");
  kindField = ds.FieldByName("KIND");
  auto answer = ProcToEventHandler([](void*, TComEvent& e) {
    auto* data = static_cast<TEvent_ExtractFieldSpec*>(e.Data);
    if (data->Obj == noteField) data->Spec = ComPtr<IFieldSpec>(&note);
    if (data->Obj == kindField) data->Spec = ComPtr<IFieldSpec>(&kind);
  });
  InstallAppEventHandler(kEvExtractFieldSpec, answer);

  // A spec of 4 characters gives 5 bytes: two letters, then zeros up to the end.
  EXPECT_EQ(mdb_get_vcl_field_data(noteField), os::AnsiToOem("Щи") + std::string(3, '\0'));
  EXPECT_EQ(mdb_get_vcl_field_data(kindField), "\x07\x08");
  EXPECT_EQ(mdb_variant_to_field_buffer(&note, Variant("abcdef")), std::string("abcd\0", 5));
  // A text cut to a short buffer keeps its closing zero; nothing beyond it.
  std::string cut(4, '\xEE');
  // Two bytes leave room for one letter and the zero. The field over a record above differs: it
  // filled its single byte with a letter and added no zero.
  mdb_assign_vcl_field_data(noteField, cut.data(), 2);
  EXPECT_EQ(cut, os::AnsiToOem("Щ") + std::string("\0\xEE\xEE", 3));
  // Text the OEM code page cannot hold is refused, never changed.
  ds.Edit();
  // The field itself accepts the character; the refusal comes when its text is converted to OEM.
  noteField->SetAsString("€");
  EXPECT_THROW(mdb_get_vcl_field_data(noteField), EConvertError);
  ds.Cancel();
  // A search limited to position 0 tests whether the message begins with the expected text,
  // whatever follows it.
  EXPECT_EQ(ErrorText<ECantExtract>([&] { mdb_get_vcl_field_data(ds.FieldByName("FREE")); })
                .rfind(_SCantExtractIRField, 0),
            0u);
  RemoveAppEventHandler(kEvExtractFieldSpec, answer);
}

// Text sizes must agree exactly: a description of 10 refuses a field of 9, and one of 9 refuses a
// field of 10. The sub-schema field has no length of its own here and takes it from its schema
// field.
TEST(MdbFieldData, SizesAndCompatibilityOfDBFields) {
  tpSchemaField schemaField;
  schemaField.PutFieldType(indASCII);
  schemaField.PutCharLength(10);
  tpSubSchemaField subField;
  subField.set_SchemaField(&schemaField);
  auto rec = Guest();

  TStringField text10, text9;
  text10.SetSize(10);
  text9.SetSize(9);
  TIntegerField integer;
  EXPECT_EQ(mdb_get_vcl_field_size(&schemaField), 10);
  EXPECT_EQ(mdb_get_vcl_field_size(&subField), 10);
  EXPECT_EQ(mdb_get_vcl_field_size(rec.get(), 1), 5);
  EXPECT_EQ(mdb_get_vcl_field_size(rec.get(), 2), 0);
  EXPECT_TRUE(mdb_is_vcl_field_compatible(&subField, &text10));
  EXPECT_FALSE(mdb_is_vcl_field_compatible(&schemaField, &text9));
  EXPECT_FALSE(mdb_is_vcl_field_compatible(&schemaField, &integer));
  // The cast picks the overload. A null object is merely not compatible, while a null type spec,
  // further down, is an error.
  EXPECT_FALSE(mdb_is_vcl_field_compatible(static_cast<TObject*>(nullptr), &text10));
  EXPECT_TRUE(mdb_is_vcl_field_compatible(rec.get(), 2, &integer));
  EXPECT_FALSE(mdb_is_vcl_field_compatible(rec.get(), 1, &text9));
  TStringTypeSpec spec;
  spec.SetTypeId(indASCII);
  spec.CharLength = 9;
  EXPECT_TRUE(mdb_is_vcl_field_compatible(static_cast<IDataTypeSpec*>(&spec), &text9));
  EXPECT_FALSE(mdb_is_vcl_field_compatible(static_cast<IDataTypeSpec*>(&spec), &text10));

  TItemsArray plain(1, 1);  // no class of the DB layer
  // A record is no field by itself; without a field number it is refused, and the message names
  // its class.
  EXPECT_EQ(ErrorText<EInvalidOperand>([&] { mdb_get_vcl_field_size(rec.get()); }),
            "Недопустимый класс параметра \"tMemRecord\".");
  EXPECT_EQ(ErrorText<EInvalidOperand>([&] { mdb_get_vcl_field_size(&plain, 1); }),
            "Недопустимый класс параметра \"TItemsArray\".");
  EXPECT_EQ(ErrorText<EInvalidOperand>([&] {
              mdb_is_vcl_field_compatible(static_cast<IDataTypeSpec*>(nullptr), &text9);
            }),
            "Параметр неопределён.");
}

// An empty variant leaves the destination as it is, unlike a cleared field, which gives zeros. A
// value longer than the given size raises an error instead of being cut.
TEST(MdbFieldData, CodeValuesMustFitTheirBuffer) {
  std::string dest(3, '\xEE');
  GetCodeValue(Variant(), dest.data(), 3);
  EXPECT_EQ(dest, std::string(3, '\xEE'));
  GetCodeValue(Variant::FromBytes("\x01\x02"), dest.data(), 2);
  EXPECT_EQ(dest, "\x01\x02\xEE");
  EXPECT_THROW(GetCodeValue(Variant::FromBytes("\x01\x02\x03"), dest.data(), 2),
               ESContractViolated);
  // The third byte still holds its filler, so the refused value did not reach past the two bytes
  // allowed.
  EXPECT_EQ(dest, "\x01\x02\xEE");
}

}  // namespace
