// Sorting and binary search of fixed-size items.
#include "engine/base/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/base/field_keys.h"
#include "platform/rtl/coding.h"

namespace {

// Items of `size` bytes whose first 4 bytes hold a little-endian key; the
// rest tags the item so that a lost or duplicated item shows.
std::string MakeItems(const std::vector<uint32_t>& keys, uint32_t size) {
  std::string buf;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string item;
    PutFixed32(&item, keys[i]);
    while (item.size() < size) item.push_back(static_cast<char>('a' + (i + item.size()) % 26));
    buf += item.substr(0, size);
  }
  return buf;
}

int CmpKey(void*, const void* a, const void* b) {
  const uint32_t x = DecodeFixed32(static_cast<const char*>(a));
  const uint32_t y = DecodeFixed32(static_cast<const char*>(b));
  return (x > y) - (x < y);
}

tCmpMethod KeyMethod() {
  tCmpMethod m;
  SetCmpMethod(m, CmpKey, nullptr);
  return m;
}

std::vector<std::string> Split(const std::string& buf, uint32_t size) {
  std::vector<std::string> items;
  for (size_t i = 0; i + size <= buf.size(); i += size) items.push_back(buf.substr(i, size));
  return items;
}

// Sorts with SortBuf and checks the result against std::stable_sort: the keys
// must come out ordered and the multiset of items must be unchanged.
void ExpectSortsLikeStd(const std::vector<uint32_t>& keys, uint32_t size) {
  std::string buf = MakeItems(keys, size);
  const std::vector<std::string> before = Split(buf, size);
  SortBuf(buf.data(), static_cast<uint32_t>(buf.size()), size, KeyMethod());
  std::vector<std::string> after = Split(buf, size);
  std::vector<std::string> expected = before;
  auto byKey = [](const std::string& a, const std::string& b) {
    return DecodeFixed32(a.data()) < DecodeFixed32(b.data());
  };
  std::stable_sort(expected.begin(), expected.end(), byKey);
  ASSERT_TRUE(std::is_sorted(after.begin(), after.end(), byKey)) << keys.size() << " items";
  std::sort(after.begin(), after.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(after, expected) << keys.size() << " items of " << size << " bytes";
}

// The byte key compare under another routine, which the sort cannot
// recognise and so calls through the method.
int KeyBytesElsewhere(void* data, const void* a, const void* b) { return CmpKeyBytes(data, a, b); }

}  // namespace

TEST(Sort, MatchesStdSortForManyShapes) {
  std::mt19937 rng(7);
  for (uint32_t size : {4u, 5u, 8u, 13u}) {
    for (size_t n : {0, 1, 2, 3, 24, 25, 26, 27, 100, 1000, 4099}) {
      std::vector<uint32_t> random(n), few(n), sorted(n), reversed(n), equal(n, 42);
      for (size_t i = 0; i < n; ++i) {
        random[i] = rng();
        few[i] = rng() % 4;  // many duplicates
        sorted[i] = static_cast<uint32_t>(i);
        reversed[i] = static_cast<uint32_t>(n - i);
      }
      for (const auto* keys : {&random, &few, &sorted, &reversed, &equal}) {
        ExpectSortsLikeStd(*keys, size);
      }
    }
  }
}

TEST(Sort, LargeOrderedAndReversedInputsStayWithinTheStack) {
  for (bool reversed : {false, true}) {
    std::vector<uint32_t> keys(100000);
    for (size_t i = 0; i < keys.size(); ++i) {
      keys[i] = static_cast<uint32_t>(reversed ? keys.size() - i : i);
    }
    ExpectSortsLikeStd(keys, 8);
  }
  // An organ-pipe shape defeats a median-of-three pivot more than sorted input.
  std::vector<uint32_t> pipe(100000);
  for (size_t i = 0; i < pipe.size(); ++i) {
    pipe[i] = static_cast<uint32_t>(std::min(i, pipe.size() - i));
  }
  ExpectSortsLikeStd(pipe, 4);
}

