/*
 * Exercises tIntRecComparer on two in-memory records whose text fields differ in size. The tests
 * build a Pair, give the comparer pointers to both records, add field pairs by name or by number,
 * and expect Compare to return -1, 0 or 1 from the first unequal pair. Error cases match the whole
 * message raised while pairs are added or while the comparer is prepared. The last test adds a
 * pair after the comparer has already been used.
 */
#include "dblayer/requests/rec_comparer.h"

#include <gtest/gtest.h>

#include <string>

#include "dblayer/records/mem_record.h"
#include "tests/support/error_text.h"

namespace {

// Record 1: A10 (ASCII 10), D (Date), N (LongInt), C (Code 3);
// record 2: A20 (ASCII 20), D, N, C.
struct Pair {
  // Fields are numbered from 1 in the order added, so in both records 1 is the text, 2 the date, 3
  // the number and 4 the code; the tests rely on these numbers.
  Pair() {
    r1.AddField(indASCII, 10, "A10", "", "");
    r1.AddField(indDate, 0, "D", "", "");
    r1.AddField(indLongInt, 0, "N", "", "");
    r1.AddField(indCode, 3, "C", "", "");
    r1.AllocateRecord();
    r2.AddField(indASCII, 20, "A20", "", "");
    r2.AddField(indDate, 0, "D", "", "");
    r2.AddField(indLongInt, 0, "N", "", "");
    r2.AddField(indCode, 3, "C", "", "");
    r2.AllocateRecord();
  }
  tMemRecord r1{0, "", "ONE"};
  tMemRecord r2{0, "", "TWO"};
};

TEST(RecComparer, ComparesPairsInOrder) {
  struct Case {
    const char* text1;
    const char* text2;
    uint16_t date1, date2;
    int16_t expected;
  } cases[] = {
      {"ab", "ab        ", 5, 5, 0},  // trailing blanks do not count
      {"ab", "abc", 5, 5, -1},
      {"abc", "ab", 5, 5, 1},
      {"Ab", "ab", 5, 5, -1},  // byte codes, no letter folding
      {"ab", "ab", 4, 5, -1},  // equal texts: the date decides
      {"ab", "ab", 6, 5, 1},
      {"b", "ab", 1, 9, 1},  // the first pair decides
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text1) + "|" + c.text2);
    Pair p;
    tIntRecComparer cmp(&p.r1, &p.r2);
    // A zero byte separates the names, so the length 5 (three characters, the zero, one character)
    // is passed explicitly; built from the bare literal, the string would end after A10.
    cmp.AddCompareFieldsNames(std::string("A10\0D", 5), std::string("A20\0D", 5));
    p.r1.SetAsStringByNumber(1, c.text1);
    p.r2.SetAsStringByNumber(1, c.text2);
    p.r1.SetAsDateByNumber(2, c.date1);
    p.r2.SetAsDateByNumber(2, c.date2);
    EXPECT_EQ(cmp.Compare(), c.expected);
  }
}

TEST(RecComparer, CodesCompareAsBytes) {
  Pair p;
  tIntRecComparer cmp(&p.r1, &p.r2);
  cmp.AddCompareFields({4}, {4});
  // As a signed byte 0x80 would be -128 and sort below 0x7F; the expected 1 requires an unsigned
  // comparison.
  p.r1.SetField(4, "\x01\x80\x00");
  p.r2.SetField(4, "\x01\x7F\x00");
  EXPECT_EQ(cmp.Compare(), 1);
  p.r2.SetField(4, "\x01\x80\x00");
  EXPECT_EQ(cmp.Compare(), 0);
}

TEST(RecComparer, BadPairsRaiseTheirMessages) {
  const std::string setUp = "Установка полей сравнения в сравнителе инт. записей: ";
  struct Case {
    std::vector<int16_t> f1, f2;
    std::string message;
  } cases[] = {
      {{1, 2}, {1}, setUp + "указано разное количество полей для 1-й и 2-й инт. записи"},
      {{0}, {1}, setUp + "указан неверный номер поля - 0"},
      {{1}, {5}, setUp + "указан номер поля, превышающий максимальный - 5"},
  };
  for (const auto& c : cases) {
    Pair p;
    tIntRecComparer cmp(&p.r1, &p.r2);
    EXPECT_EQ(ErrorText([&] { cmp.AddCompareFields(c.f1, c.f2); }), c.message);
  }
  Pair p;
  tIntRecComparer empty(&p.r1, &p.r2);
  EXPECT_EQ(ErrorText([&] { empty.Compare(); }),
            "Подготовка сравнителя инт. записей: не указаны поля инт. записей");
  tIntRecComparer mixed(&p.r1, &p.r2);
  // The mismatched types are accepted when the pair is added and rejected only in Prepare.
  mixed.AddCompareFields({1}, {3});
  EXPECT_EQ(ErrorText([&] { mixed.Prepare(); }),
            "Подготовка сравнителя инт. записей: не указана функция сравнения полей A10 и N");
}

// Pairs added after a comparison read into buffers grown for them: the
// 20-byte text no longer fits the buffer of the first preparation.
TEST(RecComparer, PairsAddedAfterACompareGetLargerBuffers) {
  Pair p;
  tIntRecComparer cmp(&p.r1, &p.r2);
  cmp.AddCompareFields({2}, {2});
  EXPECT_EQ(cmp.Compare(), 0);
  cmp.AddCompareFields({1}, {1});
  p.r1.SetAsStringByNumber(1, "x");
  // The dates are still equal, so the added text pair decides the result.
  p.r2.SetAsStringByNumber(1, "xxxxxxxxxxxxxxxxxxx");
  EXPECT_EQ(cmp.Compare(), -1);
}

}  // namespace
