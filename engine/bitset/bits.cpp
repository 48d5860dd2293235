// Bit map routines and the bit map writer.
#include "engine/bitset/bits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/base/exceptions.h"

namespace {

// Combines, counts and searches bit maps held in memory, and runs the same operations over maps
// kept in spill files. The whole-map functions fetch a window, hand it to the in-memory routines
// and write it back, so a map may be larger than memory. Counting and searching share one loop
// body compiled for two CPU targets, and the choice is made on first use. The writer changes a
// memory map at once, but queues numbers for a file map, so its queue must be flushed before the
// map is read by other means.
constexpr int32_t kMapWindow = 65536;
// In bytes, at 3 per number: a full queue is 21,845 numbers.
constexpr int32_t kMostPending = 65535;

// Eleven bytes go as two 4-byte words and three single bytes. The memcpy calls allow buffers at
// any alignment, and since the operations work bit by bit, the machine's byte order does not
// affect the result. A length of zero or less changes nothing.
template <class Op>
void Combine(void* dest, const void* src, int32_t len, Op op) {
  auto* d = static_cast<uint8_t*>(dest);
  const auto* s = static_cast<const uint8_t*>(src);
  int32_t i = 0;
  for (; i + 4 <= len; i += 4) {
    uint32_t a, b;
    std::memcpy(&a, d + i, 4);
    std::memcpy(&b, s + i, 4);
    a = op(a, b);
    std::memcpy(d + i, &a, 4);
  }
  // The operands widen to 32 bits and the cast drops the excess: for AND-NOT, 0xF0 and 0x30 give
  // 0xF0 & 0xFFFFFFCF = 0xC0.
  for (; i < len; ++i) d[i] = static_cast<uint8_t>(op(d[i], s[i]));
}

constexpr auto MakeCounts() {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v)
    t[v] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(v)));
  return t;
}

// Zero and positive values pass, so a returned window length can be checked directly.
void Check(int32_t status) {
  if (status < 0) throw EKSCException(status);
}

}  // namespace

const uint32_t Bits[32] = {1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,
                           1u << 7,  1u << 8,  1u << 9,  1u << 10, 1u << 11, 1u << 12, 1u << 13,
                           1u << 14, 1u << 15, 1u << 16, 1u << 17, 1u << 18, 1u << 19, 1u << 20,
                           1u << 21, 1u << 22, 1u << 23, 1u << 24, 1u << 25, 1u << 26, 1u << 27,
                           1u << 28, 1u << 29, 1u << 30, 1u << 31};

namespace {
constexpr std::array<uint8_t, 256> kCounts = MakeCounts();
}
// The macros expand to the 256 entries of kCounts in order. All are constant expressions, so the
// table is ready before any dynamic initialiser runs.
const uint8_t BitsCount[256] = {
#define C4(n) kCounts[n], kCounts[n + 1], kCounts[n + 2], kCounts[n + 3]
#define C16(n) C4(n), C4(n + 4), C4(n + 8), C4(n + 12)
#define C64(n) C16(n), C16(n + 16), C16(n + 32), C16(n + 48)
    C64(0), C64(64), C64(128), C64(192)
#undef C64
#undef C16
#undef C4
};

void amAndBits(void* dest, const void* src, int32_t len) {
  Combine(dest, src, len, [](uint32_t a, uint32_t b) { return a & b; });
}
void amOrBits(void* dest, const void* src, int32_t len) {
  Combine(dest, src, len, [](uint32_t a, uint32_t b) { return a | b; });
}
void amXorBits(void* dest, const void* src, int32_t len) {
  Combine(dest, src, len, [](uint32_t a, uint32_t b) { return a ^ b; });
}
void amAndNotBits(void* dest, const void* src, int32_t len) {
  Combine(dest, src, len, [](uint32_t a, uint32_t b) { return a & ~b; });
}
const tBitsProc BitsProcAr[4] = {amAndBits, amOrBits, amXorBits, amAndNotBits};

