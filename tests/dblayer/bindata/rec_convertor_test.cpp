/*
 * Checks how TRecordConvertor carries fields from a source record into a destination record,
 * comparing the stored bytes and not formatted values. Records are built in memory from short
 * field lists, the source is filled with raw bytes, and the converter pairs fields by name when it
 * is constructed. ConvertField then handles one destination field and answers an error code, while
 * ConvertRecord handles them all and answers whether none failed. Field numbers start at 1, and
 * the number passed to ConvertField is the destination's. The last tests cover the plan's stream
 * form and the reading of dates from text.
 */
#include "dblayer/bindata/rec_convertor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/dates/sdate.h"
#include "dblayer/records/mem_record.h"
#include "lib/objects/paged_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"

namespace {

// The length is the capacity, not the stored size: text of 3 takes 4 bytes and binary of 4 takes
// 5, while codes and record identifiers take just their length. Types of fixed size are given 0.
struct FieldDef {
  uint8_t type;
  uint16_t len;
  uint8_t addrBits = 0;
  int32_t specific = 0;
};

// Fields are numbered in the order of the list. The tests free a record themselves only where no
// converter holds it or where SharedRecords is set.
tMemRecord* MakeRecord(const std::string& file,
                       const std::vector<std::pair<std::string, FieldDef>>& fields) {
  auto* r = new tMemRecord(0, file, file);
  for (const auto& [name, d] : fields) {
    r->AddField(d.type, d.len, name, "", "");
    int16_t n = r->FieldNum();
    // Record identifiers and codes need their layout besides the length: for an identifier,
    // addrBits is the width of the address, and the remaining bits are the counter.
    if (d.type == indRecordId || d.type == indCode)
      r->SetInfo(n, FieldInfoType{static_cast<uint8_t>(d.len), d.addrBits});
    if (d.specific != 0) r->SetSpecific(n, d.specific);
  }
  r->AllocateRecord();
  return r;
}

// Returns the whole field with its padding, so bytes left behind a shorter value would show in a
// comparison.
std::string FieldBytes(tIARecord* r, int16_t n) {
  std::string b(r->FieldLen(n), '\0');
  r->GetField(n, b.data());
  return b;
}

// Fills the rest of the field with zeros and cuts a value that is too long. "12 kg" in a text
// field of 10 becomes 5 characters and 6 zero bytes.
void SetBytes(tIARecord* r, int16_t n, const std::string& value) {
  std::string b(r->FieldLen(n), '\0');
  b.replace(0, std::min(value.size(), b.size()), value.substr(0, b.size()));
  r->SetField(n, b.data());
}

std::string Fixed32(uint32_t v) {
  std::string b(4, '\0');
  EncodeFixed32(b.data(), v);
  return b;
}

std::string Fixed16(uint16_t v) {
  std::string b(2, '\0');
  EncodeFixed16(b.data(), v);
  return b;
}

std::string Ext80(long double v) {
  std::string b(10, '\0');
  EncodeLongDouble80(b.data(), v);
  return b;
}

std::string Pad(std::string s, size_t n) {
  s.resize(n, '\0');
  return s;
}

// Keeps the code reported for each destination field number; a second report for the same field
// would replace the first.
struct Sink {
  std::map<int16_t, int32_t> codes;
  int32_t lastRec = 0;
  void Report(int32_t code, int32_t recNo, tIARecord*, int16_t field) {
    codes[field] = code;
    lastRec = recNo;
  }
};

// One source field "F" carried into one destination field "F".
struct Case {
  const char* what;
  FieldDef src;
  std::string value;
  FieldDef dst;
  std::string expected;  // the destination field's stored bytes
  // What ConvertField answers, 0 for a full conversion. A non-zero code does not mean an empty
  // destination: cut text keeps its beginning, while a number out of range is cleared.
  int code;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* src = MakeRecord("OLD", {{"F", c.src}});
    auto* dst = MakeRecord("NEW", {{"F", c.dst}});
    // The converter is built before the source has its value: the plan depends on the field
    // definitions, and the bytes are read at conversion.
    TRecordConvertor conv(src, dst, nullptr);
    SetBytes(src, 1, c.value);
    // The second argument is the record number, which matters only to unique fields without a
    // source.
    EXPECT_EQ(conv.ConvertField(1, 1), c.code);
    EXPECT_EQ(FieldBytes(dst, 1), c.expected);
  }
}

