#include "guestdomain/address/okato.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"

namespace {

TEST(OKATO, LevelsTrimsAndParents) {
  struct Case {
    const char* code;
    int level;
    const char* trimmed;
    const char* parent;
  };
  const Case cases[] = {
      {"28401365000", 3, "28401365", "28401000000"},    {"00000000000", 0, "", "00000000000"},
      {"28000000000", 1, "28", "00000000000"},          {"28401000000", 2, "28401", "28000000000"},
      {"28401365123", 4, "28401365123", "28401365000"}, {"2840", 2, "2840", "2800"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetOKATOLevel(c.code), c.level) << c.code;
    EXPECT_EQ(TrimOKATO(c.code), c.trimmed) << c.code;
    EXPECT_EQ(GetParentOKATO(c.code), c.parent) << c.code;
  }
}

TEST(OKATO, LengthsAndLevelsOutsideTheirRangeBreakTheContract) {
  EXPECT_EQ(GetOKATOLevelBySignificantLength(9), 4);
  EXPECT_EQ(GetOKATOLengthByLevel(3), 8);
  EXPECT_THROW(GetOKATOLevelBySignificantLength(-1), ESContractViolated);
  EXPECT_THROW(GetOKATOLengthByLevel(5), ESContractViolated);
}

}  // namespace
