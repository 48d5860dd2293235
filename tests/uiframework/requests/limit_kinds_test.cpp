#include "uiframework/requests/limit_kinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "tests/dblayer/requests/request_db.h"

namespace {

TEST(LimitKindsTest, KindsFollowComparisonTypeAndSources) {
  const struct {
    tLimitKindContext context;
    TItemSet kinds;
  } cases[] = {
      // "в списке" takes only a field from a link, whatever else exists.
      {{slInList, indASCII, 1, 3, 3, 0x48}, ItemSetOf({lmLink})},
      {{slNotInList, indDate, 0, 0, 0, 0}, ItemSetOf({lmLink})},
      // A date condition may be relative; nothing else is around.
      {{slEqual, indDate, 0, 0, 0, 0}, ItemSetOf({lmValue, lmRel})},
      // A pattern never is, even on a date.
      {{slWildCase, indDate, 0, 0, 0, 0}, ItemSetOf({lmValue})},
      {{slEqual, indInteger, 2, 1, 1, 0x08}, ItemSetOf({lmValue, lmParam, lmLink, lmGParam})},
      // New parameter fields may be made; global parameters need flag 8.
      {{slEqual, indInteger, 0, 0, 1, 0x40}, ItemSetOf({lmValue, lmParam})},
      {{slEqual, indInteger, 0, 0, 0, 0x08}, ItemSetOf({lmValue})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EnabledLimitType(c.context), c.kinds) << int(c.context.Op) << " " << c.context.Flags;
}

TEST(LimitKindsTest, ComparisonFitsTheNewField) {
  const struct {
    tNewFieldContext context;
    RequestType op;
  } cases[] = {
      // A text field changed to a memo field: "равно" becomes a pattern.
      {{slEqual, true, false, indMemo}, slWildCase},
      {{slFullTextSearch, true, false, indMemo}, slFullTextSearch},
      {{slEqual, true, true, indASCII}, slWildCase},
      {{slEqual, false}, slExistProperty},
      {{slAbsentProperty, false}, slAbsentProperty},
      {{slExistProperty, true, false, indASCII}, slEqual},
      {{slCodeLeaf, true, false, indASCII}, slEqual},
      {{slCodeLeaf, true, false, indCode}, slCodeLeaf},
      {{slSound, true, false, indASCII, false}, slEqual},
      {{slSound, true, false, indASCII, true}, slSound},
      {{slOSK, true, false, indASCII, true, false}, slEqual},
      {{slInList, true, false, indLongInt, false, false, 0}, slEqual},
      {{slInList, true, false, indLongInt, false, false, 1}, slInList},
      {{slGreat, true, false, indDate}, slGreat},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CorrectLimitOp(c.context), c.op) << int(c.context.Op) << " " << int(c.context.FieldType);
}

TEST(LimitKindsTest, PatternValueIsWidenedTo255KeepingItsBytes) {
  dbtest::RequestDb db;
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  char name[21] = "Иван";  // the limit copies its whole length
  auto* value = new tLimit(0, indASCII, 20, name);
  auto* cond = static_cast<tLimitReq*>(
      NewRequest(root.get(), slWildCase, nullptr, dbtest::gName, value, nullptr));
  CorrectStrOpLimit(cond);
  ASSERT_NE(cond->LoLimit(), value);
  EXPECT_EQ(cond->LoLimit()->Spec() & 0xFFFF, 255u);
  EXPECT_EQ(cond->LoLimit()->GetDataType(), indASCII);
  EXPECT_STREQ(static_cast<const char*>(cond->LoLimit()->GetValueAddr()), "Иван");
  tLimit* wide = cond->LoLimit();
  CorrectStrOpLimit(cond);  // already 255 long
  EXPECT_EQ(cond->LoLimit(), wide);
}

}  // namespace
