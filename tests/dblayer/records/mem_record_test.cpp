#include "dblayer/records/mem_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "platform/rtl/exception.h"
#include "tests/support/error_text.h"

namespace {

std::string Bytes(const tIARecord& r, int16_t n) {
  std::string b(r.FieldLen(n), '\0');
  std::memcpy(b.data(), r.GetFieldAddr(n), b.size());
  return b;
}

// One field of every type that the typed accessors take.
Owned<tMemRecord> AllTypes() {
  auto r = MakeOwned<tMemRecord>(0, "Все типы", "ALLTYPES");
  r->AddField(indASCII, 10, "ASC", "", "");
  r->AddField(indChar, 1, "CHR", "", "");
  r->AddField(indStr, 5, "STR", "", "");
  r->AddField(indBoolean, 1, "BOO", "", "");
  r->AddField(indDate, 0, "DAT", "", "");
  r->AddField(indTime, 0, "TIM", "", "");
  r->AddField(indShortInt, 0, "SHI", "", "");
  r->AddField(indByte, 0, "BYT", "", "");
  r->AddField(indInteger, 0, "INT", "", "");
  r->AddField(indWord, 0, "WRD", "", "");
  r->AddField(indLongInt, 0, "LNG", "", "");
  r->AddField(indLargeInt, 0, "LRG", "", "");
  r->AddField(indSingle, 0, "SGL", "", "");
  r->AddField(indReal, 0, "REA", "", "");
  r->AddField(indDouble, 0, "DBL", "", "");
  r->AddField(indBcd, 0, "BCD", "", "");
  r->AddField(indFMTBcd, 0, "FBC", "", "");
  r->AllocateRecord();
  return r;
}

TEST(MemRecord, OffsetsFollowTheStoredLengthsAndTheImageStartsZeroed) {
  tMemRecord r(0, "", "T");  // capacity 0 still accepts fields
  r.AddField(indASCII, 20, "NAME", "", "");
  r.AddField(indLongInt, 0, "N", "", "");
  r.AddField(indStr, 30, "S", "", "");
  r.AddField(indCode, 3, "C", "", "");
  EXPECT_EQ(r.FieldLen(1), 21);
  EXPECT_EQ(r.GetFieldAddr(2) - r.GetDataPtr(), 21);
  EXPECT_EQ(r.FieldLen(3), 31);
  EXPECT_EQ(r.FieldLen(4), 3);
  EXPECT_EQ(r.RecordLen(), 21 + 4 + 31 + 3);
  r.AllocateRecord();
  EXPECT_EQ(std::string(r.GetDataPtr(), r.RecordLen()), std::string(r.RecordLen(), '\0'));
  EXPECT_FALSE(r.DataExist(2));
}

TEST(MemRecord, TypedValuesRoundTripWithTheirStoredBytes) {
  auto r = AllTypes();
  struct IntCase {
    const char* field;
    int64_t value;
    std::string bytes;
  } ints[] = {
      {"DAT", 65535, std::string("\xFF\xFF", 2)},
      {"TIM", -1, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"SHI", -128, std::string("\x80", 1)},
      {"BYT", 255, std::string("\xFF", 1)},
      {"INT", -2, std::string("\xFE\xFF", 2)},
      {"WRD", 65535, std::string("\xFF\xFF", 2)},
      {"LNG", -5, std::string("\xFB\xFF\xFF\xFF", 4)},
      {"LRG", INT64_MIN, std::string("\0\0\0\0\0\0\0\x80", 8)},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.field);
    r->SetAsInteger(c.field, c.value);
    EXPECT_EQ(r->GetAsInteger(c.field), c.value);
    EXPECT_EQ(Bytes(*r, r->FieldFromName(c.field)), c.bytes);
  }
  r->SetAsDate("DAT", 40000);
  EXPECT_EQ(r->GetAsDate("DAT"), 40000);
  r->SetAsTime("TIM", 49510);
  EXPECT_EQ(r->GetAsTime("TIM"), 49510);
  r->SetAsBoolean("BOO", true);
  EXPECT_TRUE(r->GetAsBoolean("BOO"));
  EXPECT_EQ(Bytes(*r, 4), std::string("\x01", 1));
  r->SetAsString("ASC", "abc");
  EXPECT_EQ(r->GetAsString("ASC"), "abc");
  EXPECT_EQ(Bytes(*r, 1), std::string("abc\0\0\0\0\0\0\0\0", 11));
  r->SetAsString("CHR", std::string(1, '\0'));
  EXPECT_EQ(r->GetAsString("CHR"), std::string(1, '\0'));