void amNotBits(void* buf, int32_t len) {
  auto* b = static_cast<uint8_t*>(buf);
  for (int32_t i = 0; i < len; ++i) b[i] = static_cast<uint8_t>(~b[i]);
}

namespace {

// The counting loops, compiled twice: once for any x86-64 and once with the
// CPU's population-count instruction, which the compiler emits only where
// the function's target allows it.
// Eight bytes of a bit set as one word, byte 0 lowest: one load (the byte
// by byte decoding of stored numbers costs a loop per word here).
[[gnu::always_inline]] inline uint64_t Word(const uint8_t* b) {
  uint64_t w = 0;
  std::memcpy(&w, b, sizeof w);
  // FindLoop needs byte 0 lowest, because it turns the trailing zero count straight into a bit
  // position.
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

[[gnu::always_inline]] inline int32_t CountLoop(const uint8_t* b, int32_t len) {
  int32_t n = 0;
  int32_t i = 0;
  for (; i + 8 <= len; i += 8) n += __builtin_popcountll(Word(b + i));
  for (; i < len; ++i) n += __builtin_popcount(b[i]);
  return n;
}

// Skips whole words, then bytes, lowering k by the set bits passed, until the block holding the
// k-th one is reached. For bytes 00 05 and k = 2, the first byte leaves k at 2, the second has two
// set bits, and the answer is 8 + 2 = 10.
[[gnu::always_inline]] inline int32_t FindLoop(const uint8_t* b, int32_t len, int32_t k) {
  int32_t i = 0;
  // Needs at least k set bits in w: each step drops the lowest one, and counting trailing zeros of
  // 0 is undefined.
  auto select = [&k](uint64_t w, int32_t base) {
    for (; k > 1; --k) w &= w - 1;
    return base + __builtin_ctzll(w);
  };
  for (; i + 8 <= len; i += 8) {
    const uint64_t w = Word(b + i);
    const int set = __builtin_popcountll(w);
    if (set >= k) return select(w, i * 8);
    k -= set;
  }
  for (; i < len; ++i) {
    const int set = __builtin_popcount(b[i]);
    if (set >= k) return select(b[i], i * 8);
    k -= set;
  }
  return -1;
}

using tCountFn = int32_t (*)(const uint8_t*, int32_t);
using tFindFn = int32_t (*)(const uint8_t*, int32_t, int32_t);

int32_t CountPlain(const uint8_t* b, int32_t len) { return CountLoop(b, len); }
int32_t FindPlain(const uint8_t* b, int32_t len, int32_t k) { return FindLoop(b, len, k); }

#if defined(__x86_64__)
// May run only after HasPopCount has answered true; elsewhere the instruction may not exist. The
// loop is force-inlined so that it is compiled for this function's target.
[[gnu::target("popcnt")]] int32_t CountFast(const uint8_t* b, int32_t len) {
  return CountLoop(b, len);
}
[[gnu::target("popcnt")]] int32_t FindFast(const uint8_t* b, int32_t len, int32_t k) {
  return FindLoop(b, len, k);
}
bool HasPopCount() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
  }();
  return has;
}
#else
// HasPopCount is false here, so these are not chosen; they let the selections below compile on
// every platform.
int32_t CountFast(const uint8_t* b, int32_t len) { return CountLoop(b, len); }
int32_t FindFast(const uint8_t* b, int32_t len, int32_t k) { return FindLoop(b, len, k); }
bool HasPopCount() { return false; }
#endif

}  // namespace

int32_t amCountBits(const void* buf, int32_t len) {
  static const tCountFn count = HasPopCount() ? CountFast : CountPlain;
  return count(static_cast<const uint8_t*>(buf), len);
}

