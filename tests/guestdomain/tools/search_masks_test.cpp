// The masks the address-register and authority searches make of typed text.
#include "guestdomain/tools/search_masks.h"

#include <gtest/gtest.h>

TEST(SearchMasks, EveryWordMayStandAnywhereInTheName) {
  struct Case {
    const char* text;
    const char* fias;
    const char* organ;
  };
  const Case cases[] = {
      {"", "", ""},
      {"Моск", "*Моск", "*Моск"},
      {"Нов Ур", "*Нов*Ур", "*Нов*Ур"},
      {"Ново ", "*Ново ", "*Ново*"},  // the address word is still being typed
      {"*Моск", "*Моск", "*Моск"},
      {"*Нов Ур ", "*Нов*Ур ", "*Нов*Ур*"},
      {" Ур", "**Ур", "**Ур"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FIASWordMask(c.text), c.fias);
    EXPECT_EQ(FederalOrganMask(c.text), c.organ);
  }
}
