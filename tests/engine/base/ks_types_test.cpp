// Stored record numbers, journal entry positions and column numbers.
#include "engine/base/ks_types.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KsTypes, RecordNumberIsLowWordThenHighByte) {
  tRecFNum r{};
  PosToRecNum(r, 0x01234567);  // only the low 24 bits are stored
  EXPECT_EQ(r.bytes[0], 0x67);
  EXPECT_EQ(r.bytes[1], 0x45);
  EXPECT_EQ(r.bytes[2], 0x23);
  EXPECT_EQ(RecNumToPos(r), 0x234567);

  PosToRecNum(r, kMaxRecFNum);
  EXPECT_EQ(RecNumToPos(r), 0xFFFFFF);
}

TEST(KsTypes, DifferHoldsNumberThenPosition) {
  DIFFER d{};
  SetDiffer(d, 0x0A0B0C, 0x7F0102);
  const uint8_t expected[6] = {0x0C, 0x0B, 0x0A, 0x02, 0x01, 0x7F};
  EXPECT_EQ(std::memcmp(d.bytes, expected, 6), 0);
  EXPECT_EQ(DifferToNum(d), 0x0A0B0C);
  EXPECT_EQ(DifferToPos(d), 0x7F0102);
}

TEST(KsTypes, ColNumPutsTableHighAndFieldLow) {
  EXPECT_EQ(ColNum(5, 2), 0x00020005u);
  EXPECT_EQ(ColNum(-1, 1), 0x0001FFFFu);
}
