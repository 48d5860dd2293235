/*
 * Checks the rules by which field values count as empty, and the texts that byte, date and time
 * fields accept and show. The tests work on one unposted record of an in-memory dataset that
 * creates the framework's own field classes. Emptiness is tested twice, once on fields and once on
 * variants with a field type, because the two do not agree on every type. The date texts are also
 * compared with those the general date functions give.
 */
#include "uiframework/datasets/mdb_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "core/dates/date_format_by_runs.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/db_const.h"
#include "platform/classes/memory_dataset.h"
#include "platform/rtl/date_time.h"
#include "tests/support/error_text.h"

namespace {

// An in-memory dataset that makes the framework's field classes.
class TMeridFieldsDataSet : public TInMemoryDataSet {
  KALO_CLASS(TMeridFieldsDataSet, TInMemoryDataSet)
 public:
  // The tests cast fields to TMeridDB_BytesField without a check, which holds only because fields
  // are made here and not by the base class.
  TField* CreateFieldOfType(TFieldType DataType, TComponent* AOwner) override {
    return CreateMeridDBField(DataType, AOwner);
  }
};

// The definitions come before Open, which creates the fields from them. The dataset is returned in
// the middle of an insertion, so a test can set values at once.
Owned<TMeridFieldsDataSet> OneRecord() {
  auto ds = MakeOwned<TMeridFieldsDataSet>();
  ds->FieldDefs()->Add("Blob", ftBlob);
  ds->FieldDefs()->Add("Small", ftSmallint);
  ds->FieldDefs()->Add("Str", ftString, 5);
  ds->FieldDefs()->Add("Bytes", ftBytes, 4);
  ds->FieldDefs()->Add("Date", ftDate);
  ds->FieldDefs()->Add("Time", ftTime);
  ds->FieldDefs()->Add("Bool", ftBoolean);
  ds->FieldDefs()->Add("Float", ftFloat);
  ds->FieldDefs()->Add("Large", ftLargeint);
  ds->Open();
  ds->Insert();
  return ds;
}

// All cases share one record, and each sets its field immediately before the check, so an earlier
// case does not disturb a later one.
TEST(SFieldIsNull, FieldsByClass) {
  auto ds = OneRecord();
  auto f = [&](const char* name) { return ds->FieldByName(name); };
  struct Case {
    const char* field;
    std::function<void()> set;
    bool empty;
  };
  // One space is the empty text and two spaces are a value. For the blob even "" is not empty.
  // Floating values are compared with a small tolerance: 1e-21 counts as zero, 1e-19 does not. The
  // bytes text "0001" gives 00 01 00 00, and one byte other than zero is enough for a value.
  const Case cases[] = {
      {"Blob", [&] { f("Blob")->SetAsString(" "); }, true},
      {"Blob", [&] { f("Blob")->SetAsString(""); }, false},
      {"Blob", [&] { f("Blob")->SetAsString("x"); }, false},
      {"Small", [&] { f("Small")->SetAsInteger(0); }, true},
      {"Small", [&] { f("Small")->SetAsInteger(-1); }, false},
      {"Str", [&] { f("Str")->SetAsString(" "); }, true},
      {"Str", [&] { f("Str")->SetAsString("  "); }, false},
      {"Bytes", [&] { f("Bytes")->SetAsString("00000000"); }, true},
      {"Bytes", [&] { f("Bytes")->SetAsString("0001"); }, false},
      {"Date", [&] { f("Date")->SetAsDateTime(1.0); }, true},  // the engine's null date
      {"Date", [&] { f("Date")->Clear(); }, true},
      {"Date", [&] { f("Date")->SetAsDateTime(2.0); }, false},
      {"Time", [&] { f("Time")->SetAsDateTime(0.0); }, true},
      {"Time", [&] { f("Time")->SetAsDateTime(0.5); }, false},
      {"Bool", [&] { f("Bool")->SetAsBoolean(false); }, true},
      {"Bool", [&] { f("Bool")->SetAsBoolean(true); }, false},
      {"Float", [&] { f("Float")->SetAsFloat(1e-21); }, true},
      {"Float", [&] { f("Float")->SetAsFloat(1e-19); }, false},
      {"Large", [&] { f("Large")->SetAsLargeInt(0); }, true},
      {"Large", [&] { f("Large")->SetAsLargeInt(int64_t{1} << 40); }, false},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(SFieldIsNull(f(c.field)), c.empty) << c.field << " " << f(c.field)->AsString();
  }
}

// Here only the type and the variant are known, and some answers differ from those for fields: a
// small integer 0 is empty as a field but not by type. A currency 0 is a value as well, while Null
// is empty even for BCD.
TEST(SFieldIsNull, VariantsByFieldType) {
  struct Case {
    TFieldType type;
    Variant value;
    bool empty;
  };
  const Case cases[] = {
      {ftSmallint, Variant(0), false},  // small integers are never empty by type
      {ftInteger, Variant(0), true},
      {ftWord, Variant(1), false},
      {ftLargeint, Variant(0LL), true},
      {ftString, Variant(" "), true},
      {ftString, Variant("  "), false},
      {ftMemo, Variant(""), true},
      {ftBoolean, Variant(false), true},
      {ftBoolean, Variant(true), false},
      {ftFloat, Variant(1e-21), true},
      {ftFloat, Variant(0.5), false},
      {ftDate, Variant::FromDate(1.0), true},
      {ftDate, Variant::FromDate(2.0), false},
      {ftTime, Variant::FromDate(0.0), true},
      {ftTime, Variant::FromDate(0.25), false},
      {ftBytes, Variant::FromBytes(std::string(3, '\0')), true},
      {ftBytes, Variant::FromBytes(std::string("\0\1", 2)), false},
      {ftCurrency, Variant(0), false},
      {ftBCD, Null(), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SFieldIsNull(c.type, c.value), c.empty) << FieldTypeName(c.type);
  // Two empty values are equal however each is written, so 0 matches Null and a single space
  // matches "". An empty value never equals a filled one.
  EXPECT_TRUE(SFieldValuesEqual(ftInteger, Variant(0), Null()));
  EXPECT_TRUE(SFieldValuesEqual(ftString, Variant(" "), Variant("")));
  EXPECT_FALSE(SFieldValuesEqual(ftString, Variant("a"), Variant("")));
}

// Four bytes take at most 8 digits. SetText refuses a longer text or a wrong digit, whereas
// SetAsString takes what fits and drops the rest.
TEST(TMeridDB_BytesField, HexadecimalTextIsValidatedAndNeverOverruns) {
  auto ds = OneRecord();
  auto* bytes = static_cast<TMeridDB_BytesField*>(ds->FieldByName("Bytes"));
  // 10 characters for 4 bytes
  EXPECT_EQ(ErrorText<EHintException>([&] { bytes->SetText("0102030405"); }), _SBadBytesValue);
  EXPECT_THROW(bytes->SetText("0G"), EHintException);
  // A short text fills the bytes from the left and leaves zeros behind; small letters come back as
  // capitals.
  bytes->SetText("A1b2");
  // The qualified call goes round the override, which would give hexadecimal text, and returns the
  // raw bytes.
  EXPECT_EQ(bytes->TBinaryField::AsString(), std::string("\xA1\xB2\0\0", 4));
  EXPECT_EQ(bytes->Text(), "A1B20000");
  // Unvalidated, a long text still fills no more than the field.
  bytes->SetAsString("FFFFFFFFFFFFFFFF");
  // Sixteen digits were offered and the first eight fill the field.
  EXPECT_EQ(bytes->AsString(), "FFFFFFFF");
  bytes->SetText("");
  EXPECT_EQ(bytes->AsString(), "00000000");
}

// The same four bytes show as a code, as a record identifier or as plain hexadecimal, depending on
// the type set up last. The characteristic is the number of positions per level for a code and the
// address width for an identifier.
TEST(TMeridDB_BytesField, CodesAndRecordIdentifiers) {
  auto ds = OneRecord();
  auto* bytes = static_cast<TMeridDB_BytesField*>(ds->FieldByName("Bytes"));
  bytes->SetupFieldType(indCode, 0);
  // Each level takes one byte, so "1.2" is stored as 01 02 00 00 and the missing levels show as
  // zeros.
  bytes->SetText("1.2");
  EXPECT_EQ(bytes->DisplayText(), "001.002.000.000");  // 3 positions per level by default
  // This call takes the characteristic packed in an information word: 0x0200 yields 2, and each
  // level shrinks to two positions.
  bytes->SetupFieldTypeByInfo(indCode, 0x0200);
  EXPECT_EQ(bytes->Characteristic(), 2);
  EXPECT_EQ(bytes->Text(), "01.02.00.00");
  EXPECT_THROW(bytes->SetText("1.x"), EHintException);

  bytes->SetupFieldType(indRecordId, 8);
  bytes->SetText("3:255");
  EXPECT_EQ(bytes->TBinaryField::AsString(), std::string("\x03\x00\x01\x00", 4));
  EXPECT_EQ(bytes->Text(), "3:255");
  EXPECT_EQ(ErrorText<EHintException>([&] { bytes->SetText("3-255"); }), _SBadRecordIdValue);
  // Changing the type leaves the stored bytes alone; only their text is different.
  bytes->SetupFieldType(indRecordId, 0);  // no address width: shown as bytes
  EXPECT_EQ(bytes->Text(), "03000100");
}

// The size 256 is the last one accepted. The refusal of 257 comes before the size changes, so the
// field stays usable with the old one.
TEST(TMeridDB_BytesField, RefusesMoreThanTheScratchArea) {
  TMeridDB_BytesField field;
  field.SetSize(256);
  EXPECT_THROW(field.SetSize(257), EError);
  EXPECT_EQ(field.Size(), 256);
}

// Either separator may be typed, and the shown text has the system's. Days that do not exist, such
// as 31 February, and hours past the day raise an error, while an empty text clears the field.
TEST(TMeridDBDateTimeFields, TextsInTheSystemForms) {
  auto ds = OneRecord();
  TField* date = ds->FieldByName("Date");
  TField* time = ds->FieldByName("Time");
  date->SetAsString("05/01/2024");
  EXPECT_EQ(date->Text(), "05.01.2024");  // the system's separator, whatever was typed
  date->SetAsString("06.01.2024");
  EXPECT_EQ(date->Text(), "06.01.2024");
  EXPECT_THROW(date->SetAsString("31/02/2024"), EInvalidDate);
  date->SetAsString("");
  EXPECT_TRUE(date->IsNull());
  EXPECT_EQ(date->Text(), "");

  time->SetAsString("13:45:10");
  // The time is a fraction of a day: 49510 seconds of 86400, about 0.573. The tolerance of 1e-9
  // day is below a tenth of a millisecond.
  EXPECT_NEAR(time->AsDateTime(), (13 * 3600 + 45 * 60 + 10) / 86400.0, 1e-9);
  EXPECT_THROW(time->SetAsString("25:00:00"), EError);
}

// A list's dates take a short cut from the stored day to the text; every
// stored date and layout must show as the general road shows it: the day
// taken apart, checked as a date of the accepted years (two-digit years
// widened), and written by the core's letter runs.
TEST(TMeridDBDateTimeFields, ShortCutShowsWhatTheGeneralRoadShows) {
  auto ds = OneRecord();
  auto* date = dynamic_cast<TDateTimeField*>(ds->FieldByName("Date"));
  ASSERT_NE(date, nullptr);
  struct Day {
    int y, m, d;
  };
  // Days where the roads could part: leap days, years of one to three digits, the days around the
  // null date, and both sides of the end of 2078.
  const Day days[] = {{1, 1, 1},      {4, 2, 29},     {99, 12, 31},  {999, 12, 31}, {1899, 12, 30},
                      {1899, 12, 31}, {1900, 1, 1},   {1900, 2, 28}, {1904, 2, 29}, {2000, 2, 29},
                      {2024, 2, 29},  {2078, 12, 31}, {2079, 1, 1},  {9999, 12, 31}};
  for (const char* fmt : {"", "dd/mm/yyyy", "dd.mm.yyyy", "dd/mm/yy", "DD/MM/YYYY", "d.m.yy"}) {
    date->SetDisplayFormat(fmt);
    // An empty format stands for the default layout, which the general functions need spelled out.
    const std::string layout = *fmt == 0 ? "dd/mm/yyyy" : fmt;
    for (const Day& day : days) {
      TDateTime value = 0;
      ASSERT_TRUE(TryEncodeDate(day.y, day.m, day.d, value));
      date->SetAsDateTime(value);
      const std::string general =
          ShownDateText(DateToDateStringByRuns(layout, DMYtoDate(day.d, day.m, day.y), false));
      EXPECT_EQ(date->AsString(), general) << fmt << " " << day.d << "." << day.m << "." << day.y;
      EXPECT_EQ(date->Text(), general);
    }
    // A field without a value shows nothing at all, not a blank date with its dots, and does so in
    // every layout.
    date->Clear();
    EXPECT_EQ(date->AsString(), "");
  }
  date->SetDisplayFormat("dd/mm/yyyy");
  // Fixed texts, since the comparison above would not notice both roads going wrong together. The
  // year 1 shows as 1901, and the first day of 2079 already shows as a blank date with its
  // separators in place.
  const std::pair<Day, const char*> shown[] = {
      {{2024, 2, 29}, "29.02.2024"},  {{1900, 1, 1}, "01.01.1900"},
      {{2078, 12, 31}, "31.12.2078"}, {{1, 1, 1}, "01.01.1901"},  // a two-digit year widened
      {{2079, 1, 1}, "  .  .    "},   {{9999, 12, 31}, "  .  .    "},
      {{1899, 12, 31}, "  .  .    "}};  // the engine's null date
  for (const auto& [day, text] : shown) {
    TDateTime value = 0;
    ASSERT_TRUE(TryEncodeDate(day.y, day.m, day.d, value));
    date->SetAsDateTime(value);
    EXPECT_EQ(date->AsString(), text);
  }
}

}  // namespace