// Numbers are taken from the start of a text: "12.5 руб" leaves 12 with code 5, where "12 kg" in a
// later test answers 4, so the lost fraction adds 1 to the 4 for the trailing unit. A letter
// directly after a digit, as in "1A2", clears the number instead. The extended 1.0000001 lies
// about 0.00000002 from the nearest single, and that difference is tolerated with code 0.
// 1234567890123456 is below 2 to the power 53, so a double holds it exactly.
TEST(RecordConvertorTest, ConvertsOneFieldBetweenTypes) {
  // Hexadecimal text is read in pairs from the left, and an odd last digit is the high half of its
  // byte: "ABC" gives AB C0. Ten digits make five bytes, of which a binary field of 4 keeps four,
  // with code 2; cutting binary to binary answers 64. Dates that are blank or impossible, such as
  // 31 February, become 0 without an error. Time is stored in seconds, so 10:20 becomes 37200.
  const std::vector<Case> cases = {
      {"text with a unit into a long integer",
       {indASCII, 20},
       "  12.5 руб",
       {indLongInt, 0},
       Fixed32(12),
       5},
      {"text with a letter inside", {indASCII, 20}, "1A2", {indInteger, 0}, Fixed16(0), 4},
      {"plain number text",
       {indStr, 20},
       std::string("\x03-42", 4),
       {indInteger, 0},
       Fixed16(static_cast<uint16_t>(-42)),
       0},
      {"two-digit year",
       {indASCII, 8},
       "31.12.98",
       {indDate, 0},
       Fixed16(DMYtoDate(31, 12, 1998)),
       0},
      {"zero day and month",
       {indASCII, 10},
       "00.00.2000",
       {indDate, 0},
       Fixed16(DMYtoDate(1, 1, 2000)),
       0},
      {"blank date", {indASCII, 8}, "  /  /  ", {indDate, 0}, Fixed16(0), 0},
      {"no date", {indASCII, 8}, "31.02.98", {indDate, 0}, Fixed16(0), 0},
      {"odd hexadecimal text", {indASCII, 10}, "ABC", {indBinary, 4}, Pad("\xAB\xC0", 5), 0},
      {"not hexadecimal", {indASCII, 10}, "XYZ", {indBinary, 4}, Pad("", 5), 4},
      {"hexadecimal text too long",
       {indASCII, 12},
       "0102030405",
       {indBinary, 4},
       Pad("\x01\x02\x03\x04", 5),
       2},
      {"text that fits", {indASCII, 10}, "abc", {indASCII, 3}, Pad("abc", 4), 0},
      {"text cut to the capacity", {indASCII, 10}, "abcd", {indASCII, 3}, Pad("abc", 4), 2},
      {"trailing blanks dropped", {indASCII, 10}, "abc   ", {indASCII, 3}, Pad("abc", 4), 0},
      {"into a counted text",
       {indASCII, 10},
       "abcd",
       {indStr, 3},
       std::string("\x03"
                   "abc",
                   4),
       2},
      {"yes",
       {indStr, 5},
       std::string("\x02"
                   "Да",
                   3),
       {indBoolean, 0},
       "\x01",
       0},
      {"anything else is no", {indASCII, 5}, "да!", {indBoolean, 0}, std::string(1, '\0'), 0},
      {"time", {indASCII, 8}, "10:20", {indTime, 0}, Fixed32(10 * 3600 + 20 * 60), 0},
      {"dotted code", {indASCII, 8}, "1.2", {indCode, 3}, Pad("\x01\x02", 3), 0},
      {"bytes as text", {indBinary, 2}, "\xAB\xCD", {indASCII, 6}, Pad("ABCD", 7), 0},
      {"bytes cut", {indBinary, 4}, "\x01\x02\x03\x04", {indBinary, 2}, Pad("\x01\x02", 3), 64},
      {"number as text", {indLongInt, 0}, Fixed32(42), {indASCII, 10}, Pad("42", 11), 0},
      {"date as text",
       {indDate, 0},
       Fixed16(DMYtoDate(5, 3, 2021)),
       {indASCII, 10},
       Pad("05/03/21", 11),
       0},
      {"signed whole number", {indASCII, 10}, "+7", {indLongInt, 0}, Fixed32(7), 0},
      {"minus zero keeps its sign",
       {indASCII, 10},
       "-0",
       {indDouble, 0},
       std::string("\0\0\0\0\0\0\0\x80", 8),
       0},
      {"sixteen digits read in full",
       {indASCII, 20},
       "1234567890123456",
       {indDouble, 0},
       std::string("\x00\xEB\x2A\xF2\x54\x8B\x11\x43", 8),
       0},
      {"extended within the tolerance",
       {indExtended, 0},
       Ext80(1.0000001L),
       {indSingle, 0},
       std::string("\x01\x00\x80\x3F", 4),
       0},
      {"integer out of range is cleared",
       {indLongInt, 0},
       Fixed32(100000),
       {indInteger, 0},
       Fixed16(0),
       1},
      {"number into a code", {indWord, 0}, Fixed16(7), {indCode, 1}, "\x07", 0},
      {"text into a type without conversion",
       {indASCII, 5},
       "abc",
       {indChar, 0},
       std::string(1, '\0'),
       0},
  };
  RunCases(cases);
}

