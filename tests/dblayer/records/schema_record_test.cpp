#include "dblayer/records/schema_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace {

using dbtest::AddSchemaField;

TEST(SchemaRecord, FieldsFollowEachOtherInTheImage) {
  Owned<TSchemaDef> d = MakeOwned<TSchemaDef>();
  tpSchemaField* a = AddSchemaField(d.get(), new tpSchemaField(d.get()), "A", "", indLongInt, 11);
  tpSchemaField* b = AddSchemaField(d.get(), new tpSchemaField(d.get()), "B", "", indASCII, 9);
  tpSchemaField* c = AddSchemaField(d.get(), new tpSchemaField(d.get()), "C", "Ц", indInteger, 6);
  TSubSchema* t = dbtest::AddTable(d.get(), "T", "Т", kSubKindEngine);
  dbtest::Use(t, a, 0);
  dbtest::Use(t, b, 0);
  dbtest::Use(t, c, 0);
  tSRecord rec(t);
  std::vector<char> image(rec.RecordLen(), 'x');
  rec.SetData(image.data());
  ASSERT_EQ(rec.RecordLen(), 16);
  EXPECT_EQ(rec.GetFieldAddr(1) - image.data(), 0);
  EXPECT_EQ(rec.GetFieldAddr(2) - image.data(), 4);
  EXPECT_EQ(rec.GetFieldAddr(3) - image.data(), 14);
  EXPECT_EQ(rec.FieldLen(2), 10);
  // An empty schema title gives the own name.
  EXPECT_EQ(rec.FullFieldSelfName(1), "A");
  EXPECT_EQ(rec.FullFieldSelfName(3), "Ц");

  // "ABC" and its zero: four bytes written, the rest as it was.
  rec.SetField(2, "ABC\0zzzzzz");
  EXPECT_EQ(std::string(image.data() + 4, 10), std::string("ABC\0xxxxxx", 10));
  EXPECT_EQ(rec.FieldSize(2), 3);
  // A text filling the whole field reads back one character shorter.
  rec.SetToData(std::string(4, '\0').append("0123456789").append(2, '\0').data());
  char out[10];
  rec.GetField(2, out);
  EXPECT_EQ(std::string(out), "012345678");
  EXPECT_EQ(image[13], '9') << "the image is copied in as it is";
}

TEST(SchemaRecord, WidthsOfSpecialFields) {
  dbtest::Schema s = dbtest::MakeSchema();
  tpSchemaField* bin =
      AddSchemaField(s.def.get(), new tpSchemaField(s.def.get()), "ФОТО", "", indBinary, 99);
  dbtest::Use(s.guests, bin, kSfData);
  tSRecord rec(s.guests);
  EXPECT_EQ(rec.FieldLen(9), 100);
  EXPECT_EQ(rec.FullSize(9), 198);
  EXPECT_EQ(rec.FullSize(5), 8) << "code 3/2: 3 x (2 + 1) - 1";
  FieldInfoType info;
  rec.FieldInfo(5, info);
  EXPECT_EQ(info.Size, 3);
  EXPECT_EQ(info.Characteristic, 2);
  EXPECT_EQ(rec.FieldName(5), "ДОКУМЕНТ");
  EXPECT_EQ(rec.FieldSelfName(5), "ВИДДОК");
  EXPECT_EQ(rec.GetFieldDecimals(6), 2);
  EXPECT_EQ(rec.GetMainNumber(), 1);
  EXPECT_EQ(rec.DataFName(), "ГОСТИ");
  Owned<tIARecord> copy = rec.CopyIRec();
  EXPECT_EQ(copy->RecordLen(), rec.RecordLen());
}

TEST(SchemaRecord, RefusesAMissingDescriptionAndACodeTooWideForItsWidth) {
  EXPECT_THROW(tSRecord(nullptr), EError);
  dbtest::Schema s = dbtest::MakeSchema();
  auto* wide = static_cast<TpSchemaSpecField*>(
      AddSchemaField(s.def.get(), new TpSchemaSpecField(s.def.get()), "ДЛИННЫЙ", "", indCode, 64));
  wide->PutCharacteristic(4);  // 64 x 5 - 1 = 319 characters
  dbtest::Use(s.guests, wide, kSfData);
  try {
    tSRecord rec(s.guests);
    FAIL() << "a code text of 319 characters was accepted";
  } catch (const EError& e) {
    EXPECT_NE(e.Message().find("ДЛИННЫЙ"), std::string::npos) << e.Message();
  }
}

}  // namespace
