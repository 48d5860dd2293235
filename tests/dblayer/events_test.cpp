/*
 * Pins eight event constants to the literal identifiers they must carry, comparing text with text.
 * Editing a constant's value therefore fails here, with both strings in the test output.
 */
#include "dblayer/events.h"

#include <gtest/gtest.h>

namespace {

TEST(DataLayerEvents, IdentifiersAreThoseOfTheSystem) {
  struct Case {
    std::string_view constant, id;
  };
  for (const Case& c :
       {Case{kEvExtractRec, "7WGL191NO"}, Case{kEvTableItemScan, "9CE9EQ7JU"},
        Case{kEvCloseSubSchemaHandler, "GQC2YH4F8"}, Case{kEvGetMainSubd, "85WL0OT2Q"},
        Case{kEvTransactionEnd, "B5H7U7GKX"}, Case{kEvKsInstallProgress, "L20PXCZ7L"},
        Case{kEvConfigureKsInit, "909XMBJIP"}, Case{kEvKestarShutdown, "9OWH2ZQQQ"}}) {
    EXPECT_EQ(c.constant, c.id);
  }
}

}  // namespace
