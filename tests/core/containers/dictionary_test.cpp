/*
 * Checks that TDictionary gives each new string the next number from 1, returns the same number
 * for a known string, and turns numbers back into strings.
 */
#include "core/containers/dictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DictionaryTest, NumbersInOrderOfFirstUseCaseSensitive) {
  Owned<TDictionary> d(new TDictionary);
  struct Case {
    const char* s;
    int number;
  } cases[] = {{"ab", 1}, {"AB", 2}, {"ab", 1}, {"9XPB7LCKW", 3}, {"", 4}, {"AB", 2}};
  for (const Case& c : cases) EXPECT_EQ(d->Number(c.s), c.number) << c.s;
  EXPECT_EQ(d->Count(), 4);

  std::string s = "x";
  // Number 0 belongs to no string, so the old contents of s are replaced by an empty one.
  d->Name(0, s);
  EXPECT_EQ(s, "");
  d->Name(2, s);
  EXPECT_EQ(s, "AB");
  EXPECT_EQ(d->NamePtr(5), nullptr);
  ASSERT_NE(d->NamePtr(3), nullptr);
  EXPECT_EQ(*d->NamePtr(3), "9XPB7LCKW");

  // The index holds the numbers sorted by their strings.
  const int sorted[] = {4, 3, 2, 1};  // "", "9X...", "AB", "ab"
  ASSERT_EQ(d->Index()->Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->Index()->NumberAt(i), sorted[i]);
}

TEST(DictionaryTest, ManyStringsKeepTheirNumbers) {
  Owned<TDictionary> d(new TDictionary);
  // 7919 has no common factor with 3000, so each suffix from 0 to 2999 occurs exactly once, in
  // scattered order.
  for (int i = 0; i < 3000; ++i)
    EXPECT_EQ(d->Number("id" + std::to_string(i * 7919 % 3000)), i + 1);
  for (int i = 0; i < 3000; ++i)
    EXPECT_EQ(d->Number("id" + std::to_string(i * 7919 % 3000)), i + 1);
}

TEST(DictionaryTest, OverflowAfter16380Strings) {
  Owned<TDictionary> d(new TDictionary);
  for (int i = 1; i <= kMaxItemsArrayLimit; ++i) ASSERT_EQ(d->Number(std::to_string(i)), i);
  // Only a new string overflows; known ones are still found afterwards.
  EXPECT_THROW(d->Number("one more"), ECollectionException);
  EXPECT_EQ(d->Count(), kMaxItemsArrayLimit);
  EXPECT_EQ(d->Number("16380"), 16380);
}

}  // namespace
