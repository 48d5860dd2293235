#include "dblayer/tables/ks_table.h"

#include <gtest/gtest.h>

#include "tests/dblayer/tables/engine_db.h"

namespace {

using dbtest::EngineDb;

TEST(KsTable, AddsWalksAndConvertsPositions) {
  EngineDb e;
  ASSERT_NE(e.db, nullptr);
  tTabSelect* t = e.Table("MAIN");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tItemNum(), 0);
  EXPECT_EQ(t->ConvPosToFiz(), -1);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(EngineDb::Add(t, {{"ID", i * 10}}, {{"NAME", ("N" + std::to_string(i)).c_str()}}), i);
  }
  EXPECT_EQ(t->tItemNum(), 5);
  EXPECT_EQ(e.Handler("MAIN")->DataCount(), 5);
  for (int pos = 1; pos <= 5; ++pos) {
    t->ItemGet(pos);
    EXPECT_EQ(EngineDb::Long(t, "ID"), pos * 10);
    t->tGotoNum(pos);
    EXPECT_EQ(t->ConvPosToFiz(), pos);
    EXPECT_EQ(t->ConvFizToPoz(pos), pos);
  }
  const int32_t bound = 30;
  t->KeySelect(opAnd, ftLess, "ID", &bound);
  EXPECT_EQ(t->tItemNum(), 2);
  EXPECT_EQ(t->ConvFizToPoz(4), -1);  // outside the selection
  t->Complement();
  EXPECT_EQ(t->tItemNum(), 3);
}

}  // namespace