// An identifier stores its address in the top bits and its counter below, high byte first. A long
// integer holds the address from bit 20 up, and the counter goes over increased by one: address 3
// with 300 becomes 00 30 01 2D, where 12D is 301. Address FFF does not fit 4 bits, so the field is
// cleared with code 1, as it is for a negative integer.
TEST(RecordConvertorTest, RecordIdentifiersKeepAddressAndCounter) {
  // Between two identifiers the counter is not increased, only moved: 03 00 01 00 is address 3
  // with counter 256 and becomes 00 03 00 00 01 00. Going back to 8 address bits leaves 24 for the
  // counter, so address 256 and counter 16777217 are both refused with 64 and the field is
  // cleared.
  const std::vector<Case> cases = {
      {"long integer: address above bit 20",
       {indLongInt, 0},
       Fixed32((3u << 20) | 300),
       {indRecordId, 4, 12},
       std::string("\x00\x30\x01\x2D", 4),
       0},
      {"long integer: address too wide",
       {indLongInt, 0},
       Fixed32(0xFFF00001u),
       {indRecordId, 4, 4},
       std::string(4, '\0'),
       1},
      {"integer: whole field",
       {indWord, 0},
       Fixed16(300),
       {indRecordId, 2, 0},
       std::string("\x01\x2D", 2),
       0},
      {"integer: negative",
       {indInteger, 0},
       Fixed16(static_cast<uint16_t>(-5)),
       {indRecordId, 2, 0},
       std::string(2, '\0'),
       1},
      {"re-laid into a wider identifier",
       {indRecordId, 4, 8},
       std::string("\x03\x00\x01\x00", 4),
       {indRecordId, 6, 16},
       std::string("\x00\x03\x00\x00\x01\x00", 6),
       0},
      {"re-laid: address does not fit",
       {indRecordId, 6, 16},
       std::string("\x01\x00\x00\x00\x00\x01", 6),
       {indRecordId, 4, 8},
       std::string(4, '\0'),
       64},
      {"re-laid: counter does not fit",
       {indRecordId, 6, 16},
       std::string("\x00\x03\x01\x00\x00\x01", 6),
       {indRecordId, 4, 8},
       std::string(4, '\0'),
       64},
  };
  RunCases(cases);
}

// No destination field has a namesake in the source, so values can come only from the record
// number. Each type writes that number in its own form: text as digits, a code as a single level,
// an identifier as address 0 with counter 7.
TEST(RecordConvertorTest, UniqueFieldsWithoutSourceGetTheRecordNumber) {
  auto* src = MakeRecord("OLD", {{"A", {indASCII, 5}}});
  auto* dst = MakeRecord("NEW", {{"N", {indLongInt, 0, 0, kSpecUnique}},
                                 {"T", {indASCII, 5, 0, kSpecUnique}},
                                 {"B", {indBinary, 4, 0, kSpecUnique}},
                                 {"R", {indRecordId, 4, 8, kSpecUnique}},
                                 {"C", {indCode, 2, 0, kSpecUnique}},
                                 {"PLAIN", {indLongInt, 0}}});
  TRecordConvertor conv(src, dst, nullptr);
  SetBytes(dst, 6, Fixed32(99));
  // False because no field has a source to convert from; ConvertRecord still fills the unique
  // fields and succeeds.
  EXPECT_FALSE(conv.MayConvert());
  EXPECT_TRUE(conv.ConvertRecord(7));
  EXPECT_EQ(FieldBytes(dst, 1), Fixed32(7));
  EXPECT_EQ(FieldBytes(dst, 2), Pad("7", 6));
  EXPECT_EQ(FieldBytes(dst, 3), Pad("\x07", 5));
  EXPECT_EQ(FieldBytes(dst, 4), std::string("\x00\x00\x00\x07", 4));
  EXPECT_EQ(FieldBytes(dst, 5), Pad("\x07", 2));
  EXPECT_EQ(FieldBytes(dst, 6), Fixed32(99)) << "a field without source stays as it was";
}

