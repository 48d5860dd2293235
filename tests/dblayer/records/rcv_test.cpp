#include "dblayer/records/rcv.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "dblayer/records/mem_record.h"
#include "tests/support/error_text.h"

namespace {

// GUEST: NAME ASCII 10, N LongInt, then the control sum (Byte).
Owned<tMemRecord> Guest(bool withSum = true) {
  auto r = MakeOwned<tMemRecord>(0, "Гости", "GUEST");
  r->AddField(indASCII, 10, "NAME", "", "");
  r->AddField(indLongInt, 0, "N", "", "");
  if (withSum) r->AddField(indByte, 0, kRCVFieldName, "", "");
  r->AllocateRecord();
  return r;
}

uint8_t Stored(const tIARecord& r) {
  return static_cast<uint8_t>(*r.GetFieldAddr(r.FieldFromName(kRCVFieldName)));
}

TEST(RCV, ReducesTheCalculatorValueWithTheSignOfTheRemainder) {
  const struct {
    int32_t crc;
    uint8_t sum;
  } cases[] = {{-300, 45}, {300, 45}, {254, 254}, {255, 0}, {-1, 1}, {INT_MIN + 1, 127}};
  for (const auto& c : cases) EXPECT_EQ(RCVFromCrc(c.crc), c.sum) << c.crc;
}

TEST(RCV, SetAndCheck) {
  auto r = Guest();
  r->SetAsString("NAME", "AB");
  r->SetAsInteger("N", 0x01020304);
  SetRCV(r.get());
  // The CRC register over "AB" and 04 03 02 01 is 0x601FF7A6 (computed
  // outside the program): 1612707750, rem 255 = 30.
  EXPECT_EQ(Stored(*r), 30);
  bool correct = false;
  CheckRCV(r.get(), correct);
  EXPECT_TRUE(correct);
  // Trailing blanks do not change the sum.
  r->SetAsString("NAME", "AB  ");
  CheckRCV(r.get(), correct);
  EXPECT_TRUE(correct);
  r->SetAsInteger("N", 5);
  CheckRCV(r.get(), correct);
  EXPECT_FALSE(correct);
  // Setting the sum field itself to the computed value makes it right again.
  const uint8_t now = tRCVMaker(r.get()).Evaluate();
  r->SetAsInteger(kRCVFieldName, now);
  CheckRCV(r.get(), correct);
  EXPECT_TRUE(correct);
}

TEST(RCV, RecordsWithoutTheField) {
  auto plain = Guest(false);
  EXPECT_FALSE(IsRCVSupport(plain.get()));
  EXPECT_FALSE(IsRCVSupport(nullptr));
  auto guest = Guest();
  EXPECT_TRUE(IsRCVSupport(guest.get()));
  bool correct = true;
  EXPECT_EQ(ErrorText<EError>([&] { tRCVMaker{plain.get()}; }),
            "Ошибка инициализации вычислителя поля КонтрСумма: поле не найдено");
  EXPECT_EQ(ErrorText<EError>([&] { SetRCV(nullptr); }),
            "Ошибка установки поля КонтрСумма: некорректная инт. запись");
  EXPECT_EQ(ErrorText<EError>([&] { SetRCV(plain.get()); }),
            "Ошибка установки поля КонтрСумма: поле не найдено");
  EXPECT_EQ(ErrorText<EError>([&] { CheckRCV(plain.get(), correct); }),
            "Контроль поля КонтрСумма: поле КонтрСумма не найдено");
}

TEST(RCV, ARecordOfTheSumAloneSumsNothing) {
  auto r = MakeOwned<tMemRecord>(0, "", "ONLY");
  r->AddField(indByte, 0, kRCVFieldName, "", "");
  r->AllocateRecord();
  SetRCV(r.get());
  EXPECT_EQ(Stored(*r), 1);
}

}  // namespace