  struct DoubleCase {
    const char* field;
    double value;
    double back;
  } doubles[] = {
      {"SGL", 0.1, static_cast<double>(0.1f)},
      {"REA", 10.0, 10.0},
      {"DBL", -2.5e300, -2.5e300},
      {"BCD", -12.5, -12.5},  // BCD through its decimal record
      {"FBC", 1234567.0001, 1234567.0001},
  };
  for (const auto& c : doubles) {
    SCOPED_TRACE(c.field);
    r->SetAsDouble(c.field, c.value);
    EXPECT_EQ(r->GetAsDouble(c.field), c.back);
  }
  // -12.5 in the BCD record: 3 digits, sign and 1 place, digits 1 2 5.
  EXPECT_EQ(Bytes(*r, 16).substr(0, 4), std::string("\x03\x81\x12\x50", 4));
}

TEST(MemRecord, EveryTypeKeepsItsBytesAtItsOwnOffset) {
  tMemRecord r(0, "", "T");
  for (int t = indASCII; t <= indFMTBcd; ++t) r.AddField(static_cast<uint8_t>(t), 8, "", "", "");
  r.AllocateRecord();
  // Distinct bytes per field (texts end in their NUL), written and read
  // back field by field, then checked in the image at the running offsets.
  std::string image;
  for (int16_t n = 1; n <= r.FieldNum(); ++n) {
    std::string bytes(r.FieldLen(n), static_cast<char>('A' + n));
    DataType t = r.FieldType(n);
    if (t == indASCII || t == indMemo || t == indBinary) bytes.back() = '\0';
    r.SetField(n, bytes.data());
    std::string back(bytes.size(), '?');
    r.GetField(n, back.data());
    EXPECT_EQ(back, bytes) << DataTypeToString[t];
    image += bytes;
  }
  EXPECT_EQ(r.RecordLen(), image.size());
  EXPECT_EQ(std::string(r.GetDataPtr(), r.RecordLen()), image);
  std::string out(image.size(), '\0');
  r.GetData(out.data());
  EXPECT_EQ(out, image);
}

