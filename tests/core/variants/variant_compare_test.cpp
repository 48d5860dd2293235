// The database comparison of values and the bytes of byte arrays.
#include "core/variants/variant_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VariantCompare, DatabaseEquality) {
  // The length is given because a plain C string would end at the first zero byte and make an
  // empty array.
  const Variant zeros = Variant::FromBytes(std::string("\0\0\0", 3));
  const Variant bytes = Variant::FromBytes("\x01\x02");
  struct Case {
    Variant a, b;
    bool equal;
  };
  // An array of zero bytes counts as no value and so equals both Null and an empty variant, while
  // the number 0 does not equal Null.
  const Case cases[] = {
      {Variant(), Null(), true},
      {Null(), Null(), true},
      {Null(), Variant(0), false},
      {Variant(5), Variant(5.0), true},
      {Variant("a"), Variant("b"), false},
      {zeros, Null(), true},
      {Variant(), zeros, true},
      {bytes, Null(), false},
      {bytes, Variant::FromBytes("\x01\x02"), true},
      {bytes, Variant::FromBytes("\x01\x02\x03"), false},
  };
  // The pairs are compared in both orders, since the result must not depend on which side holds
  // the empty value.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(dbIsVariantsEqual(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
    EXPECT_EQ(dbIsVariantsEqual(cases[i].b, cases[i].a), cases[i].equal) << "case " << i;
  }
  EXPECT_TRUE(IsVarArrayOfZero(zeros));
  EXPECT_FALSE(IsVarArrayOfZero(bytes));
  EXPECT_EQ(GetVarArrayValue(bytes), "\x01\x02");
  EXPECT_EQ(GetVarArrayValue(zeros), std::string(3, '\0'));
  EXPECT_EQ(GetVarArrayValue(Null()), "");
}

}  // namespace