int32_t amFindSetBit(const void* buf, int32_t len, int32_t k) {
  // With k = 0 the first word would pass the test even when it is empty, and select would get a
  // zero.
  if (k < 1) return -1;
  static const tFindFn find = HasPopCount() ? FindFast : FindPlain;
  return find(static_cast<const uint8_t*>(buf), len, k);
}

// A is read straight into dest's window and combined there, while B stays in its own window, so no
// extra buffer is needed. The loop advances through dest.Pos, which the write moves on.
int32_t amCrossTwoBits(VILE& a, VILE& b, VILE& dest, tBitsProc proc) {
  for (VILE* v : {&a, &b, &dest}) {
    const int32_t status = amOpenVile(*v, kMapWindow, 3);
    if (status < 0) return status;
    amSeekVile(*v, 0, 0, nullptr);
  }
  // A's bytes are read into dest's window, so a dest without one cannot be used.
  if (dest.Win == nullptr && dest.Size > 0) return kKsNoWorkMemory;
  int32_t total = 0;
  while (dest.Pos < dest.Size) {
    int32_t room = 0;
    char* window = static_cast<char*>(amSeekVile(dest, dest.Pos, 0, &room));
    // B first, so that no more of A than B has lands in dest's window.
    void* bw = nullptr;
    const int32_t nb = amReadVile(b, nullptr, room, &bw);
    if (nb <= 0) {
      if (nb < 0) return nb;
      break;
    }
    const int32_t na = amReadVile(a, window, nb, nullptr);
    if (na < 0) return na;
    const int32_t n = std::min(na, nb);
    if (n <= 0) break;
    proc(window, bw, n);
    total += amCountBits(window, n);
    const int32_t status = amWriteVile(dest, window, n, nullptr, nullptr);
    if (status < 0) return status;
    // A source ran out before the window was full. With room 65,536 and 1,000 bytes left in A,
    // those 1,000 are combined, counted and written, and the loop ends.
    if (n < room) break;
  }
  return total;
}

// A is walked by explicit position because each window is changed and written back in place; B is
// just read on from its start.
int32_t amTouchBits(VILE& a, VILE& b) {
  for (VILE* v : {&a, &b}) {
    const int32_t status = amOpenVile(*v, kMapWindow, 2);
    if (status < 0) return status;
    amSeekVile(*v, 0, 0, nullptr);
  }
  int32_t total = 0;
  for (int32_t pos = 0; pos < a.Size;) {
    void* aw = nullptr;
    const int32_t n = amReadPosVile(a, pos, &aw);
    if (n < 0) return n;
    if (n == 0) break;
    void* bw = nullptr;
    const int32_t nb = amReadVile(b, nullptr, n, &bw);
    if (nb < 0) return nb;
    if (nb > 0) {
      amAndBits(aw, bw, nb);
      total += amCountBits(aw, nb);
    }
    // Once B is exhausted nb is 0 and the whole window is cleared. With n = 65,536 and nb = 1,000,
    // the last 64,536 bytes are.
    std::memset(static_cast<char*>(aw) + nb, 0, static_cast<size_t>(n - nb));
    const int32_t status = amWritePosVile(a, pos, aw, nullptr, n);
    if (status < 0) return status;
    pos += n;
  }
  return total;
}

// Numbers still pending are dropped, not applied, so flush first if they matter. Once
// SetInitialised has been called, a memory map keeps its bits and its count.
void tBitsWriter::Prepare(uint32_t maxNum) {
  maxNum_ = maxNum;
  pending_.clear();
  if (InFile()) {
    // A map of 100 bytes gets 2,400 bytes, room for 800 numbers, one per bit; from 2,731 bytes on
    // the cap applies. The product is taken in 64 bits so that a large map cannot overflow it.
    bufSize_ =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(map_.Size) * 24, kMostPending));
    pending_.reserve(static_cast<size_t>(bufSize_ / 3));
  } else {
    bufSize_ = 0;
    if (!initialised_) {
      Check(amZeroVile(map_));
      count_ = 0;
    }
  }
}