TEST(MemRecord, SixByteRealBitPatterns) {
  auto r = AllTypes();
  struct {
    double value;
    std::string bytes;
  } cases[] = {
      {0.0, std::string(6, '\0')},
      {1.0, std::string("\x81\0\0\0\0\0", 6)},
      {-1.0, std::string("\x81\0\0\0\0\x80", 6)},
      {0.5, std::string("\x80\0\0\0\0\0", 6)},
      {3.0, std::string("\x82\0\0\0\0\x40", 6)},
      {10.0, std::string("\x84\0\0\0\0\x20", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    r->SetAsDoubleByNumber(14, c.value);
    EXPECT_EQ(Bytes(*r, 14), c.bytes);
    std::memcpy(r->GetFieldAddr(14), c.bytes.data(), 6);
    EXPECT_EQ(r->GetAsDoubleByNumber(14), c.value);
  }
}

TEST(MemRecord, TypedSettersRefuseValuesOutsideTheField) {
  auto r = AllTypes();
  struct {
    const char* field;
    int64_t value;
    const char* text;
  } cases[] = {
      {"SHI", 128, "значение 128, должно быть от -128 до 127."},
      {"BYT", -1, "значение -1, должно быть от 0 до 255."},
      {"LNG", 2147483648LL, "значение 2147483648, должно быть от -2147483648 до 2147483647."},
      {"WRD", 65536, "значение 65536, должно быть от 0 до 65535."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::string message = ErrorText<EError>([&] { r->SetAsInteger(c.field, c.value); });
    EXPECT_EQ(message, std::string("Ошибка установки поля инт. записи: некорректное значение. "
                                   "Запись \"ALLTYPES\", поле \"") +
                           c.field + "\", " + c.text);
    EXPECT_EQ(r->GetAsInteger(c.field), 0);
  }
  const std::string oneChar =
      "Ошибка установки поля инт. записи: некорректное значение. Запись \"ALLTYPES\", поле "
      "\"CHR\", значение \"%\", должен быть 1 символ.";
  for (std::string text : {"", "ab"}) {
    std::string expected = oneChar;
    expected.replace(expected.find('%'), 1, text);
    EXPECT_EQ(ErrorText<EError>([&] { r->SetAsString("CHR", text); }), expected);
  }
  EXPECT_EQ(ErrorText<EError>([&] { r->GetAsDouble("LNG"); }),
            "Ошибка доступа к полю инт. записи: неверный тип поля. Запись \"ALLTYPES\", поле "
            "\"LNG\".");
  EXPECT_EQ(ErrorText<EError>([&] { r->SetAsDate("NOPE", 1); }),
            "Ошибка доступа по неверному номеру поля инт. записи ALLTYPES: -1");
  EXPECT_EQ(ErrorText<EError>([&] { r->GetAsInteger("NOPE"); }),
            "Поле \"NOPE\" в инт. записи \"ALLTYPES\" не найдено.");
}

// Integers, dates and times are written at the field's place: only its
// stored bytes change, whatever its neighbours hold, and a type byte with
// its high bit set reads as its base type. A wrong number or type still
// raises and leaves the image alone.
TEST(MemRecord, TypedWritesTouchOnlyTheFieldsOwnBytes) {
  tMemRecord r(0, "", "T");
  const uint8_t types[] = {indByte,    indShortInt, indDate,  indWord,   indInteger,    indTime,
                           indLongInt, indLargeInt, indASCII, indDouble, indDate | 0x80};
  for (uint8_t t : types) r.AddField(t, 3, "", "", "");
  r.AllocateRecord();
  std::memset(r.GetDataPtr(), 0xAA, r.RecordLen());
  std::string expected(r.GetDataPtr(), r.RecordLen());
  auto image = [&] { return std::string(r.GetDataPtr(), r.RecordLen()); };
  struct {
    int16_t n;
    int64_t value;
  } cases[] = {{1, 0x5A}, {2, -3},         {3, 0x1234},    {4, 65535},
               {5, -2},   {6, 0x12345678}, {7, INT32_MIN}, {8, 0x0102030405060708LL},
               {11, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    r.SetAsIntegerByNumber(c.n, c.value);
    size_t at = r.GetFieldAddr(c.n) - r.GetDataPtr();
    for (size_t i = 0; i < r.FieldLen(c.n); ++i) {
      expected[at + i] = static_cast<char>(static_cast<uint64_t>(c.value) >> (8 * i));
    }
    EXPECT_EQ(image(), expected);
    EXPECT_EQ(r.GetAsIntegerByNumber(c.n), c.value);
  }
  r.SetAsDateByNumber(11, 40000);
  r.SetAsTimeByNumber(6, 86399);
  EXPECT_EQ(r.GetAsDateByNumber(11), 40000);
  EXPECT_EQ(r.GetAsTimeByNumber(6), 86399);
  EXPECT_EQ(r.GetAsIntegerByNumber(11), 40000);
  expected = image();
  const std::string wrongType =
      "Ошибка доступа к полю инт. записи: неверный тип поля. Запись \"T\", поле \"\".";
  EXPECT_EQ(ErrorText<EError>([&] { r.SetAsIntegerByNumber(9, 1); }), wrongType);
  EXPECT_EQ(ErrorText<EError>([&] { r.GetAsIntegerByNumber(10); }), wrongType);
  EXPECT_EQ(ErrorText<EError>([&] { r.SetAsDateByNumber(4, 1); }), wrongType);
  EXPECT_EQ(ErrorText<EError>([&] { r.GetAsTimeByNumber(7); }), wrongType);
  for (int16_t n : {0, -1, 12}) {
    const std::string wrongNumber =
        "Ошибка доступа по неверному номеру поля инт. записи T: " + std::to_string(n);
    EXPECT_EQ(ErrorText<EError>([&] { r.GetAsIntegerByNumber(n); }), wrongNumber);
    EXPECT_EQ(ErrorText<EError>([&] { r.SetAsIntegerByNumber(n, 1); }), wrongNumber);
    EXPECT_EQ(ErrorText<EError>([&] { r.SetAsDateByNumber(n, 1); }), wrongNumber);
    EXPECT_EQ(ErrorText<EError>([&] { r.SetAsTimeByNumber(n, 1); }), wrongNumber);
  }
  EXPECT_EQ(image(), expected);
}

TEST(MemRecord, FieldNumbersAreChecked) {
  auto r = AllTypes();
  for (int16_t n : {0, -1, 18}) {
    EXPECT_EQ(ErrorText<EError>([&] { r->FieldType(n); }),
              "Ошибка доступа по неверному номеру поля инт. записи ALLTYPES: " + std::to_string(n));
  }
  EXPECT_EQ(r->FieldType(17), indFMTBcd);
}

TEST(MemRecord, TextsAreCutToTheFieldAndNeverRunIntoTheNext) {
  auto r = AllTypes();
  r->SetAsString("CHR", "x");
  r->SetAsString("STR", "abcdefgh");  // Str of 5: length byte 5, 5 characters
  EXPECT_EQ(Bytes(*r, 3),
            "\x05"
            "abcde");
  EXPECT_EQ(r->GetAsString("STR"), "abcde");
  EXPECT_EQ(r->GetAsString("CHR"), "x");
  r->SetAsString("ASC", std::string(30, 'z'));
  EXPECT_EQ(r->GetAsString("ASC"), std::string(10, 'z'));
  EXPECT_EQ(r->GetAsString("CHR"), "x");

  tMemRecord big(1, "", "BIG");
  big.AddField(indStr, 255, "S", "", "");
  big.AllocateRecord();
  big.SetAsStringByNumber(1, std::string(300, 'q'));
  EXPECT_EQ(big.GetAsStringByNumber(1), std::string(255, 'q'));
  // A damaged length byte reads no further than the field.
  r->GetFieldAddr(3)[0] = '\xC8';
  EXPECT_EQ(r->GetAsString("STR"), "abcde");
}

TEST(MemRecord, FieldsByNameTakeAliasesFirstThenOwnNames) {
  tMemRecord r(2, "", "T");
  r.AddField(indLongInt, 0, "NAME", "", "");
  r.AddField(indLongInt, 0, "CODE", "", "");
  r.SetAlias(1, "CODE", "");
  EXPECT_EQ(r.FieldFromName("code"), 1);  // the alias wins over field 2's own name
  EXPECT_EQ(r.FieldFromName("Name"), 1);
  EXPECT_EQ(r.FieldFromName("other"), -1);
  EXPECT_EQ(r.FromFieldAliases(2), std::string(1, '\x01'));
  EXPECT_EQ(r.FieldName(1), "CODE");
  EXPECT_EQ(r.FieldSelfName(1), "NAME");
}

TEST(MemRecord, DataPresence) {
  tMemRecord r(4, "", "T");
  r.AddField(indMemo, 10, "M", "", "");
  r.AddField(indDate, 0, "D", "", "");
  r.AddField(indStr, 10, "S", "", "");
  r.AddField(indASCII, 10, "A", "", "");
  r.AllocateRecord();
  std::memcpy(r.GetFieldAddr(1), " \t\r\n\xFF", 6);
  r.SetAsStringByNumber(3, "   ");
  r.SetAsStringByNumber(4, " \x01 ");
  for (int16_t n = 1; n <= 4; ++n) EXPECT_FALSE(r.DataExist(n)) << n;
  std::memcpy(r.GetFieldAddr(1), "  x", 4);
  r.SetAsDateByNumber(2, 1);
  r.SetAsStringByNumber(3, " a ");
  for (int16_t n = 1; n <= 3; ++n) EXPECT_TRUE(r.DataExist(n)) << n;
}

TEST(MemRecord, FieldCopiesEndInNulAndTextWritesStopAtIt) {
  tMemRecord r(2, "", "T");
  r.AddField(indASCII, 20, "A", "", "");
  r.AddField(indByte, 0, "B", "", "");
  r.AllocateRecord();
  std::memset(r.GetDataPtr(), 'x', 21);
  char buf[21];
  r.GetField(1, buf);
  EXPECT_EQ(std::string(buf, 21), std::string(20, 'x') + std::string(1, '\0'));
  char text[21] = "abc";
  std::memset(text + 4, 'Q', 17);
  r.SetField(1, text);
  EXPECT_EQ(std::string(r.GetDataPtr(), 21), std::string("abc\0", 4) + std::string(17, 'x'));
}

TEST(MemRecord, BoundsAndDecimals) {
  tMemRecord r(3, "", "T");
  r.AddField(indDate, 0, "D", "", "");
  r.AddField(indComp, 0, "C", "", "");
  r.AddField(indDouble, 0, "F", "", "");
  char low[8] = {1, 2}, high[8] = {3, 4}, out[8];
  std::memset(out, 9, 8);
  r.GetFieldLow(1, out);
  EXPECT_EQ(std::string(out, 2), std::string(2, '\0'));
  r.SetRange(1, low, high);
  r.GetFieldLow(1, out);
  EXPECT_EQ(std::string(out, 2), std::string("\x01\x02", 2));
  r.GetFieldHigh(1, out);
  EXPECT_EQ(std::string(out, 2), std::string("\x03\x04", 2));
  r.SetDecimal(2, 3);  // Comp is integer-like: no decimals
  EXPECT_EQ(r.GetFieldDecimals(2), 0);
  r.SetDecimal(3, 2);
  r.SetRange(3, low, high);
  EXPECT_EQ(r.GetFieldDecimals(3), 2);
  r.GetFieldHigh(3, out);
  EXPECT_EQ(std::string(out, 8), std::string(high, 8));
  EXPECT_EQ(r.FormLen(1), 4);
  EXPECT_EQ(r.FormLen(3), 17);
}

TEST(MemRecord, CopiesOwnTheirImageAndDefinitions) {
  auto src = AllTypes();
  src->SetAlias(15, "ALIAS", "Полное");
  src->SetDecimal(15, 2);
  src->SetAsString("ASC", "guest");
  src->SetAsInteger("LNG", 77);
  Owned<tIARecord> copy = src->CopyIRec();
  EXPECT_NE(copy->GetDataPtr(), src->GetDataPtr());
  EXPECT_EQ(copy->GetAsString("ASC"), "guest");
  EXPECT_EQ(copy->GetAsInteger("LNG"), 77);
  EXPECT_EQ(copy->FieldName(15), "ALIAS");
  EXPECT_EQ(copy->GetFieldDecimals(15), 2);
  copy->SetAsInteger("LNG", 1);
  EXPECT_EQ(src->GetAsInteger("LNG"), 77);

  tRecord def(0, "", "DEF");
  def.CopyFieldDef(src.get(), 3);
  EXPECT_EQ(def.FieldType(1), indStr);
  EXPECT_EQ(def.FieldLen(1), 6);
  def.CopyFieldDef(src.get(), 15);
  EXPECT_EQ(def.FieldAliasName(2), "ALIAS");
  EXPECT_EQ(def.FullFieldAliasName(2), "Полное");
  EXPECT_EQ(def.GetFieldDecimals(2), 2);
}

TEST(MemRecord, AForeignImageReleasesTheOwnedOne) {
  tMemRecord r(1, "", "T");
  r.AddField(indLongInt, 0, "N", "", "");
  r.AllocateRecord();
  char foreign[4] = {7, 0, 0, 0};
  r.SetData(foreign);
  EXPECT_EQ(r.GetAsIntegerByNumber(1), 7);
  r.AllocateRecord();  // a fresh, zeroed image of its own
  EXPECT_EQ(r.GetAsIntegerByNumber(1), 0);
}

TEST(MemRecord, AFieldMarkedVirtualKeepsTheImageLargeEnough) {
  tMemRecord src(2, "", "S");
  src.AddField(indLongInt, 0, "V", "", "");
  src.SetSpecific(1, kSpecVirtual);
  tMemRecord r(2, "", "T");
  r.CopyFieldDef(&src, 1);
  r.AddField(indLongInt, 0, "N", "", "");
  EXPECT_EQ(r.RecordLen(), 4);
  EXPECT_EQ(r.ImageExtent(), 8);
  r.AllocateRecord();
  r.SetAsIntegerByNumber(2, -1);  // at offset 4: inside the image
  EXPECT_EQ(r.GetAsIntegerByNumber(2), -1);
}

TEST(MemRecord, AliasesGoThroughTheAliasEvent) {
  tMemRecord r(0, "", "GUESTS");
  int sends = 0;
  auto counter = [](void* data, TComEvent& event) {
    ++*static_cast<int*>(data);
    PassEvent(event);
  };
  InstallEventHandler(&r, kEvIntRecordSetAlias, ProcToEventHandler(&sends, counter));
  r.SetAlias("GUESTS");
  EXPECT_EQ(sends, 0);
  r.SetAlias("G2");
  EXPECT_EQ(r.GetRecordName(), "G2");
  r.SetAlias("");
  EXPECT_EQ(r.GetRecordName(), "GUESTS");
  EXPECT_EQ(sends, 2);
}

TEST(MemRecord, MergedNamesLeadBackToTheField) {
  tMemRecord r(2, "", "ROOMS");
  r.AddField(indLongInt, 0, "NUM", "", "");
  r.AddField(indLongInt, 0, "FLOOR", "", "");
  std::string merged = GetNameInMergedFromNum(&r, 2);
  EXPECT_EQ(merged, std::string("FLOOR\0ROOMS\0"
                                "1",
                                13));
  EXPECT_EQ(GetNumFromNameInMerged(&r, merged), 2);
  EXPECT_EQ(GetNumFromNameInMerged(&r, std::string("FLOOR\0ROOMS\0x", 13)), -1);
  EXPECT_EQ(GetNumFromNameInMerged(&r, std::string("FLOOR\0OTHER\0"
                                                   "1",
                                                   13)),
            -1);
  EXPECT_EQ(GetNumFromNameInMerged(&r, "num"), 1);
  EXPECT_EQ(GetNumFromNameInMerged(&r, std::string("num\0rooms", 9)), 1);
}

TEST(MemRecord, TooManyBytesForTheImageIsRefused) {
  tMemRecord r(0, "", "T");
  r.AddField(indASCII, 65000, "A", "", "");
  EXPECT_EQ(ErrorText<EError>([&] { r.AddField(indASCII, 1000, "B", "", ""); }),
            "Ошибка добавления поля в инт. запись");
  EXPECT_EQ(r.FieldNum(), 1);
}

}  // namespace
