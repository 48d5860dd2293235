// Two small value types of the object library: the line buffer, a single
// heap block of fixed-size items addressed from 1 (the memory stream of
// paged_stream.h keeps its page table in one), and `tRect`/`tPoint`,
// rectangles and points of 16-bit coordinates.
//
// Line buffer block (the caller holds a PLine to it; nullptr is an absent
// line). All integers little-endian, unsigned:
//   offset 0, 2  count: items in use
//   offset 2, 2  item size in bytes
//   offset 4, 1  growth step (0 = the line cannot be resized)
//   offset 5, 2  size of the whole block in bytes
//   offset 7     the items; item i (1-based) at 7 + (i - 1) x item size
// The block size is count x item size + 7 rounded up to a multiple of 16 and
// stays below 65535. Item space beyond the count always reads as zeros.
//
// Stored form (WritePLine / ReadPLine): the first 6 bytes of the head
// (count, item size, step, low byte of the block size), then count x item
// size item bytes. A nil line is stored as 6 zero bytes.
#pragma once

#include <cstdint>

namespace objlib {

class tStream;

using PLine = uint8_t*;

inline constexpr int kLineHeadSize = 7;

// Head fields of a line; the line must not be nil.
uint16_t LineCount(const uint8_t* line);
uint16_t LineItemSize(const uint8_t* line);
uint8_t LineStep(const uint8_t* line);
uint16_t LineBlockSize(const uint8_t* line);
// The address of item `index` (1-based); no range check.
uint8_t* LineItem(uint8_t* line, int index);

// A new zero-filled line of `count` items. A block size of 0 or at least
// 65535 raises EError "Ошибка распределения \"линейки\"" (logged). The caller
// frees it with DisposePLine.
PLine NewPLine(uint16_t count, uint16_t itemSize, uint8_t step);
// NewPLine, then the first min(sourceCount, count) items copied from
// `source` (which must hold that many items; nil copies nothing).
PLine MakePLine(uint16_t count, uint16_t itemSize, uint8_t step, uint16_t sourceCount,
                const void* source);
// Frees the block and sets the variable to nil; nil is allowed.
void DisposePLine(PLine& line);

// Sets the count to `count`. False when the line is nil, cannot be resized
// (step or item size 0), `count` does not fit in a block below 65535 bytes,
// or the allocation fails; the line is then unchanged. Shrinking without
// `shrink` keeps the block and zeroes the dropped items; with `shrink` the
// block is reallocated for exactly `count` items (0 frees it: nil). Growing
// beyond the capacity reallocates for exactly `count` items.
bool SetLineLimit(PLine& line, int count, bool shrink);
// Copies item `index` out; false when the line is nil or index is outside
// 1 .. count.
bool LineGetAt(PLine& line, int index, void* item);
// Copies the item in, first extending the line to `index` items when index
// is beyond the count; false when the line is nil, index is below 1 or the
// extension fails.
bool LinePutAt(PLine& line, int index, const void* item);
// Removes item `index`, moving the following ones down and zeroing the freed
// slot; false when the line is nil or index is outside 1 .. count.
bool LineDelAt(PLine& line, int index);

// Reads a stored line (a new one, owned by the caller). Raises the stream's
// errors and NewPLine's; nothing is left allocated on failure.
PLine ReadPLine(tStream& stream);
void WritePLine(tStream& stream, PLine& line);

struct tPoint {
  int16_t x = 0;
  int16_t y = 0;
};

// Corner a is inclusive, corner b exclusive. Arithmetic wraps at 16 bits.
struct tRect {
  tPoint a;
  tPoint b;

  void Assign(int16_t ax, int16_t ay, int16_t bx, int16_t by);
  // b = a + (width, height).
  void AssignWH(int16_t x, int16_t y, int16_t width, int16_t height);
  void Copy(const tRect& r) { *this = r; }
  void Move(int16_t dx, int16_t dy);
  // a moves by -d, b by +d; an empty result becomes all zeros.
  void Grow(int16_t dx, int16_t dy);
  // The common part; all zeros when there is none.
  void Intersect(const tRect& r);
  // The enclosing rectangle.
  void Union(const tRect& r);
  bool Contains(const tPoint& p) const;
  bool Equals(const tRect& r) const;
  bool Empty() const;
  // An empty rectangle becomes all zeros.
  void CheckEmpty();
};

}  // namespace objlib
