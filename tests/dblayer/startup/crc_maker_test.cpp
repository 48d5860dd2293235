/*
 * Checks the CRC that tCrcMaker computes over chosen fields of records in memory, and the compound
 * definition that names those fields. Sum goes the whole way: it fills a definition, binds it to
 * the records by table name, frees it and evaluates. The expected sums are fixed numbers, so a
 * change in the bytes summed or in their order shows up as a failure.
 */
#include "dblayer/startup/crc_maker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dates/sdate.h"
#include "dblayer/records/mem_record.h"
#include "tests/support/error_text.h"

namespace {

// PERSON: NAME ASCII 10, BORN Date, NOTE ASCII 10, N LongInt.
Owned<tMemRecord> Person() {
  auto r = MakeOwned<tMemRecord>(0, "Лица", "PERSON");
  r->AddField(indASCII, 10, "NAME", "", "");
  r->AddField(indDate, 0, "BORN", "", "");
  r->AddField(indASCII, 10, "NOTE", "", "");
  r->AddField(indLongInt, 0, "N", "", "");
  r->AllocateRecord();
  return r;
}

struct Item {
  const char* sub;
  const char* field;
  uint8_t flags;
};

// Positions in a definition count from 1, hence i + 1. The number of items is passed as one byte,
// so a case can have at most 255.
int32_t Sum(const std::vector<Item>& items, std::vector<tIARecord*> records) {
  tCompaundDef* def = nullptr;
  EXPECT_TRUE(cdtNew(def, DefaultCrcHandler, static_cast<uint8_t>(items.size())));
  for (size_t i = 0; i < items.size(); ++i) {
    cdtSetUpItem(def, static_cast<int>(i + 1), items[i].sub, items[i].field, items[i].flags);
  }
  std::unique_ptr<tCrcMaker> maker;
  try {
    // The constructor throws when an item finds no record or field; the definition is freed and
    // the error passed on, so that ErrorText can read it.
    maker = std::make_unique<tCrcMaker>(def, records);
  } catch (...) {
    cdtFree(def);
    throw;
  }
  // Freed before Evaluate on purpose of order: the maker has to work from what it took over in its
  // constructor.
  cdtFree(def);
  EXPECT_EQ(def, nullptr);
  int32_t sum = 0;
  maker->Evaluate(sum);
  return sum;
}

// Expected sums are the CRC register (reflected 0xEDB88320, start
// 0xFFFFFFFF, no final inversion) over the bytes named in each case,
// computed outside the program: these values are stored in tables.
TEST(CrcMaker, SumsTheStoredBytesOfEachFieldKind) {
  struct Case {
    const char* name;
    const char* note;
    int day, month;
    int32_t n;
    std::vector<Item> items;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      // "AB"
      {"AB", "", 1, 1, 0, {{"PERSON", "NAME", 0}}, 0xCF96B3F8},
      // trailing blanks are not summed
      {"AB   ", "", 1, 1, 0, {{"person", "NAME", 0}}, 0xCF96B3F8},
      // an empty text adds nothing
      {"AB", "", 1, 1, 0, {{"PERSON", "NAME", 0}, {"PERSON", "NOTE", 0}}, 0xCF96B3F8},
      {"AB", "   ", 1, 1, 0, {{"PERSON", "NAME", 0}, {"PERSON", "NOTE", 0}}, 0xCF96B3F8},
      // "AB" then "XY"
      {"AB", "XY", 1, 1, 0, {{"PERSON", "NAME", 0}, {"PERSON", "NOTE", 0}}, 0xEED87819},
      // a date adds its year 2026 alone (EA 07), whatever the day and month
      {"AB", "", 15, 3, 0, {{"PERSON", "NAME", 0}, {"PERSON", "BORN", kCrcDateField}}, 0xB4F8C8D0},
      {"AB", "", 31, 12, 0, {{"PERSON", "NAME", 0}, {"PERSON", "BORN", kCrcDateField}}, 0xB4F8C8D0},
      // other fields their stored bytes: 04 03 02 01
      {"", "", 1, 1, 0x01020304, {{"PERSON", "N", 0}}, 0x16AE5BF9},
      // no items: the start value
      {"AB", "", 1, 1, 0, {}, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.note);
    auto r = Person();
    r->SetAsString("NAME", c.name);
    r->SetAsString("NOTE", c.note);
    // The year is the same in all cases: 2026 is 7 * 256 + 234, or 0x07EA, stored low byte first.
    r->SetAsDate("BORN", DMYtoDate(c.day, c.month, 2026));
    r->SetAsInteger("N", c.n);
    // Compared as unsigned, since a sum such as 0xCF96B3F8 is negative as int32_t.
    EXPECT_EQ(static_cast<uint32_t>(Sum(c.items, {r.get()})), c.expected);
  }
}

// The order of the items decides the sum, not that of the records. Table names are matched without
// regard to case or outer blanks, so " reg" finds REG.
TEST(CrcMaker, BindsEachItemToTheRecordOfItsTable) {
  auto person = Person();
  auto reg = MakeOwned<tMemRecord>(0, "Рег", "REG");
  reg->AddField(indASCII, 10, "NAME", "", "");
  reg->AllocateRecord();
  person->SetAsString("NAME", "AB");
  reg->SetAsString("NAME", "XY");
  // "AB" then "XY", whichever order the records come in.
  EXPECT_EQ(static_cast<uint32_t>(
                Sum({{"PERSON", "NAME", 0}, {" reg", "NAME", 0}}, {reg.get(), person.get()})),
            0xEED87819u);
  EXPECT_EQ(ErrorText<EError>([&] {
              Sum({{"OTHER", "NAME", 0}}, {person.get()});
            }),
            "Ошибка инициализации вычислителя CRC: не найдена инт. запись");
  EXPECT_EQ(ErrorText<EError>([&] {
              Sum({{"REG", "NOPE", 0}}, {person.get(), reg.get()});
            }),
            "Поле \"NOPE\" подсхемы \"REG\" не найдено.");
  EXPECT_EQ(ErrorText<EError>([&] { tCrcMaker(nullptr, {}); }),
            "Ошибка инициализации вычислителя CRC");
  // A definition without a SumProc is refused with the same message as a null one.
  tCompaundDef noRoutine;
  EXPECT_EQ(ErrorText<EError>([&] { tCrcMaker(&noRoutine, {}); }),
            "Ошибка инициализации вычислителя CRC");
}

TEST(CrcMaker, TheSumNeverEndsAsTheValueWithoutAnAbsoluteValue) {
  tCompaundDef def;
  // 0x80000000 is -2147483648, whose positive counterpart does not fit in int32_t. Evaluate must
  // move it to 0x80000001, or -2147483647.
  def.SumProc = [](const std::vector<tCrcWorkItem>&, uint32_t& sum) { sum = 0x80000000u; };
  int32_t sum = 0;
  tCrcMaker(&def, {}).Evaluate(sum);
  EXPECT_EQ(static_cast<uint32_t>(sum), 0x80000001u);
}

TEST(CompaundDef, ItemsAndTableNames) {
  tCompaundDef* def = nullptr;
  ASSERT_TRUE(cdtNew(def, DefaultCrcHandler, 3));
  EXPECT_EQ(def->Items.size(), 3u);
  EXPECT_EQ(ErrorText<EError>([&] { cdtSetUpItem(def, 4, "REG", "NAME", 0); }),
            "CRCMAKER.cdtSetUpItem: Выход за пределы линейки! M: 3; I: 4; SN: \"REG\"; FN: "
            "\"NAME\")");
  // Zero lies outside as well, because items are numbered from 1 to 3.
  EXPECT_THROW(cdtSetUpItem(def, 0, "REG", "NAME", 0), EError);
  // Field names are cut to 10 characters and table names to 8, so PERSONNEL below becomes
  // PERSONNE.
  cdtSetUpItem(def, 1, "reg", "ABCDEFGHIJKL", kCrcDateField);
  cdtSetUpItem(def, 2, "REG ", "B", 0);
  cdtSetUpItem(def, 3, "PERSONNEL", "C", 0);
  EXPECT_EQ(def->Items[0].FieldName, "ABCDEFGHIJ");
  EXPECT_EQ(def->Items[0].Flags, kCrcDateField);
  EXPECT_EQ(def->Items[2].SubName, "PERSONNE");
  // "reg" and "REG " count as one table and appear once. Neighbouring names share a zero: 1 + 3 +
  // 1 + 8 + 1 = 14 characters.
  EXPECT_EQ(cdtSubNames(def), std::string("\0REG\0PERSONNE\0", 14));
  cdtSetUpItem(def, 3, "PERSON", "C", 0);
  EXPECT_EQ(cdtSubNames(def), std::string("\0REG\0PERSON\0", 12));
  cdtFree(def);
  EXPECT_EQ(def, nullptr);
  // cdtFree sets the pointer to null, and a null definition is accepted by all three calls:
  // nothing is freed, the item is ignored whatever its position, and the list of names is empty.
  cdtFree(def);
  cdtSetUpItem(nullptr, 9, "X", "Y", 0);
  EXPECT_EQ(cdtSubNames(nullptr), "");
}

}  // namespace