// A zero byte ends a code: every two-level value keeps both levels non-zero,
// so the values stay distinct and whole.
TEST(RecordConvertorTest, UniqueCodesStayDistinct) {
  auto* src = MakeRecord("OLD", {{"A", {indASCII, 5}}});
  auto* dst = MakeRecord("NEW", {{"C", {indCode, 2, 0, kSpecUnique}}});
  TRecordConvertor conv(src, dst, nullptr);
  std::map<std::string, int32_t> seen;
  // The multiples of 255 are the critical values. Plain division would turn 510 into levels 2 and
  // 0, and since the zero ends the code, it would read the same as the code of 2.
  for (int32_t v : {1, 2, 254, 255, 256, 509, 510, 511, 765, 1020, 65025}) {
    SCOPED_TRACE(v);
    ASSERT_EQ(conv.ConvertField(1, v), 0);
    std::string code = FieldBytes(dst, 1);
    if (v >= 256) {
      EXPECT_NE(code[1], '\0');
    }
    // The insertion fails when the code is already there, and the message then names the number
    // that got it first.
    EXPECT_TRUE(seen.emplace(code, v).second) << "same code as " << seen[code];
  }
  EXPECT_NE(seen.at(Pad("\x02", 2)), 510);
  // Two levels of 1 to 255 give 255 * 255 = 65025 numbers, so the next one must be refused and not
  // wrapped round.
  EXPECT_EQ(conv.ConvertField(1, 65026), kConvErrNumber) << "beyond two levels";
  auto* one = MakeRecord("NEW", {{"C", {indCode, 1, 0, kSpecUnique}}});
  TRecordConvertor narrow(MakeRecord("OLD", {{"A", {indASCII, 5}}}), one, nullptr);
  EXPECT_EQ(narrow.ConvertField(1, 300), kConvErrNumber) << "one level cannot hold 300";
}

// The fields stand in a different order in the two records, which shows that they are paired by
// name and that errors are reported under the destination number: NUM is 1 in the source but 2 in
// the report.
TEST(RecordConvertorTest, RecordReportsEveryFailingFieldAndGoesOn) {
  auto* src = MakeRecord(
      "OLD", {{"NUM", {indASCII, 10}}, {"NAME", {indASCII, 10}}, {"OK", {indLongInt, 0}}});
  auto* dst = MakeRecord(
      "NEW", {{"OK", {indLongInt, 0}}, {"NUM", {indLongInt, 0}}, {"NAME", {indASCII, 2}}});
  TRecordConvertor conv(src, dst, nullptr);
  Sink sink;
  conv.SetErrorMethod(TConvErrorMethod::Bind<&Sink::Report>(&sink));
  SetBytes(src, 1, "12 kg");
  SetBytes(src, 2, "Smith");
  SetBytes(src, 3, Fixed32(5));
  EXPECT_FALSE(conv.ConvertRecord(3));
  EXPECT_EQ(sink.codes, (std::map<int16_t, int32_t>{{2, 4}, {3, 2}}));
  EXPECT_EQ(sink.lastRec, 3);
  EXPECT_EQ(FieldBytes(dst, 1), Fixed32(5));
  EXPECT_EQ(FieldBytes(dst, 2), Fixed32(12));
  EXPECT_EQ(FieldBytes(dst, 3), Pad("Sm", 3));

  // The number is again the destination's, so this switches off NAME. The record still fails,
  // because "12 kg" is still in NUM.
  conv.DisableFieldChange(3);
  SetBytes(src, 2, "Jo");
  sink.codes.clear();
  EXPECT_FALSE(conv.ConvertRecord(4));
  EXPECT_EQ(FieldBytes(dst, 3), Pad("Sm", 3)) << "switched-off field untouched";
  conv.EnableAllFieldsChange();
  // "Jo" fits the capacity of 2, so the same field now converts with code 0.
  EXPECT_EQ(conv.ConvertField(3, 4), 0);
  EXPECT_EQ(FieldBytes(dst, 3), Pad("Jo", 3));
}