// A bit already in the wanted state is left alone and not counted, so repeated numbers do no harm.
// With firstByte 65,536, number 524,309 lies in map byte 65,538, hence bytes[2], mask 32.
void tBitsWriter::Apply(uint8_t* bytes, int32_t firstByte, int32_t n) {
  uint8_t& b = bytes[(n >> 3) - firstByte];
  const auto mask = static_cast<uint8_t>(Bits[n & 7]);
  if (oper_ == kBitsSet && (b & mask) == 0) {
    b |= mask;
    ++count_;
  } else if (oper_ == kBitsClear && (b & mask) != 0) {
    b &= static_cast<uint8_t>(~mask);
    --count_;
  }
}

void tBitsWriter::PutNum(const tRecFNum& r) {
  const int32_t n = RecNumToPos(r);
  if (n == 0) return;
  // A number beyond the map would write past its end.
  if ((n >> 3) >= map_.Size) throw EKSCException(kKsBadOperand);
  if (!InFile()) {
    Apply(reinterpret_cast<uint8_t*>(map_.Data), 0, n);
    return;
  }
  pending_.push_back(n);
  // Flushes as soon as one more number would not fit: at 21,845 numbers, 65,535 + 3 exceeds
  // 65,535.
  if (static_cast<int32_t>(pending_.size()) * 3 + 3 > bufSize_) Flush();
}

// Sorting lets one forward pass over the windows serve the whole queue. If a window fails, the
// queue is kept; applying its numbers again is harmless, since setting or clearing a bit twice
// gives the same map.
void tBitsWriter::Flush() {
  if (!InFile() || pending_.empty()) return;
  // All pending numbers share one operation, so their order does not matter.
  std::sort(pending_.begin(), pending_.end());
  size_t next = 0;
  for (int32_t pos = 0; pos < map_.Size && next < pending_.size();) {
    void* w = nullptr;
    const int32_t n = amReadPosVile(map_, pos, &w);
    Check(n);
    // An empty window inside the map would leave pos where it is and the loop would not end.
    if (n == 0) throw EKSCException(kKsIOError);
    bool changed = false;
    // No lower bound is needed: numbers before pos were used up by earlier windows.
    for (; next < pending_.size() && (pending_[next] >> 3) < pos + n; ++next) {
      Apply(static_cast<uint8_t*>(w), pos, pending_[next]);
      changed = true;
    }
    if (changed) Check(amWritePosVile(map_, pos, w, nullptr, n));
    pos += n;
  }
  pending_.clear();
}

void tBitsWriter::SetBitOper(int16_t op) {
  // Must come before the assignment, because Apply reads oper_ and the queued numbers belong to
  // the old operation.
  if (op != oper_) Flush();
  oper_ = op;
}

int32_t tBitsWriter::GetBitCount() {
  if (!InFile()) return count_;
  Flush();
  int32_t total = 0;
  for (int32_t pos = 0; pos < map_.Size;) {
    void* w = nullptr;
    const int32_t n = amReadPosVile(map_, pos, &w);
    Check(n);
    if (n == 0) break;
    total += amCountBits(w, n);
    pos += n;
  }
  return total;
}

Owned<tBitsWriter> CreateBitsWriter(uint32_t maxNum, VILE& v) {
  // The extra byte makes room for maxNum itself: 16 needs byte 2, and 16 / 8 + 1 = 3.
  Check(amCreateVile(v, static_cast<int32_t>(maxNum / 8 + 1), 1, 7, 0));
  const int32_t status = amZeroVile(v);
  if (status < 0) {
    amDeleteVile(v);
    Check(status);
  }
  auto writer = MakeOwned<tBitsWriter>(v);
  writer->Prepare(maxNum);
  // Set after Prepare, so a later Prepare does not wipe the map.
  writer->SetInitialised();
  return writer;
}
