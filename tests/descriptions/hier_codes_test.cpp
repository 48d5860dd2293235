/*
 * Checks hierarchical codes, byte strings with one part per level in which trailing zero bytes
 * mark unused levels. The raw functions take a pointer and a length; tCodeValue wraps such bytes,
 * adds a null state and converts to and from dotted text and variants.
 */
#include "descriptions/hier_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the string byte by byte, so zero bytes inside a code are kept.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// Points into the string's own buffer, so the string must outlive the use.
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The result says what the first code is to the second. {1,2,0} lies one level under {1,0,0} and
// is a direct heir, {1,2,3} lies two levels under it and is only an heir. Brothers share their
// owner and level; {1,2,5} and {1,3,0} do not, so they are strangers.
TEST(HierCodes, CompareCode) {
  struct Case {
    std::string a, b;
    CompCodeType expected;
  } cases[] = {
      {B({1, 2, 0}), B({1, 0, 0}), ccDirectHeir},
      {B({1, 0, 0}), B({1, 2, 0}), ccDirectAncestor},
      {B({1, 2, 3}), B({1, 0, 0}), ccHeir},
      {B({1, 0, 0}), B({1, 2, 3}), ccAncestor},
      {B({1, 2, 0}), B({1, 3, 0}), ccBrother},
      {B({1, 2, 5}), B({1, 3, 0}), ccStrange},
      {B({0, 0, 0}), B({7, 0, 0}), ccDirectAncestor},
      {B({0, 0, 0}), B({0, 0, 0}), ccEqual},
      {B({4, 5, 6}), B({4, 5, 6}), ccEqual},
      {B({2, 0, 0}), B({3, 0, 0}), ccBrother},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareCode(U(c.a), U(c.b), 3), c.expected);
  }
}

TEST(HierCodes, LevelsAndOwners) {
  std::string code = B({1, 2, 0});
  EXPECT_EQ(CodeLevel(U(code), 3), 2);
  // Works in place by clearing the last used part. The root has no owner and gives false.
  ASSERT_TRUE(OwnerCode(reinterpret_cast<uint8_t*>(code.data()), 3));
  EXPECT_EQ(code, B({1, 0, 0}));
  std::string root = B({0, 0, 0});
  EXPECT_FALSE(OwnerCode(reinterpret_cast<uint8_t*>(root.data()), 3));
  uint8_t* buffer = nullptr;
  NewCode(buffer, 4);
  // A new buffer must come zeroed to count as level 0.
  EXPECT_EQ(CodeLevel(buffer, 4), 0);
  FreeCode(buffer);
  EXPECT_EQ(buffer, nullptr);
}

TEST(HierCodes, CodeValueTextForms) {
  tCodeValue v;
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.GetAsString(), "");
  v.SetAsRawString(B({1, 2, 0}));
  v.SetPosPerPart(3);
  EXPECT_EQ(v.GetAsString(), "001.002.000");
  EXPECT_EQ(v.Level(), 2);
  // Parsing also takes over the digits per part, so "01.02" replaces the 3 set before with 2.
  v.SetAsString("01.02");
  EXPECT_EQ(v.GetAsRawString(), B({1, 2}));
  EXPECT_EQ(v.PosPerPart(), 2);
  v.SetAsString("12");
  EXPECT_EQ(v.GetAsRawString(), B({12}));
  EXPECT_EQ(v.PosPerPart(), 2);
  v.SetAsString("");
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.Size(), 0);
  // A null value has size 0, but its raw string has the length of the null marker.
  EXPECT_EQ(v.GetAsRawString().size(), tCodeValue::kNullMarkerSize);
  EXPECT_THROW(v.SetAsString("1.x"), EConvertError);
}

TEST(HierCodes, CodeValueVariants) {
  tCodeValue v = EmptyCodeValue(3);
  // A code of all zeros is the root, which is different from null.
  EXPECT_FALSE(v.IsNull());
  EXPECT_EQ(v.GetAsRawString(), B({0, 0, 0}));
  v.SetAsRawString(B({5, 6}));
  Variant a = v.GetAsVariant();
  EXPECT_TRUE(a.IsArray());
  tCodeValue w = VariantToCode(a);
  EXPECT_EQ(w.GetAsRawString(), B({5, 6}));
  EXPECT_TRUE(VariantToCode(Variant::MakeNull()).IsNull());
  EXPECT_TRUE(tCodeValue().GetAsVariant().IsNull());
}

TEST(HierCodes, TryIncrement) {
  tCodeValue v;
  v.SetAsRawString(B({0xFE, 0xFE}));
  // Levels count from 1, so 0 and 3 are outside this two-part code. With both parts at 0xFE, level
  // 2 can still step to 0xFF while level 1 is refused; at 0xFF level 2 stops too.
  EXPECT_FALSE(v.TryIncrement(1));
  EXPECT_TRUE(v.TryIncrement(2));
  EXPECT_EQ(v.GetAsRawString(), B({0xFE, 0xFF}));
  EXPECT_FALSE(v.TryIncrement(2));
  EXPECT_FALSE(v.TryIncrement(0));
  EXPECT_FALSE(v.TryIncrement(3));
}

TEST(HierCodes, CompareValuesAndOwners) {
  tCodeValue null, root = EmptyCodeValue(3), one = StrToCodeValue("1.0.0"),
                   oneTwo = StrToCodeValue("1.2.0");
  EXPECT_EQ(CompareCodeValues(null, null), ccEqual);
  // Null takes part as the top of the tree, above every first-level code.
  EXPECT_EQ(CompareCodeValues(null, one), ccDirectAncestor);
  EXPECT_EQ(CompareCodeValues(oneTwo, null), ccHeir);
  EXPECT_EQ(CompareCodeValues(oneTwo, one), ccDirectHeir);
  EXPECT_EQ(CompareCodeValues(root, oneTwo), ccAncestor);
  tCodeValue owner;
  ASSERT_TRUE(TryGetOwnerCode(oneTwo, owner));
  EXPECT_EQ(owner.GetAsRawString(), one.GetAsRawString());
  EXPECT_FALSE(TryGetOwnerCode(root, owner));
  // For the root, GetOwnerCode returns the code itself where TryGetOwnerCode reports failure.
  EXPECT_EQ(GetOwnerCode(root).GetAsRawString(), root.GetAsRawString());
}

}  // namespace