// Type, length, address width and key flags must all agree for a record to count as identical. The
// identifier then keeps its bytes exactly.
TEST(RecordConvertorTest, IdenticalLayoutsAreCopiedAsTheyAre) {
  auto fields = std::vector<std::pair<std::string, FieldDef>>{
      {"NAME", {indASCII, 10}}, {"ID", {indRecordId, 4, 8}}, {"SUM", {indDouble, 0}}};
  auto* src = MakeRecord("OLD", fields);
  auto* dst = MakeRecord("NEW", fields);
  TRecordConvertor conv(src, dst, nullptr);
  EXPECT_TRUE(conv.FullIdentic());
  SetBytes(src, 1, "Ivanov");
  SetBytes(src, 2, "\x01\x02\x03\x04");
  EXPECT_TRUE(conv.ConvertRecord(1));
  EXPECT_EQ(FieldBytes(dst, 1), FieldBytes(src, 1));
  EXPECT_EQ(FieldBytes(dst, 2), FieldBytes(src, 2));

  // Another address width or other key flags are no longer identical.
  auto* wider = MakeRecord(
      "NEW", {{"NAME", {indASCII, 10}}, {"ID", {indRecordId, 4, 12}}, {"SUM", {indDouble, 0}}});
  TRecordConvertor other(MakeRecord("OLD", fields), wider, nullptr);
  EXPECT_FALSE(other.FullIdentic());
  // Field 2 is the identifier, whose address grew from 8 to 12 bits, so its bytes have to be
  // re-laid even though its length is the same.
  EXPECT_EQ(other.Plan(2).Flags & kConvIdentic, 0);
  auto* keyed = MakeRecord("NEW", {{"NAME", {indASCII, 10, 0, kSpecKey}},
                                   {"ID", {indRecordId, 4, 8}},
                                   {"SUM", {indDouble, 0}}});
  TRecordConvertor flagged(MakeRecord("OLD", fields), keyed, nullptr);
  EXPECT_FALSE(flagged.FullIdentic());
}

// The constructor raises before it takes the destination, so the test has to free it.
TEST(RecordConvertorTest, MissingRecordIsRefused) {
  auto* dst = MakeRecord("NEW", {{"F", {indASCII, 3}}});
  EXPECT_THROW(TRecordConvertor(nullptr, dst, nullptr), EError);
  FreeObject(dst);
}

// Reads from the start and leaves the stream at its end, so a caller that wants to read it again
// must seek back. The length goes through 16 bits, which limits it to 65535 bytes.
std::string StreamBytes(objlib::tStream& s) {
  std::string bytes(static_cast<size_t>(s.GetSize()), '\0');
  s.Seek(0);
  if (!bytes.empty()) s.Read(bytes.data(), static_cast<uint16_t>(bytes.size()));
  return bytes;
}

