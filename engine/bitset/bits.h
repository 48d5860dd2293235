// Sets of record numbers as bit maps in spill files (engine/spill/vile.h),
// combined window by window and counted, and the writer that fills a map
// from record numbers.
//
// Map layout: byte k, bit j (value 2^j) stands for record number 8k + j.
// Bit 0 of byte 0 (record number 0, which never exists) is always clear.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/spill/vile.h"
#include "platform/rtl/object.h"

// The 32 single-bit masks 1, 2, 4 ... 2^31.
extern const uint32_t Bits[32];
// The number of set bits of each byte value.
extern const uint8_t BitsCount[256];

// Combines `len` bytes of `src` into `dest` (32 bits at a time, then the
// remaining bytes).
using tBitsProc = void (*)(void* dest, const void* src, int32_t len);
void amAndBits(void* dest, const void* src, int32_t len);
void amOrBits(void* dest, const void* src, int32_t len);
void amXorBits(void* dest, const void* src, int32_t len);
// dest := dest AND NOT src.
void amAndNotBits(void* dest, const void* src, int32_t len);
// AND, OR, XOR, AND-NOT.
extern const tBitsProc BitsProcAr[4];
void amNotBits(void* buf, int32_t len);
// The set bits of `len` bytes (the CPU's population count where it has one).
int32_t amCountBits(const void* buf, int32_t len);
// The bit position (8 x byte + bit, from `buf`) of the k-th (1-based) set
// bit of `len` bytes; -1 when they hold fewer than k set bits or k < 1.
int32_t amFindSetBit(const void* buf, int32_t len, int32_t k);

// Opens the three maps with windows of 65,536 bytes and, window by window of
// dest, combines A's bytes with B's (as many as both have) by `proc` into
// dest. Returns the set bits of the result, or a negative status. The three
// maps must be distinct.
int32_t amCrossTwoBits(VILE& a, VILE& b, VILE& dest, tBitsProc proc);
// A := A AND B window by window; A's bytes beyond B's end are cleared.
// Returns the set bits counted where B had bytes, or a negative status.
int32_t amTouchBits(VILE& a, VILE& b);

inline constexpr int16_t kBitsSet = 0;
inline constexpr int16_t kBitsClear = 1;

// Sets or clears the bits of record numbers in a map: at once for a map in
// memory, through a pending buffer applied window by window for a map in a
// file. Failures raise EKSCException with the status made positive.
class tBitsWriter : public TObject {
  KALO_CLASS(tBitsWriter, TObject)
 public:
  // `map` (open) must outlive the writer.
  explicit tBitsWriter(VILE& map) : map_(map) {}

  // Remembers maxNum and sizes the pending buffer: min(map bytes x 24,
  // 65,535) bytes for a map in a file (emptied), none in memory; a memory
  // map not yet initialised is cleared again.
  void Prepare(uint32_t maxNum);
  // Sets (kBitsSet) or clears (kBitsClear) the bit of `r`, counting changes.
  // A number beyond the map raises EKSCException(5); number 0 is ignored.
  void PutNum(const tRecFNum& r);
  // Applies the pending numbers of a file map.
  void Flush();
  // Flushes first when the operation changes.
  void SetBitOper(int16_t op);
  // The set bits: counted as they change for a memory map, over the whole
  // map (after a flush) for a file map.
  int32_t GetBitCount();
  void SetInitialised() { initialised_ = true; }

 private:
  bool InFile() const { return (map_.Flags & kVileStorageMask) == kVileInFile; }
  // Sets or clears bit `n` in `bytes`, which hold the map from byte
  // `firstByte` on; counts a change.
  void Apply(uint8_t* bytes, int32_t firstByte, int32_t n);

  int32_t bufSize_ = 0;  // bytes of pending numbers (3 each)
  std::vector<int32_t> pending_;
  VILE& map_;
  int32_t count_ = 0;
  int16_t oper_ = kBitsSet;
  bool initialised_ = false;
  uint32_t maxNum_ = 0;
};

// Creates `v` as maxNum div 8 + 1 one-byte items (7 sets open at once),
// clears it and makes a prepared, initialised writer over it. Raises
// EKSCException with the status made positive.
Owned<tBitsWriter> CreateBitsWriter(uint32_t maxNum, VILE& v);
