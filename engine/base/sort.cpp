// Quick sort and binary search of fixed-size items.
#include "engine/base/sort.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Item moves of a runtime size, and of the common fixed sizes so that the
// compiler turns the copies into plain loads and stores.
struct AnySize {
  size_t size;
  void Copy(char* dst, const char* src) const { std::memcpy(dst, src, size); }
  void Swap(char* a, char* b) const {
    for (size_t i = 0; i < size; ++i) {
      const char t = a[i];
      a[i] = b[i];
      b[i] = t;
    }
  }
};
template <size_t N>
struct FixedSize {
  static constexpr size_t size = N;
  void Copy(char* dst, const char* src) const { std::memcpy(dst, src, N); }
  void Swap(char* a, char* b) const {
    char t[N];
    std::memcpy(t, a, N);
    std::memcpy(a, b, N);
    std::memcpy(b, t, N);
  }
};

// Compares through the method: one indirect call per compare.
struct MethodCompare {
  const tCmpMethod* method;
  int operator()(const char* a, const char* b) const { return (*method)(a, b); }
};
// The byte compare of text and byte keys done in place: the same sign as
// CmpKeyBytes, so the sort takes exactly the same steps.
struct BytesCompare {
  size_t length;
  int operator()(const char* a, const char* b) const { return std::memcmp(a, b, length); }
};
// The same for 4 and 8 bytes: big-endian loads turn the unsigned byte order
// into one integer compare.
template <class U>
struct FixedBytesCompare {
  static U Load(const char* p) {
    U v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
      if constexpr (sizeof(U) == 8) {
        v = __builtin_bswap64(v);
      } else {
        v = __builtin_bswap32(v);
      }
    }
    return v;
  }
  int operator()(const char* a, const char* b) const {
    const U x = Load(a);
    const U y = Load(b);
    return (x > y) - (x < y);
  }
};

constexpr int kStackRanges = 32;
constexpr ptrdiff_t kInsertionItems = 24;

template <class Item, class Compare>
void Sort(const Item item, const Compare cmp, char* spare, char* lo, char* hi) {
  const ptrdiff_t size = static_cast<ptrdiff_t>(item.size);
  const ptrdiff_t threshold = kInsertionItems * size;
  struct Range {
    char* lo;
    char* hi;
  } stack[kStackRanges];
  int depth = 0;
  for (;;) {
    if (hi != lo && hi - lo <= threshold) {
      for (char* c = lo + size; c <= hi; c += size) {
        char* pos = c;
        while (pos > lo && cmp(pos - size, c) > 0) pos -= size;
        if (pos != c) {
          item.Copy(spare, c);
          std::memmove(pos + size, pos, static_cast<size_t>(c - pos));
          item.Copy(pos, spare);
        }
      }
      hi = lo;
    }
    if (hi == lo) {
      if (depth == 0) return;
      --depth;
      lo = stack[depth].lo;
      hi = stack[depth].hi;
      continue;
    }
    char* mid = lo + (hi - lo) / 2 / size * size;
    if (cmp(lo, hi) > 0) item.Swap(lo, hi);
    if (cmp(lo, mid) > 0) {
      item.Swap(lo, mid);
    } else if (cmp(mid, hi) > 0) {
      item.Swap(mid, hi);
    }
    item.Copy(spare, mid);
    char* i = lo + size;
    char* j = hi - size;
    do {
      while (i < hi && cmp(i, spare) < 0) i += size;
      while (j > lo && cmp(spare, j) < 0) j -= size;
      if (i <= j) {
        if (i != j) item.Swap(i, j);
        i += size;
        j -= size;
      }
    } while (i <= j);
    const ptrdiff_t left = j - lo;
    const ptrdiff_t right = hi - i;
    if (left <= 0 && right <= 0) {
      hi = lo;
    } else if (left < right) {
      if (left > 0) {
        stack[depth++] = {i, hi};
        hi = j;
      } else {
        lo = i;
      }
    } else {
      if (right > 0) {
        stack[depth++] = {lo, j};
        lo = i;
      } else {
        hi = j;
      }
    }
  }
}

// True when every item is above the one before it: the only order a sort
// can give, whatever steps it takes. Stops at the first item that is not.
template <class Compare>
bool Ascending(ptrdiff_t size, const Compare cmp, const char* lo, const char* hi) {
  for (const char* p = lo; p < hi; p += size) {
    if (cmp(p, p + size) >= 0) return false;
  }
  return true;
}

