// Field types: compares, NULL values and key domains.
#include "engine/base/field_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/coding.h"

namespace {

std::string U16(uint16_t v) {
  std::string s;
  PutFixed16(&s, v);
  return s;
}
std::string U24(uint32_t v) {
  std::string s;
  PutFixed24(&s, v);
  return s;
}
std::string U32(uint32_t v) {
  std::string s;
  PutFixed32(&s, v);
  return s;
}
std::string F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
std::string F64(double v) {
  std::string s;
  PutDouble(&s, v);
  return s;
}
std::string Bits64(uint64_t v) {
  std::string s;
  PutFixed64(&s, v);
  return s;
}

int KeyCompare(int16_t type, uint32_t len, const std::string& a, const std::string& b) {
  tCmpMethod m;
  amBuildKeyRank(type, len, m);
  return m(a.data(), b.data());
}

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values of one type in ascending key order; entries in one inner group are
// equal keys.
struct Ordered {
  int16_t type;
  uint32_t len;
  std::vector<std::vector<std::string>> groups;
};

std::vector<Ordered> OrderedValues() {
  return {
      {0, 3, {{"   "}, {"A  "}, {"AB "}, {"a  "}, {"\xC0  "}, {"\xFF  "}}},
      {1,
       2,
       {{std::string("\0\0", 2)},
        {std::string("\0\x01", 2)},
        {std::string("\x01\x00", 2)},
        {"\xFF\xFF"}}},
      {2, 1, {{std::string(1, '\0')}, {"\x7F"}, {"\x80"}, {"\xFF"}}},
      {3, 2, {{U16(0x8000)}, {U16(0xFFFF)}, {U16(0)}, {U16(1)}, {U16(0x7FFF)}}},
      {4, 2, {{U16(0)}, {U16(0x00FF)}, {U16(0x0100)}, {U16(0xFFFF)}}},
      {5, 2, {{U16(0)}, {U16(0x7FFF)}, {U16(0x8000)}, {U16(0xFFFF)}}},
      {6,
       3,
       {{U24(0)},
        {U24(0x0000FF)},
        {U24(0x000100)},
        {U24(0x010000)},
        {U24(0xFFFFFE)},
        {U24(0xFFFFFF)}}},
      {7, 4, {{U32(0x80000000)}, {U32(0xFFFFFFFF)}, {U32(0)}, {U32(0x7FFFFFFF)}}},
      {8, 4, {{U32(0)}, {U32(0x7FFFFFFF)}, {U32(0x80000000)}, {U32(0xFFFFFFFF)}}},
      {9,
       4,
       {{F32(-std::numeric_limits<float>::infinity())},
        {F32(-1.5f)},
        {F32(-0.0f), F32(0.0f)},
        {F32(1e-30f)},
        {F32(2.0f)},
        {F32(std::numeric_limits<float>::infinity())},
        {F32(kNaNf), U32(0xFFFFFFFF), U32(0x7FC00001)}}},  // NaNs, the NULL among them
      {10,
       8,
       {{F64(-kInf)},
        {F64(-2.5)},
        {F64(-0.0), F64(0.0)},
        {F64(3.0)},
        {F64(kInf)},
        {F64(kNaN), Bits64(~uint64_t{0})}}},
      {11, 8, {{F64(-1.0)}, {F64(-0.0), F64(0.0)}, {F64(1.0)}, {Bits64(~uint64_t{0})}}},
  };
}

}  // namespace

// Every pair of values compares as their places in the list say: this is a
// strict weak ordering (equal within a group, ordered across groups), which
// sorts and index searches rely on, also for NULLs, NaN and -0.0.
TEST(FieldKeys, KeyCompareOrdersEveryTypeConsistently) {
  for (const Ordered& o : OrderedValues()) {
    for (size_t gi = 0; gi < o.groups.size(); ++gi) {
      for (size_t gj = 0; gj < o.groups.size(); ++gj) {
        const int expected = (gi > gj) - (gi < gj);
        for (const std::string& a : o.groups[gi]) {
          for (const std::string& b : o.groups[gj]) {
            EXPECT_EQ(KeyCompare(o.type, o.len, a, b), expected)
                << "type " << o.type << " groups " << gi << " vs " << gj;
          }
        }
      }
    }
  }
}

