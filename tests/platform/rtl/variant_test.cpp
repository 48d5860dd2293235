#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(VariantTest, KindsOfEachConstructor) {
  struct Case {
    Variant v;
    TVarType type;
  } cases[] = {
      {Variant(), varEmpty},
      {Null(), varNull},
      {Variant(static_cast<signed char>(-1)), varShortInt},
      {Variant(static_cast<unsigned char>(1)), varByte},
      {Variant(static_cast<short>(1)), varSmallint},
      {Variant(static_cast<unsigned short>(1)), varWord},
      {Variant(1), varInteger},
      {Variant(1u), varLongWord},
      {Variant(int64_t{1}), varInt64},
      {Variant(uint64_t{1}), varUInt64},
      {Variant(1.5), varDouble},
      {Variant::FromCurrency(15000), varCurrency},
      {Variant::FromDate(1.0), varDate},
      {Variant(true), varBoolean},
      {Variant("x"), varString},
      {Variant(std::string("x")), varString},
      {Variant::FromBytes("ab"), static_cast<TVarType>(varArray | varByte)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.VarType(), c.type) << VarTypeAsText(c.type);
  EXPECT_TRUE(Variant().IsEmpty());
  EXPECT_FALSE(Variant().IsNull());
  EXPECT_TRUE(Null().IsNull());
  EXPECT_FALSE(Null().IsEmpty());
}

TEST(VariantTest, ToStringFormats) {
  struct Case {
    Variant v;
    const char* text;
  } cases[] = {
      {Variant(), ""},
      {Variant(-42), "-42"},
      {Variant(uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Variant(1.5), "1.5"},
      {Variant(0.1), "0.1"},
      {Variant(1e20), "1E20"},
      {Variant(1.5e-7), "1.5E-7"},
      {Variant(0.0001), "0.0001"},
      {Variant(100.0), "100"},
      {Variant::FromCurrency(-15000), "-1.5"},
      {Variant::FromCurrency(12345), "1.2345"},
      {Variant::FromCurrency(20000), "2"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant::FromDate(2.0), "01.01.1900"},
      {Variant::FromDate(36526.75), "01.01.2000 18:00:00"},
      {Variant::FromDate(0.5), "30.12.1899 12:00:00"},
      {Variant("Текст"), "Текст"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.ToString(), c.text);
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_THROW(Null().ToString(), EVariantError);
}

TEST(VariantTest, NumericConversions) {
  EXPECT_EQ(Variant(2.5).ToInt64(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).ToInt64(), 4);
  EXPECT_EQ(Variant(-2.5).ToInteger(), -2);
  EXPECT_EQ(Variant(true).ToInteger(), -1);
  EXPECT_EQ(Variant().ToInteger(), 0);
  EXPECT_EQ(Variant(" 42 ").ToInteger(), 42);
  EXPECT_EQ(Variant("+7").ToInt64(), 7);
  EXPECT_EQ(Variant("2.5").ToInt64(), 2);
  EXPECT_DOUBLE_EQ(Variant("1,25").ToDouble(), 1.25);
  EXPECT_DOUBLE_EQ(Variant("-3E2").ToDouble(), -300);
  EXPECT_DOUBLE_EQ(Variant::FromCurrency(15000).ToDouble(), 1.5);
  EXPECT_EQ(Variant(1.5).ToCurrency(), 15000);
  EXPECT_EQ(Variant(3).ToCurrency(), 30000);
  EXPECT_DOUBLE_EQ(Variant::FromDate(36526.75).ToDateTime(), 36526.75);

  for (const Variant& bad :
       {Null(), Variant("abc"), Variant("inf"), Variant(""), Variant::FromBytes("a")}) {
    EXPECT_THROW(bad.ToInt64(), EVariantError) << VarTypeAsText(bad.VarType());
    EXPECT_THROW(bad.ToDouble(), EVariantError) << VarTypeAsText(bad.VarType());
  }
  EXPECT_THROW(Variant(uint64_t{1} << 63).ToInt64(), EVariantError);
  EXPECT_THROW(Variant(int64_t{1} << 31).ToInteger(), EVariantError);
  EXPECT_THROW(Variant(1e300).ToInt64(), EVariantError);
  EXPECT_THROW(Variant(std::nan("")).ToInt64(), EVariantError);
}

TEST(VariantTest, BooleanConversions) {
  EXPECT_TRUE(Variant(" true").ToBoolean());
  EXPECT_FALSE(Variant("FALSE").ToBoolean());
  EXPECT_TRUE(Variant("2").ToBoolean());
  EXPECT_FALSE(Variant(0.0).ToBoolean());
  EXPECT_TRUE(Variant(static_cast<unsigned char>(3)).ToBoolean());
  EXPECT_FALSE(Variant().ToBoolean());
  EXPECT_THROW(Variant("yes").ToBoolean(), EVariantError);
  EXPECT_THROW(Null().ToBoolean(), EVariantError);
}

TEST(VariantTest, ConversionErrorNamesBothKinds) {
  try {
    Null().ToInteger();
    FAIL();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), "Невозможно преобразовать вариант типа (Null) в тип (Int64)");
  }
}

TEST(VariantTest, Equality) {
  EXPECT_EQ(Variant(), Variant());
  EXPECT_EQ(Null(), Null());
  EXPECT_NE(Variant(), Null());
  EXPECT_NE(Variant(), Variant(0));
  EXPECT_NE(Null(), Variant(""));
  EXPECT_EQ(Variant(1), Variant(int64_t{1}));
  EXPECT_EQ(Variant(static_cast<unsigned char>(200)), Variant(200));
  EXPECT_NE(Variant(-1), Variant(std::numeric_limits<uint64_t>::max()));
  EXPECT_EQ(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant::FromCurrency(15000), Variant(1.5));
  EXPECT_EQ(Variant(true), Variant(-1));
  EXPECT_EQ(Variant("abc"), Variant(std::string("abc")));
  EXPECT_NE(Variant("abc"), Variant("ABC"));
  EXPECT_EQ(Variant("12"), Variant(12));
  EXPECT_NE(Variant("x"), Variant(0));
  EXPECT_EQ(Variant::FromBytes("ab"), Variant::FromBytes("ab"));
  EXPECT_NE(Variant::FromBytes("ab"), Variant("ab"));
}

class TThing : public TInterfacedObject {
  KALO_CLASS(TThing, TInterfacedObject)
};

TEST(VariantTest, HoldsAnInterfaceReference) {
  auto* thing = new TThing;
  {
    Variant v(ComPtr<IInterface>(static_cast<IInterface*>(thing)));
    Variant copy = v;
    EXPECT_EQ(thing->RefCount(), 2);
    EXPECT_EQ(v, copy);
    EXPECT_EQ(v.ToInterface().get(), static_cast<IInterface*>(thing));
    EXPECT_THROW(v.ToString(), EVariantError);
  }
  // The last reference went with the variants; a fresh object would count 0.
  EXPECT_EQ(Variant().ToInterface().get(), nullptr);
}

}  // namespace
