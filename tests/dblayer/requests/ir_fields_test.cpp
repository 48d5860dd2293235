/*
 * Checks the typed records that CreateRecord lays over a memory record. A field object is looked
 * up by name and the same one is returned on later requests; reads and writes through it go to the
 * source record's storage, and its attributes show and change the source's field flags and widths.
 * The typed record does not keep its source alive: once the source is freed, fields already made
 * remain as objects without storage. The tests build a fresh source first and the typed record on
 * top of it.
 */
#include "dblayer/requests/ir_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "dblayer/records/mem_record.h"
#include "tests/support/error_text.h"

using Records::tField;
using Records::EFieldBufferNotAssigned;

namespace {

// Fields are numbered from 1 in the order they are added, so CODE is field 1 in the calls that
// take a number.
Owned<tMemRecord> Guests() {
  auto r = MakeOwned<tMemRecord>(0, "Гости", "GUESTS");
  r->AddField(indLongInt, 0, "CODE", "Код", "");
  r->AddField(indASCII, 20, "NAME", "Имя", "");
  r->AddField(indShortInt, 0, "DELTA", "", "");
  r->AddField(indStr, 255, "NOTE", "", "");
  r->AllocateRecord();
  return r;
}

TEST(IRFields, FieldsAreMadeOnceAndWorkOnTheRecordImage) {
  auto source = Guests();
  Owned<Records::tRecord> typed = CreateRecord(source.get());
  EXPECT_EQ(typed->GetFieldsCount(), 4);
  tField* name = typed->FieldByName("NAME");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(typed->FieldByName("NAME"), name);
  EXPECT_EQ(name->FullName, "Имя");

  typed->FieldByName("CODE")->SetAsString("42");
  EXPECT_EQ(source->GetAsInteger("CODE"), 42);
  name->SetAsString("Петров");
  EXPECT_EQ(source->GetAsString("NAME"), "Петров");
  EXPECT_EQ(GetSourceRecord(typed.get()), source.get());
  EXPECT_EQ(typed->get_Attr("Name").ToString(), "GUESTS");
  EXPECT_EQ(typed->get_Attr("FullName").ToString(), "Гости");
}

// A ShortInt reads with its sign, and a Str field of 255 characters (stored
// length 256) has its typed field.
TEST(IRFields, SignedBytesAndFullLengthShortStrings) {
  auto source = Guests();
  Owned<Records::tRecord> typed = CreateRecord(source.get());
  source->SetAsInteger("DELTA", -1);
  EXPECT_EQ(typed->FieldByName("DELTA")->GetAsInteger(), -1);
  // The lowest value a signed byte holds; read without its sign it would come back as 128.
  typed->FieldByName("DELTA")->SetAsInteger(-128);
  EXPECT_EQ(source->GetAsInteger("DELTA"), -128);
  tField* note = typed->FieldByName("NOTE");
  ASSERT_NE(note, nullptr);
  note->SetAsString(std::string(255, 'x'));
  EXPECT_EQ(source->GetAsString("NOTE"), std::string(255, 'x'));
}

TEST(IRFields, AttributesShowTheFieldsProperties) {
  auto source = Guests();
  source->SetSpecific(1, 0x4008);
  Owned<Records::tRecord> typed = CreateRecord(source.get());
  tField* code = typed->FieldByName("CODE");
  EXPECT_TRUE(code->get_Attr("PrimaryKey").ToBoolean());
  EXPECT_FALSE(code->get_Attr("CanInput").ToBoolean());
  // CanInput is bit 0x0001, so 0x4008 becomes 0x4009; ShowInPanel is bit 0x0008, and clearing it
  // leaves 0x4001.
  code->set_Attr("CanInput", Variant(true));
  EXPECT_EQ(source->FieldSpecific(1), 0x4009);
  code->set_Attr("ShowInPanel", Variant(false));
  EXPECT_EQ(source->FieldSpecific(1), 0x4001);
  code->set_Attr("VisualWidth", Variant(12));
  EXPECT_EQ(source->FullSize(1), 12);
  EXPECT_EQ(code->get_Attr("VisualWidth").ToInteger(), 12);
  EXPECT_EQ(code->get_Attr("OriginalName").ToString(), "CODE");
  EXPECT_EQ(code->get_Attr("TypeName").ToString(), "LongInt");  // the field's own
  EXPECT_TRUE(code->get_Attr("NoSuchName").IsNull());
}

TEST(IRFields, AFreedSourceLeavesFieldsWithoutStorage) {
  auto source = Guests();
  Owned<Records::tRecord> typed = CreateRecord(source.get());
  tField* code = typed->FieldByName("CODE");
  // The typed record and the field object for CODE outlive the source here: reading the value must
  // throw, while attributes come back empty or null.
  source.reset();
  EXPECT_EQ(GetSourceRecord(typed.get()), nullptr);
  EXPECT_EQ(typed->get_Attr("Name").ToString(), "");
  EXPECT_THROW(code->GetAsInteger(), EFieldBufferNotAssigned);
  EXPECT_TRUE(code->get_Attr("PrimaryKey").IsNull());
  EXPECT_EQ(typed->FieldByName("NAME"), nullptr);  // nobody makes new fields
}

TEST(IRFields, BadNumbersAndOtherTypedRecords) {
  auto source = Guests();
  // The record has four fields, so 5 is one past the end.
  EXPECT_NE(ErrorText([&] { CreateIRField(source.get(), 5); }), "<no error>");
  Records::tRecord plain;
  EXPECT_EQ(GetSourceRecord(&plain), nullptr);
}

}  // namespace
