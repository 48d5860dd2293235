/*
 * Checks interface identifiers as text and as stored bytes, then uses them to ask objects for
 * interfaces. A test class with two interfaces exposes its reference count through one of them and
 * counts its destructions in a global, so the tests can follow an object from its first reference
 * to its release.
 */
#include "platform/rtl/interface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/exception.h"

namespace {

// Inheritance is virtual so that a class with several interfaces holds one IInterface base, which
// keeps conversion to it unambiguous.
class IGreeter : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{4CBB9423-4B46-4A67-8509-E2EF507EFA05}");
  virtual int Greet() = 0;
};

class ICounter : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{00112233-4455-6677-8899-aabbccddeeff}");
  virtual int Count() = 0;
};

int gFreed = 0;

class TGreeter : public TInterfacedObject, public IGreeter, public ICounter {
  KALO_CLASS(TGreeter, TInterfacedObject)
 public:
  ~TGreeter() override { ++gFreed; }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IGreeter, ICounter>(this, iid, out);
  }
  int Greet() override { return 7; }
  int Count() override { return RefCount(); }
};

TEST(GuidTest, TextRoundTripAndErrors) {
  TGUID g = StringToGUID("{00112233-4455-6677-8899-aabbccddeeff}");
  EXPECT_EQ(g.D1, 0x00112233u);
  EXPECT_EQ(g.D2, 0x4455);
  EXPECT_EQ(g.D3, 0x6677);
  EXPECT_EQ(g.D4[0], 0x88);
  EXPECT_EQ(g.D4[7], 0xFF);
  EXPECT_EQ(GUIDToString(g), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(g, ICounter::IID);
  // Ordering is decided here by the first field: 0x00112233 is below 0x4CBB9423.
  EXPECT_LT(ICounter::IID, IGreeter::IID);

  // The cases are empty text, missing braces, a letter that is no hex digit, a wrong separator and
  // a trailing character.
  for (const char* bad :
       {"", "00112233-4455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeefg}",
        "{00112233+4455-6677-8899-aabbccddeeff}", "{00112233-4455-6677-8899-aabbccddeeff}x"}) {
    EXPECT_FALSE(TryStringToGUID(bad)) << bad;
    EXPECT_THROW(StringToGUID(bad), EConvertError) << bad;
  }
}

TEST(GuidTest, StoredBytesAreLittleEndianFields) {
  // The first three fields are stored low byte first, so 0x00112233 becomes 33 22 11 00; the last
  // eight bytes keep their text order.
  const unsigned char expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                      0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  char bytes[16];
  EncodeGUID(bytes, ICounter::IID);
  EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
  EXPECT_EQ(DecodeGUID(reinterpret_cast<const char*>(expected)), ICounter::IID);
}

TEST(InterfaceTest, QueryInterfaceCountsAndFreesAtZero) {
  gFreed = 0;
  // No delete follows: the object destroys itself when its last reference goes.
  auto* obj = new TGreeter;
  {
    ComPtr<IGreeter> greeter;
    ASSERT_TRUE(Supports(static_cast<TObject*>(obj), IGreeter::IID, greeter));
    EXPECT_EQ(greeter->Greet(), 7);
    ComPtr<ICounter> counter;
    ASSERT_TRUE(Supports(greeter.get(), ICounter::IID, counter));
    // One reference is held by greeter and one by counter; base then makes it three.
    EXPECT_EQ(counter->Count(), 2);
    ComPtr<IInterface> base;
    ASSERT_TRUE(Supports(obj, IInterface::IID, base));
    EXPECT_EQ(obj->RefCount(), 3);

    ComPtr<IGreeter> none;
    // A refused query leaves the pointer empty and adds no reference.
    EXPECT_FALSE(Supports(obj, MakeGUID("{11111111-1111-1111-1111-111111111111}"), none));
    EXPECT_FALSE(none);
    EXPECT_EQ(obj->RefCount(), 3);
    EXPECT_EQ(gFreed, 0);
  }
  EXPECT_EQ(gFreed, 1);  // the last Release freed it
}

TEST(InterfaceTest, PlainObjectsAndNilSupportNothing) {
  Owned<TObject> plain(new TObject);
  ComPtr<IGreeter> out;
  EXPECT_FALSE(Supports(plain.get(), IGreeter::IID, out));
  // The casts give the null a type, so both the object and the interface form are asked.
  EXPECT_FALSE(Supports(static_cast<TObject*>(nullptr), IGreeter::IID, out));
  EXPECT_FALSE(Supports(static_cast<IInterface*>(nullptr), IGreeter::IID, out));
}

}  // namespace
