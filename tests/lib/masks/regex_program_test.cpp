#include "lib/masks/regex_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A match hands back the whole match and every group; a group that took no
// part is empty, and a subject without a match leaves the groups alone.
TEST(RegexProgram, MatchGivesTheGroups) {
  TRegexProgram program("((a)|(b))(\\d+)", true);
  std::vector<std::string> groups{"kept"};
  EXPECT_FALSE(program.Match("xyz", &groups));
  EXPECT_EQ(groups, std::vector<std::string>{"kept"});
  ASSERT_TRUE(program.Match("--B42--", &groups));
  EXPECT_EQ(groups, (std::vector<std::string>{"B42", "B", "", "B", "42"}));
  ASSERT_TRUE(program.Match("a7", &groups));
  EXPECT_EQ(groups, (std::vector<std::string>{"a7", "a", "a", "", "7"}));
}