TEST(Sort, LeavesBufferAloneUnlessMoreThanOneItem) {
  std::string one = MakeItems({9}, 8);
  const std::string copy = one;
  SortBuf(one.data(), 8, 8, KeyMethod());
  EXPECT_EQ(one, copy);
  // A trailing partial item is left alone.
  std::string buf = MakeItems({3, 1, 2}, 4) + "xy";
  const tCmpMethod method = KeyMethod();
  EXPECT_EQ(amSortBuf(buf.data(), static_cast<uint32_t>(buf.size()), nullptr, 4, &method),
            buf.data());
  EXPECT_EQ(buf, MakeItems({1, 2, 3}, 4) + "xy");
}

TEST(Sort, FieldCompareWithNullsAndNaNsSortsSafely) {
  // Doubles with NaNs and NULLs among them: a compare that is no strict weak
  // ordering would let the partition scans run past the range.
  std::mt19937 rng(3);
  std::vector<double> values;
  for (int i = 0; i < 3000; ++i) {
    const uint32_t r = rng() % 10;
    values.push_back(r == 0 ? std::nan("") : r == 1 ? -0.0 : static_cast<double>(rng() % 100) - 50);
  }
  std::string buf;
  for (double v : values) PutDouble(&buf, v);
  PutFixed64(&buf, ~uint64_t{0});  // the NULL value
  tCmpMethod m;
  amBuildKeyRank(10, 8, m);
  SortBuf(buf.data(), static_cast<uint32_t>(buf.size()), 8, m);
  for (size_t i = 8; i < buf.size(); i += 8) {
    ASSERT_LE(m(buf.data() + i - 8, buf.data() + i), 0) << "at item " << i / 8;
  }
  EXPECT_TRUE(std::isnan(DecodeDouble(buf.data() + buf.size() - 8)));
}

// The byte key compare of text and byte fields is done in place; the sort
// must take exactly the steps it takes through the method, so equal keys with
// different tails end in the same places (the sort is not stable).
TEST(Sort, ByteKeyCompareInPlaceGivesTheMethodsResult) {
  tCmpMethod key;
  uint32_t length = 0;
  amBuildKeyRank(1, 5, key);
  ASSERT_TRUE(IsKeyBytesMethod(key, length));
  EXPECT_EQ(length, 5u);
  amBuildKeyRank(12, 7, key);
  ASSERT_TRUE(IsKeyBytesMethod(key, length));
  EXPECT_EQ(length, 7u);
  amBuildIndexRank(1, 5, key);
  EXPECT_FALSE(IsKeyBytesMethod(key, length));
  amBuildKeyRank(8, 4, key);
  EXPECT_FALSE(IsKeyBytesMethod(key, length));

  std::mt19937 rng(5);
  struct Case {
    uint32_t itemSize;
    uint32_t keyLength;
  } cases[] = {{4, 4}, {4, 3}, {8, 8}, {8, 4}, {11, 8}, {11, 3}, {9, 9}};
  for (const Case& c : cases) {
    std::string buf;
    for (int i = 0; i < 3000; ++i) {
      for (uint32_t b = 0; b < c.itemSize; ++b) {
        // Key bytes from a small alphabet (runs of equal keys, high bytes
        // included); the tail tells the items apart.
        buf.push_back(
            static_cast<char>(b < c.keyLength ? "\x00\x01\x7F\x80\xFF"[rng() % 5] : rng() % 256));
      }
    }
    std::string expected = buf;
    amBuildKeyRank(1, c.keyLength, key);
    SortBuf(buf.data(), static_cast<uint32_t>(buf.size()), c.itemSize, key);
    tCmpMethod viaMethod;
    SetCmpMethod(viaMethod, KeyBytesElsewhere, CmpLengthData(c.keyLength));
    SortBuf(expected.data(), static_cast<uint32_t>(expected.size()), c.itemSize, viaMethod);
    EXPECT_EQ(buf, expected) << c.itemSize << "-byte items, " << c.keyLength << "-byte keys";
  }
}

