/*
 * StartCore calls are counted: the start directory stays set until the last matching StopCore
 * clears it.
 */
#include "core/core_unit.h"

#include <gtest/gtest.h>

#include "core/sys/identity.h"

TEST(CoreUnitTest, NestedStartsAreUndoneByTheLastStop) {
  StartCore();
  StartCore();
  EXPECT_FALSE(StartDirectory.empty());
  EXPECT_FALSE(ProjectFileName().empty());
  StopCore();
  EXPECT_FALSE(StartDirectory.empty());
  StopCore();
  EXPECT_TRUE(StartDirectory.empty());
}