TEST(FieldKeys, FixedTypesIgnoreTheLengthArgument) {
  // Only 4 bytes of a single are compared, whatever length is given.
  const std::string a = F32(1.0f) + "\x01";
  const std::string b = F32(1.0f) + "\x02";
  EXPECT_EQ(KeyCompare(9, 100, a, b), 0);
  // Codes of 12 and more are text compares over the given length.
  EXPECT_EQ(KeyCompare(12, 2, "ab", "ac"), -1);
  EXPECT_EQ(KeyCompare(12, 1, "ab", "ac"), 0);
  EXPECT_EQ(FieldStoredLength(9, 100), 4u);
  EXPECT_EQ(FieldStoredLength(0, 17), 17u);
}

TEST(FieldKeys, IndexEntriesWithEqualKeysOrderByRecordNumber) {
  struct Case {
    int16_t type;
    uint32_t len;
    std::string keyA, keyB;
    uint32_t recA, recB;
    int expected;
  } cases[] = {
      {7, 4, U32(5), U32(5), 0x000102, 0x000201, -1},
      {7, 4, U32(5), U32(5), 0x000201, 0x000102, 1},
      {7, 4, U32(5), U32(5), 0xFFFFFF, 0xFFFFFF, 0},
      {7, 4, U32(5), U32(5), 0x010000, 0x00FFFF, 1},      // the high byte decides first
      {7, 4, U32(4), U32(5), 0xFFFFFF, 0, -1},            // the key decides before the number
      {0, 2, "AB", "AB", 1, 2, -1},                       // text: length from the element
      {10, 8, F64(kNaN), Bits64(~uint64_t{0}), 7, 3, 1},  // NaNs are equal keys
      {6, 3, U24(0xFFFFFF), U24(0xFFFFFF), 0, 0xFFFFFF, -1},
  };
  for (const Case& c : cases) {
    tCmpMethod m;
    amBuildIndexRank(c.type, c.len, m);
    const std::string a = c.keyA + U24(c.recA);
    const std::string b = c.keyB + U24(c.recB);
    EXPECT_EQ(m(a.data(), b.data()), c.expected) << "type " << c.type;
  }
}

TEST(FieldKeys, GroupComparesComponentsInOrder) {
  // A group of a 2-character text and a signed 32-bit number.
  tGKey keys[3];
  keys[0].fieldType = 0;
  keys[0].length = 2;
  keys[1].fieldType = 7;
  keys[1].length = 4;
  keys[2].length = 99;
  tCmpMethod group, entry;
  amBuildGroupRank(keys, 2, 0, group);
  EXPECT_EQ(keys[2].length, 0);
  amBuildGroupRank(keys, 2, 1, entry);

  const std::string a = "AB" + U32(static_cast<uint32_t>(-1));
  const std::string b = "AB" + U32(1);
  const std::string c = "AC" + U32(static_cast<uint32_t>(-5));
  EXPECT_EQ(group(a.data(), b.data()), -1);
  EXPECT_EQ(group(b.data(), a.data()), 1);
  EXPECT_EQ(group(b.data(), c.data()), -1);  // the first component decides
  EXPECT_EQ(group(a.data(), a.data()), 0);

  const std::string a1 = a + U24(1);
  const std::string a2 = a + U24(2);
  EXPECT_EQ(group(a1.data(), a2.data()), 0);
  EXPECT_EQ(entry(a1.data(), a2.data()), -1);
  EXPECT_EQ(entry(a2.data(), a1.data()), 1);
}