// The plan written byte for byte, read back into a converter that takes its
// records later and converts as the one that wrote it.
TEST(RecordConvertorTest, ThePlanTravelsInItsStreamForm) {
  auto* src = MakeRecord("OLD", {{"SUM", {indASCII, 10}}, {"NAME", {indASCII, 10}}});
  auto* dst = MakeRecord(
      "NEW",
      {{"NAME", {indASCII, 6}}, {"SUM", {indLongInt, 0}}, {"ID", {indLongInt, 0, 0, kSpecUnique}}});
  TRecordConvertor conv(src, dst, nullptr);
  objlib::tRamStream stream(4, 256);
  conv.Store(stream);
  const std::string bytes = StreamBytes(stream);
  // Each field takes 30 bytes: source number in 2, then source type, destination type, conversion
  // code and flags in 1 each, a lower and an upper bound in 10 each, and 4 zero bytes.
  std::string name(30, '\0'), sum(30, '\0'), id(30, '\0');
  name.replace(0, 6, Fixed16(2) + std::string("\x01\x01\x02\x00", 4));  // ASCII to ASCII, text code
  // The upper bound for text is the destination's capacity, here 6.
  name.replace(6, 20, Ext80(0) + Ext80(6));
  sum.replace(0, 6, Fixed16(1) + std::string("\x01\x0D\x0C\x00", 4));  // text to LongInt
  sum.replace(6, 10, Ext80(0));
  sum.replace(16, 10, Ext80(0));
  id.replace(3, 1, "\x0D");
  id.replace(5, 1, "\x01");  // unique, no source
  id.replace(6, 20, Ext80(0) + Ext80(0));
  // The field count and one more byte come first, so the first field starts at offset 3 and the
  // whole plan is 3 + 3 * 30 = 93 bytes.
  EXPECT_EQ(bytes, Fixed16(3) + "\x01" + name + sum + id);

  stream.Seek(0);
  TRecordConvertor loaded(stream);
  // The plan alone answers this, before any records are set.
  EXPECT_TRUE(loaded.MayConvert());
  EXPECT_THROW(loaded.ConvertRecord(1), EError);  // no records yet
  auto* old = MakeRecord("OLD", {{"SUM", {indASCII, 10}}, {"NAME", {indASCII, 10}}});
  // NAME is a long integer here, but the plan says text; running it would write text into a
  // number. After the refusal both records still belong to the test.
  auto* other = MakeRecord(
      "NEW", {{"NAME", {indLongInt, 0}}, {"SUM", {indLongInt, 0}}, {"ID", {indLongInt, 0}}});
  EXPECT_THROW(loaded.SetRecords(old, other), EError);  // another destination type
  FreeObject(old);
  FreeObject(other);
  // Set before the records are handed over, so the converter leaves them to the test, which frees
  // them below.
  loaded.SharedRecords = true;
  auto* src2 = MakeRecord("OLD", {{"SUM", {indASCII, 10}}, {"NAME", {indASCII, 10}}});
  auto* dst2 = MakeRecord(
      "NEW",
      {{"NAME", {indASCII, 6}}, {"SUM", {indLongInt, 0}}, {"ID", {indLongInt, 0, 0, kSpecUnique}}});
  loaded.SetRecords(src2, dst2);
  SetBytes(src2, 1, "42");
  SetBytes(src2, 2, "Ivanov");
  EXPECT_TRUE(loaded.ConvertRecord(7));
  // "Ivanov" has exactly the 6 characters of the capacity, so it goes over uncut.
  EXPECT_EQ(FieldBytes(dst2, 1), Pad("Ivanov", 7));
  EXPECT_EQ(FieldBytes(dst2, 2), Fixed32(42));
  EXPECT_EQ(FieldBytes(dst2, 3), Fixed32(7));
  FreeObject(src2);
  FreeObject(dst2);

  // Damaged plans: cut short, a code, a flag and a bound out of range.
  std::vector<std::string> damaged = {bytes.substr(0, 40), bytes};
  // Offsets are 3 for the start of the first field plus the place within it: 4 is the conversion
  // code, 5 the flags, 16 the upper bound. The last case replaces the field count itself.
  damaged[1][3 + 4] = 22;
  damaged.push_back(bytes);
  damaged.back()[3 + 5] = 8;
  damaged.push_back(bytes);
  damaged.back().replace(3 + 16, 10, Ext80(0.5));
  damaged.push_back(bytes);
  damaged.back().replace(0, 2, Fixed16(0x8000));
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    objlib::tRamStream in(4, 256);
    in.Write(damaged[i].data(), static_cast<uint16_t>(damaged[i].size()));
    in.Seek(0);
    // Braces are needed: with parentheses the statement would declare a new variable named "in"
    // and read nothing.
    EXPECT_THROW(TRecordConvertor{in}, Exception);
  }
}

// Slash, dash and dot separate the parts, plus does not. A letter in the day or month is replaced
// by 1, so "2a-1b-2001" is 21 November 2001. Text that gives no date answers 0 and does not raise.
TEST(RecordConvertorTest, DateTextRules) {
  EXPECT_EQ(AscToDate("31/12/1998"), DMYtoDate(31, 12, 1998));
  EXPECT_EQ(AscToDate("2a-1b-2001"), DMYtoDate(21, 11, 2001)) << "damaged digits mended";
  EXPECT_EQ(AscToDate("00.00.00"), 0) << "no year digit: no mending of 00";
  EXPECT_EQ(AscToDate("1.1.2001"), 0) << "neither 8 nor 10 characters";
  EXPECT_EQ(AscToDate("31+12+98"), 0);
  EXPECT_EQ(AscToDate(""), 0);
}

}  // namespace
