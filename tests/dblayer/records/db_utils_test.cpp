/*
 * Exercises the free helpers that work on records from outside: finding the record behind an
 * object, reaching fields by name, converting values to and from variants, and adding fields taken
 * from a schema. Records come either from Texts, which builds in-memory ones with a known layout,
 * or from a fresh schema made inside the test. Failures are mostly compared by their full text
 * through ErrorText, so the wording of a message, with its field and record names, is part of what
 * is fixed here.
 */
#include "dblayer/records/db_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/bcd.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/error_text.h"

namespace {

// A record of texts of 10, 5 and 20 bytes and a number, with its image.
Owned<tMemRecord> Texts(const std::string& name) {
  Owned<tMemRecord> r = MakeOwned<tMemRecord>(int16_t{4}, name, name);
  // The size given for indASCII is one less than the stored length: 9, 4 and 19 make fields of 10,
  // 5 and 20 bytes.
  r->AddField(indASCII, 9, "T10", "", "");
  r->AddField(indASCII, 4, "T5", "", "");
  r->AddField(indASCII, 19, "T20", "", "");
  r->AddField(indLongInt, 0, "N", "", "");
  r->AllocateRecord();
  return r;
}

// An object of another package whose record is answered on the bus.
class TForeign : public TSBaseClass {
  KALO_CLASS(TForeign, TSBaseClass)
 public:
  // Not owned: it points at a record that the test's table holds.
  tIARecord* Record = nullptr;
};

void AnswerForeign(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_ExtractRec*>(event.Data);
  // Objects of other classes are left unhandled, so ExtractRec can still report them as unknown.
  if (auto* foreign = dynamic_cast<TForeign*>(data->Object)) {
    data->Record = foreign->Record;
    event.Handled = true;
  }
}

TEST(DbUtils, ExtractRecOfEachKindOfObject) {
  dbtest::Schema s = dbtest::MakeSchema();
  auto* record = new tSRecord(s.guests);
  Owned<dbtest::tMemTable> table = MakeOwned<dbtest::tMemTable>(record);
  Owned<tSimTable> sim = MakeOwned<tSimTable>(new tSRecord(s.codes));
  EXPECT_EQ(ExtractRec(record), record);
  EXPECT_EQ(ExtractRec(table.get()), record);
  EXPECT_EQ(ExtractRec(sim.get()), sim->Record());

  Owned<TForeign> foreign = MakeOwned<TForeign>();
  foreign->Record = record;
  // With no handler installed an unknown class is an error that names the class. Once
  // AnswerForeign is on the bus, the same object yields its record.
  EXPECT_EQ(ErrorText<EError>([&] { ExtractRec(foreign.get()); }),
            "ExtractRec: Не удалось извлечь инт. запись.\r[тип параметра: TForeign]");
  InstallAppEventHandler(kEvExtractRec, ProcToEventHandler(&AnswerForeign));
  EXPECT_EQ(ExtractRec(foreign.get()), record);
  EXPECT_EQ(GetSubName(foreign.get()), "ГОСТИ");
  // The handler sits in the application-wide list, not in the test, so it has to be taken off by
  // hand with the same procedure.
  RemoveAppEventHandler(kEvExtractRec, ProcToEventHandler(&AnswerForeign));
  EXPECT_EQ(ErrorText<EError>([&] { ExtractRec(nullptr); }), "ExtractRec: неверный параметр.");
  EXPECT_EQ(GetSubName(s.codes), "КОДЫ");
  EXPECT_EQ(GetSubTitle(sim.get()), "Виды документов");
}

TEST(DbUtils, FieldsByName) {
  Owned<tMemRecord> a = Texts("A");
  Owned<tMemRecord> b = Texts("B");
  ASSERT_EQ(a->FieldLen(1), 10);
  ASSERT_EQ(a->FieldLen(2), 5);
  ASSERT_EQ(a->FieldLen(3), 20);
  std::memcpy(a->GetFieldAddr(1), "ABCDEFGHIJ", 10);
  // Filled with 'z' so that the later copy of 10 bytes into this field of 20 shows whether the
  // tail is really zeroed.
  std::memset(b->GetFieldAddr(3), 'z', 20);
  // Texts of different lengths are cut to the target: 10 bytes into 5 leave ABCDE. A text copied
  // into a number is refused.
  FieldCopy(a.get(), b.get(), "T10", "T5");
  EXPECT_EQ(std::string(b->GetFieldAddr(2), 5), "ABCDE");
  FieldCopy(a.get(), b.get(), 1, 3);
  EXPECT_EQ(std::string(b->GetFieldAddr(3), 20), std::string("ABCDEFGHIJ") + std::string(10, '\0'));
  EXPECT_THROW(FieldCopy(a.get(), b.get(), "T10", "N"), EError);

  EXPECT_FALSE(FieldChanged(a.get(), b.get(), "N", ""));
  SetAsInteger(b.get(), "N", 5);
  EXPECT_TRUE(FieldChanged(a.get(), b.get(), "N", ""));
  // Unlike FieldCopy, the comparison does not cut or pad: lengths 10 and 20 raise an error instead
  // of counting as a change.
  EXPECT_EQ(ErrorText<EError>([&] { FieldChanged(a.get(), b.get(), "T10", "T20"); }),
            "FieldChanged: Сравнение полей невозможно поскольку они имеют разный размер.\r"
            "\"A\".\"T10\" (10), \"B\".\"T20\" (20).");

  EXPECT_EQ(ErrorText<EError>([&] { FieldNumber(a.get(), "НЕТ"); }),
            "FieldNumber: Поле \"НЕТ\" - не найдено. Подсхема \"A\".");
  EXPECT_EQ(ErrorText<EError>([&] { FieldGet(a.get(), "НЕТ"); }),
            "FieldGet: Поле \"НЕТ\" - не найдено. Подсхема \"A\".");
  EXPECT_EQ(ErrorText<EError>([&] { FieldSet(a.get(), "N", nullptr); }),
            "FieldSet: Адрес аргумента не может быть NIL.\rИмя поля: \"N\", подсхема \"A\".");
  int16_t n = 0;
  EXPECT_FALSE(FieldExist(a.get(), "НЕТ", n));
  // The lookup ignores letter case: t5 finds T5, field 2. A missing name gives false here, where
  // FieldNumber throws.
  EXPECT_TRUE(FieldExist(a.get(), "t5", n));
  EXPECT_EQ(n, 2);
  FieldClear(b.get(), {"N"});
  EXPECT_EQ(GetAsInteger(b.get(), "N"), 0);
  EXPECT_EQ(FieldAddress(a.get(), {"T5", "N"}),
            (std::vector<char*>{a->GetFieldAddr(2), a->GetFieldAddr(4)}));
  SetAsInteger(a.get(), "N", -12);
  EXPECT_EQ(FieldStrName(a.get(), "N"), "-12");

  // A field of a merged record: "record^field".
  Owned<tGRecord> group = MakeOwned<tGRecord>(int16_t{8});
  // The group takes over both records, so a and b are empty from here on. Its numbering runs
  // through A (1 to 4) and then B (5 to 8): B^N is 8, while a bare N stops at the first match, 4.
  group->AddItem(a.release(), "");
  group->AddItem(b.release(), "");
  EXPECT_EQ(FieldNumber(group.get(), "B^N"), 8);
  EXPECT_EQ(FieldNumber(group.get(), "N"), 4);
  EXPECT_THROW(FieldNumber(group.get(), "C^N"), EError);
}

TEST(DbUtils, AttributeBits) {
  Owned<tMemRecord> a = Texts("A");
  EXPECT_FALSE(IsAnyEditableField(a.get()));
  // A count of 10 is more than the 4 fields present and simply covers them all.
  LastSpec(a.get(), 10, kSpecEdit, true);
  for (int16_t k = 1; k <= 4; ++k) EXPECT_TRUE(a->FieldSpecific(k) & kSpecEdit) << k;
  FieldSpec(a.get(), {"T5", "N"}, kSpecEdit, false);
  EXPECT_TRUE(a->FieldSpecific(1) & kSpecEdit);
  EXPECT_FALSE(a->FieldSpecific(2) & kSpecEdit);
  // T10 and T20 still have the bit after it was cleared on T5 and N, and one such field is enough.
  // A null record counts as having none.
  EXPECT_TRUE(IsAnyEditableField(a.get()));
  EXPECT_FALSE(IsAnyEditableField(nullptr));
}

TEST(DbUtils, VariantConversionsByType) {
  // The way back need not return the input: out differs from in where the field cuts, trims, pads
  // or rounds the value.
  struct Case {
    DataType type;
    uint16_t size;
    Variant in;
    std::string bytes;  // what VariantAsValue writes over a buffer of 'x'
    Variant out;
  };
  // The filler makes written zeros distinguishable from untouched bytes. It is 10 long, as much as
  // the largest case writes.
  const std::string x = "xxxxxxxxxx";
  // Numbers are stored low byte first: 300 is 0x012C and becomes 2C 01. Text keeps its trailing
  // space in the field but loses it on reading, whereas codes and record identifiers come back at
  // full length with their zeros. An indStr of size 3 takes 4 bytes, a length byte and then ABC.
  // The indComp case rounds 2.6 to 3.
  for (const Case& c : std::vector<Case>{
           {indASCII, 10, Variant("ABCDEFGHIJKL"), "ABCDEFGHIJ", Variant("ABCDEFGHIJ")},
           {indASCII, 10, Variant("AB "), std::string("AB \0\0\0\0\0\0\0", 10), Variant("AB")},
           {indCode, 4, Variant("\x01\x02"), std::string("\x01\x02\0\0", 4),
            Variant(std::string("\x01\x02\0\0", 4))},
           {indRecordId, 4, Variant("\x05"), std::string("\x05\0\0\0", 4),
            Variant(std::string("\x05\0\0\0", 4))},
           {indBoolean, 1, Variant(true), "\x01", Variant(true)},
           {indChar, 1, Variant("Q"), "Q", Variant("Q")},
           {indDate, 2, Variant(300), std::string("\x2c\x01", 2), Variant(300)},
           {indTime, 4, Variant(-2), "\xfe\xff\xff\xff", Variant(-2)},
           {indShortInt, 1, Variant(-3), "\xfd", Variant(-3)},
           {indInteger, 2, Variant(-300), "\xd4\xfe", Variant(-300)},
           {indLongInt, 4, Variant(70000), std::string("\x70\x11\x01\0", 4), Variant(70000)},
           {indStr, 3, Variant("ABCD"),
            "\x03"
            "ABC",
            Variant("ABC")},
           {indDouble, 8, Variant(1.5), std::string("\0\0\0\0\0\0\xf8\x3f", 8), Variant(1.5)},
           {indComp, 8, Variant(2.6), std::string("\x03\0\0\0\0\0\0\0", 8), Variant(3.0)},
           {indLargeInt, 8, Variant(static_cast<long long>(-1)), std::string(8, '\xff'),
            Variant(static_cast<long long>(-1))},
       }) {
    std::string buffer = x;
    VariantAsValue(c.in, c.type, c.size, buffer.data());
    // Compares just the bytes the case lists, since the rest of the buffer is still filler.
    EXPECT_EQ(buffer.substr(0, c.bytes.size()), c.bytes) << int(c.type);
    EXPECT_TRUE(ValueAsVariant(buffer.data(), c.type, c.size) == c.out) << int(c.type);
  }
  // A shorter code after a longer one leaves nothing of the longer.
  std::string key(4, '\0');
  VariantAsValue(Variant("\x01\x02\x03\x04"), indCode, 4, key.data());
  VariantAsValue(Variant("\x07"), indCode, 4, key.data());
  EXPECT_EQ(key, std::string("\x07\0\0\0", 4));

  char bcd[34];
  VariantAsValue(Variant("12.34"), indBcd, 34, bcd);
  EXPECT_EQ(ValueAsVariant(bcd, indBcd, 34).ToString(), "12.34");
  EXPECT_EQ(ErrorText<EError>([&] { VariantAsValue(Variant(1), indSet, 32, bcd); }),
            "VariantAsValue: конвертация типа не поддерживается. Код типа: 19.");
  EXPECT_THROW(ValueAsVariant(bcd, indWordFlag, 2), EError);
  // A character field needs one character to store, so an empty text is an error and not a zero
  // byte.
  EXPECT_THROW(VariantAsValue(Variant(""), indChar, 1, bcd), EError);
  // A field of type indNone reads as an empty variant instead of raising the error for unsupported
  // types.
  EXPECT_TRUE(ValueAsVariant(bcd, indNone, 0).IsEmpty());
}

TEST(DbUtils, RecordsFromSchemaFields) {
  dbtest::Schema s = dbtest::MakeSchema();
  tRecord r(4, "Р", "R");
  // Fields are numbered in the order of the names given, not in schema order.
  DomainsToRec(s.def.get(), &r, {"ВИДДОК", "ФАМИЛИЯ", "ЦЕНА", "ИД"});
  EXPECT_EQ(r.FieldNum(), 4);
  EXPECT_EQ(r.FieldLen(1), 3);
  // The display width of a code follows from its characteristic: with 2, each of the 3 bytes takes
  // 2 characters and a separator, less the last separator, so 3 x 3 - 1 = 8.
  EXPECT_EQ(r.FullSize(1), 8);
  FieldInfoType info;
  r.FieldInfo(1, info);
  EXPECT_EQ(info.Characteristic, 2);
  EXPECT_EQ(r.FieldLen(2), 21);
  EXPECT_EQ(r.GetFieldDecimals(3), 2);
  EXPECT_EQ(r.FieldSelfName(4), "ИД");
  EXPECT_EQ(ErrorText<EError>([&] { DomainsToRec(s.def.get(), &r, {"НЕТ"}); }),
            "Поле схемы БД \"НЕТ\" не найдено.");
  EXPECT_THROW(DomainsToRec(nullptr, &r, {"ИД"}), EError);
  EXPECT_THROW(DomainsToRec(&r, {"ИД"}), EError) << "no main database";

  auto* wide = static_cast<TpSchemaSpecField*>(dbtest::AddSchemaField(
      s.def.get(), new TpSchemaSpecField(s.def.get()), "ДЛИННЫЙ", "", indCode, 100));
  // That is more than the uint8_t taken by SetFullSize can hold, so the field is refused with an
  // error that names it.
  wide->PutCharacteristic(3);  // 100 x 4 - 1 = 399 characters
  EXPECT_NE(ErrorText<EError>([&] { DomainsToRec(s.def.get(), &r, {"ДЛИННЫЙ"}); }).find("ДЛИННЫЙ"),
            std::string::npos);
  EXPECT_EQ(r.FieldNum(), 4) << "nothing added";

  sscAddField(s.codes, "ДАТА", "КОГДА", kSfData);
  EXPECT_EQ(s.codes->get_SubSchemaFieldCount(), 3);
  EXPECT_THROW(sscAddField(s.codes, "НЕТ", "", 0), EError);
}

TEST(DbUtils, FieldDescriptionAndArithmetic) {
  dbtest::Schema s = dbtest::MakeSchema();
  tSRecord r(s.guests);
  std::vector<char> image(r.RecordLen(), 0);
  r.SetData(image.data());
  tRFDescr d;
  GetRFDescr(&r, 7, d);
  EXPECT_EQ(d.Type, indDate);
  EXPECT_EQ(d.Width, 10);
  EXPECT_EQ(d.Name, "ДАТА");
  // The value is the raw stored field, 2 zero bytes for an empty date, and not the 10 characters
  // of its display width.
  EXPECT_EQ(d.Value, std::string(2, '\0'));
  GetRFDescr(&r, 2, d);
  EXPECT_EQ(d.Width, 20);

  // A result as small as 0.005 comes back as exactly 0.
  EXPECT_EQ(Doub(0.005, 0, _Add), 0);
  EXPECT_EQ(Doub(2, 2, _Max), 2);
  EXPECT_EQ(Doub(3, 2, _Min), 2);
  EXPECT_EQ(Doub(1, 4, _Div), 0.25);
  // An operation outside the enumeration gives 0 and does not throw.
  EXPECT_EQ(Doub(1, 4, static_cast<OperType>(9)), 0);
  EXPECT_EQ(RecOperName(3), "дублирование");
  EXPECT_EQ(RecOperName(5), "");
}

}  // namespace
