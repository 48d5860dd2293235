// Transactions through the engine's interface.
#include <gtest/gtest.h>

#include "engine/tables/table_manager.h"
#include "tests/engine/api/api_fixture.h"

namespace {

int32_t TransTimeOut() {
  return dynamic_cast<tContextTM*>(KsThreadContext())->TableManager().Params().TransTimeOut;
}

}  // namespace

TEST_F(ApiTest, TheTransactionTimeOutIsAtLeastOneSecond) {
  const struct {
    uint16_t given;
    int32_t want;
  } cases[] = {{0, 1}, {1, 1}, {7, 7}, {65535, 65535}};
  for (const auto& c : cases) {
    ksSetTransTimeOut(c.given);
    EXPECT_EQ(TransTimeOut(), c.want) << c.given;
  }
}

TEST(KsTrans, NothingWithoutAnActiveContext) {
  ksSetTransTimeOut(9);  // silently nothing
  tKsContextRef context = nullptr;
  ksCreate(context);
  ksSetTransTimeOut(9);
  EXPECT_EQ(dynamic_cast<tContextTM*>(KsThreadContext())->TableManager().Params().TransTimeOut, 5);
  EXPECT_EQ(ksIsNeedToRoll(nullptr), -87);
  EXPECT_EQ(ksIsTransactionalTable(nullptr), -87);
  ksShut(context);
}

TEST_F(ApiTest, ATableOutsideTransactionsNeitherTakesPartNorNeedsARollBack) {
  EXPECT_EQ(ksIsNeedToRoll(nullptr), -7);
  EXPECT_EQ(ksIsTransactionalTable(nullptr), -7);
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", 0x1, h), 0);
  EXPECT_EQ(ksIsNeedToRoll(h), 0);
  EXPECT_EQ(ksIsTransactionalTable(h), 0);
  EXPECT_EQ(ksTableClose(h), 0);
}