TEST(FieldKeys, NullValues) {
  struct Case {
    int16_t type;
    uint32_t len;
    uint8_t nullChar;
    std::string value;
    int isNull;
  } cases[] = {
      {0, 3, 255, "\xFF  ", 1},
      {0, 3, 255, " \xFF ", 0},
      {1, 3, 255, std::string("\0\0\xFF", 3), 1},
      {1, 3, 255, std::string("\xFF\0\0", 3), 0},
      {2, 1, 160, "\xA0", 1},
      {2, 1, 160, "\xFF", 0},
      {3, 2, 0, U16(0xFFFF), 1},  // -1 is the NULL of a signed 16-bit field
      {3, 2, 0, U16(0x8000), 0},
      {6, 3, 0, U24(0xFFFFFF), 1},
      {6, 3, 0, U24(0xFFFFFE), 0},
      {7, 4, 0, U32(0xFFFFFFFF), 1},
      {9, 4, 0, U32(0xFFFFFFFF), 1},
      {9, 4, 0, F32(kNaNf), 0},  // another NaN is no NULL
      {10, 8, 0, Bits64(~uint64_t{0}), 1},
      {11, 8, 0, F64(-0.0), 0},
      {-1, 4, 0, U32(0xFFFFFFFF), 0},
      {12, 4, 0, U32(0xFFFFFFFF), -18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(amIsFieldNull(c.type, c.len, c.nullChar, c.value.data()), c.isNull)
        << "type " << c.type;
  }
}

TEST(FieldKeys, NullFieldFillsEmptyThenNull) {
  struct Case {
    int16_t type;
    int16_t setNull;
    uint32_t len;
    uint8_t nullChar;
    std::string expected;
  } cases[] = {
      {0, 0, 10, 255, std::string(10, ' ')},
      {0, 1, 10, 255, "\xFF" + std::string(9, ' ')},
      {1, 0, 4, 255, std::string(4, '\0')},
      {1, 1, 4, 255, std::string(3, '\0') + "\xFF"},
      {2, 1, 9, 255, "\xFF"},
      {3, 1, 9, 0, "\xFF\xFF"},
      {6, 1, 9, 0, "\xFF\xFF\xFF"},
      {7, 1, 9, 0, "\xFF\xFF\xFF\xFF"},
      {7, 0, 9, 0, std::string(4, '\0')},
      {10, 1, 9, 0, std::string(8, '\xFF')},
      {13, 1, 3, 0, std::string(3, '\0')},  // unknown type: empty, no NULL
  };
  for (const Case& c : cases) {
    std::string out(16, '#');
    amNullField(c.type, c.setNull, c.len, c.nullChar, out.data());
    EXPECT_EQ(out.substr(0, c.expected.size()), c.expected) << "type " << c.type;
    EXPECT_EQ(out.substr(c.expected.size()), std::string(16 - c.expected.size(), '#'))
        << "type " << c.type << " wrote past its length";
    if (c.setNull != 0 && c.type < kFieldTypeCount) {
      EXPECT_EQ(amIsFieldNull(c.type, c.len, c.nullChar, out.data()), 1) << "type " << c.type;
    }
  }
}

TEST(FieldKeys, DomainOfKeys) {
  struct Case {
    int16_t code;
    std::string value;
    int32_t result;
  } cases[] = {
      {0, "\xFF  ", -1},
      {0, "A  ", 0},
      {1, std::string("A\0\xFF", 3), -1},
      {2, "\xFF", -1},
      {3, U16(0x8000), -1},  // -32768 is refused
      {3, U16(0xFFFF), 0},   // -1 is a key
      {4, U16(0xFFFF), -1},
      {5, U16(0xFFFE), 0},
      {6, U24(0xFFFFFF), -1},
      {6, U24(0xFFFFFE), 0},
      {7, U32(0x80000000), -1},
      {7, U32(0xFFFFFFFF), 0},
      {8, U32(0xFFFFFFFF), -1},
      {9, F32(-0.0f), -1},
      {9, F32(kNaNf), -1},
      {9, F32(0.0f), 0},
      {9, F32(std::numeric_limits<float>::infinity()), 0},
      {10, F64(-0.0), -1},
      {11, F64(kNaN), -1},
      {11, F64(-kInf), 0},
      // Lenient codes (type + 12) for keys that may be NULL.
      {12, "\xFF  ", 0},
      {15, U16(0x8000), 0},
      {21, F32(kNaNf), -1},
      {21, F32(-0.0f), 0},
      {22, F64(kInf), -1},
      {23, F64(kNaN), -1},
      {23, F64(-0.0), 0},
      {40, F64(kNaN), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(amDomainKey(c.value.data(), c.code, 3, 255), c.result) << "code " << c.code;
  }
}