TEST(BufSearch, AgreesWithLowerAndUpperBound) {
  const std::vector<uint32_t> keys = {10, 20, 20, 20, 30, 40, 40, 50};
  const std::string buf = MakeItems(keys, 6);
  const char* base = buf.data();
  const auto size = static_cast<uint32_t>(buf.size());
  struct Case {
    uint32_t key;
    int result;
    int lo;  // item indexes
    int hi;
  } cases[] = {
      {5, kBufBelowAll, 0, 0}, {10, kBufFound, 0, 1},    {15, kBufBetween, 0, 1},
      {20, kBufFound, 1, 4},   {25, kBufBetween, 3, 4},  {30, kBufFound, 4, 5},
      {35, kBufBetween, 4, 5}, {40, kBufFound, 5, 7},    {45, kBufBetween, 6, 7},
      {50, kBufFound, 7, 8},   {60, kBufAboveAll, 8, 8},
  };
  for (const Case& c : cases) {
    std::string key;
    PutFixed32(&key, c.key);
    const void* lo = nullptr;
    const void* hi = nullptr;
    EXPECT_EQ(BufSearch(key.data(), 6, base, size, KeyMethod(), &lo, &hi), c.result)
        << "key " << c.key;
    EXPECT_EQ(static_cast<const char*>(lo) - base, c.lo * 6) << "key " << c.key;
    EXPECT_EQ(static_cast<const char*>(hi) - base, c.hi * 6) << "key " << c.key;
    // Without outputs the result is the same.
    EXPECT_EQ(BufSearch(key.data(), 6, base, size, KeyMethod(), nullptr, nullptr), c.result);
  }
}

TEST(BufSearch, RunsOfEqualItemsAgainstStdAtEverySize) {
  std::mt19937 rng(11);
  for (size_t n = 1; n <= 40; ++n) {
    std::vector<uint32_t> keys(n);
    for (auto& k : keys) k = 2 * (rng() % 8);  // even keys, runs of equal ones
    std::sort(keys.begin(), keys.end());
    const std::string buf = MakeItems(keys, 4);
    for (uint32_t key = 0; key <= 17; ++key) {
      std::string k;
      PutFixed32(&k, key);
      const void* lo = nullptr;
      const void* hi = nullptr;
      const int r = BufSearch(k.data(), 4, buf.data(), static_cast<uint32_t>(buf.size()),
                              KeyMethod(), &lo, &hi);
      const auto first = std::lower_bound(keys.begin(), keys.end(), key) - keys.begin();
      const auto past = std::upper_bound(keys.begin(), keys.end(), key) - keys.begin();
      const auto loIndex = (static_cast<const char*>(lo) - buf.data()) / 4;
      const auto hiIndex = (static_cast<const char*>(hi) - buf.data()) / 4;
      if (first != past) {
        ASSERT_EQ(r, kBufFound);
        ASSERT_EQ(loIndex, first);
        ASSERT_EQ(hiIndex, past);
      } else if (first == 0) {
        ASSERT_EQ(r, kBufBelowAll);
        ASSERT_EQ(loIndex, 0);
      } else if (first == static_cast<long>(n)) {
        ASSERT_EQ(r, kBufAboveAll);
        ASSERT_EQ(loIndex, static_cast<long>(n));
      } else {
        ASSERT_EQ(r, kBufBetween) << "n " << n << " key " << key;
        ASSERT_EQ(loIndex, first - 1);
        ASSERT_EQ(hiIndex, first);
      }
    }
  }
}

TEST(BufSearch, EmptyBufferIsAboveAll) {
  const char buf[4] = {};
  const void* lo = nullptr;
  const void* hi = nullptr;
  EXPECT_EQ(BufSearch(buf, 4, buf, 0, KeyMethod(), &lo, &hi), kBufAboveAll);
  EXPECT_EQ(lo, buf);
  EXPECT_EQ(hi, buf);
  EXPECT_EQ(BufSearch(buf, 0, buf, 4, KeyMethod(), &lo, &hi), kBufAboveAll);
}
