/*
 * Registers a resource, looks it up by module, type and name, replaces it and removes it again, so
 * the table shared by the program is left without the marker.
 */
#include "core/sys/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourcesTest, FoundByModuleTypeAndNameWithoutCase) {
  const std::string marker = "UIDBTESTMARKER0001";
  EXPECT_FALSE(IsResourceFound(marker, RT_RCDATA));
  // Empty data still counts as a resource that is found.
  RegisterModuleResource(kMainModule, RT_RCDATA, marker, "");
  EXPECT_TRUE(IsResourceFound(marker, RT_RCDATA));
  EXPECT_TRUE(IsResourceFound("uidbtestmarker0001", "rcdata"));
  EXPECT_FALSE(IsResourceFound(marker, "STRING"));      // another type
  EXPECT_FALSE(IsResourceFound(marker, RT_RCDATA, 7));  // another module
  // Registering the same key again replaces the data. The explicit length keeps the zero byte in
  // the middle.
  RegisterModuleResource(kMainModule, RT_RCDATA, marker, std::string("a\0b", 3));
  std::string data;
  ASSERT_TRUE(FindModuleResource(kMainModule, RT_RCDATA, marker, &data));
  EXPECT_EQ(data, std::string("a\0b", 3));
  RemoveModuleResource(kMainModule, RT_RCDATA, marker);
  EXPECT_FALSE(IsResourceFound(marker, RT_RCDATA));
}

}  // namespace