template <class Compare>
void SortItems(uint32_t itemSize, const Compare cmp, char* spare, char* lo, char* hi) {
  // Items often come in their order already (records loaded by key).
  if (Ascending(itemSize, cmp, lo, hi)) return;
  switch (itemSize) {
    case 4:
      return Sort(FixedSize<4>{}, cmp, spare, lo, hi);
    case 8:
      return Sort(FixedSize<8>{}, cmp, spare, lo, hi);
    default:
      return Sort(AnySize{itemSize}, cmp, spare, lo, hi);
  }
}

}  // namespace

void QuickSort(void* spare, uint32_t itemSize, void* lo, void* hi, const tCmpMethod& compare) {
  if (itemSize == 0 || hi <= lo) return;
  char* s = static_cast<char*>(spare);
  char* l = static_cast<char*>(lo);
  char* h = static_cast<char*>(hi);
  uint32_t length = 0;
  if (!IsKeyBytesMethod(compare, length)) {
    return SortItems(itemSize, MethodCompare{&compare}, s, l, h);
  }
  switch (length) {
    case 4:
      return SortItems(itemSize, FixedBytesCompare<uint32_t>{}, s, l, h);
    case 8:
      return SortItems(itemSize, FixedBytesCompare<uint64_t>{}, s, l, h);
    default:
      return SortItems(itemSize, BytesCompare{length}, s, l, h);
  }
}

void SortBuf(void* buf, uint32_t bytes, uint32_t itemSize, const tCmpMethod& compare) {
  if (itemSize == 0 || itemSize >= bytes) return;
  std::vector<char> spare(itemSize);
  char* first = static_cast<char*>(buf);
  char* last = first + (bytes / itemSize - 1) * static_cast<size_t>(itemSize);
  QuickSort(spare.data(), itemSize, first, last, compare);
}

void* amSortBuf(void* buf, uint32_t bytes, void*, uint32_t itemSize, const tCmpMethod* compare) {
  SortBuf(buf, bytes, itemSize, *compare);
  return buf;
}

int BufSearch(const void* key, uint32_t itemSize, const void* buf, uint32_t bytes,
              const tCmpMethod& compare, const void** lo, const void** hi) {
  const char* base = static_cast<const char*>(buf);
  const int64_t count = itemSize == 0 ? 0 : bytes / itemSize;
  auto at = [&](int64_t index) { return base + index * itemSize; };
  auto cmp = [&](int64_t index) { return compare(key, at(index)); };
  auto answer = [&](int result, const char* l, const char* h) {
    if (lo != nullptr) *lo = l;
    if (hi != nullptr) *hi = h;
    return result;
  };
  if (count == 0) return answer(kBufAboveAll, base + bytes, base + bytes);

  // Items below `l` are less than the key, items above `h` greater.
  int64_t l = 0;
  int64_t h = count - 1;
  int64_t found = -1;
  int c = cmp(l);
  if (c == 0) {
    found = l;
  } else if (c < 0) {
    return answer(kBufBelowAll, base, base);
  } else if ((c = cmp(h)) == 0) {
    found = h;
  } else if (c > 0) {
    return answer(kBufAboveAll, base + bytes, base + bytes);
  }
  while (found < 0) {
    const int64_t mid = l + (h - l + 1) / 2;
    c = cmp(mid);
    if (c == 0) {
      found = mid;
    } else if (c > 0) {
      if (mid == h) return answer(kBufBetween, at(h), at(h + 1));
      l = mid + 1;
    } else {
      if (mid == l) return answer(kBufBetween, at(l - 1), at(l));
      h = mid - 1;
    }
  }

  const char* first = nullptr;
  const char* past = nullptr;
  if (lo != nullptr) {
    // The first item not less than the key within [l, found].
    int64_t a = l;
    int64_t b = found;
    while (a < b) {
      const int64_t m = a + (b - a) / 2;
      if (cmp(m) > 0) {
        a = m + 1;
      } else {
        b = m;
      }
    }
    first = at(a);
  }
  if (hi != nullptr) {
    // The first item greater than the key within [found, h + 1).
    int64_t a = found + 1;
    int64_t b = h + 1;
    while (a < b) {
      const int64_t m = a + (b - a) / 2;
      if (cmp(m) < 0) {
        b = m;
      } else {
        a = m + 1;
      }
    }
    past = at(a);
  }
  return answer(kBufFound, first, past);
}
