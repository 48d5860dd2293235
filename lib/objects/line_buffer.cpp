// Line buffers and rectangles (line_buffer.h).
#include "lib/objects/line_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "lib/objects/stream.h"
#include "platform/rtl/coding.h"

namespace objlib {
namespace {

// Manages resizable item arrays held in single heap blocks, and does rectangle arithmetic on
// 16-bit coordinates. New lines come from NewPLine, zeroed, or filled from memory or a stream;
// SetLineLimit changes the count, and LinePutAt relies on it to extend a line. Resizing can
// replace or free the block, so the caller's pointer is passed by reference and item addresses
// taken earlier must not be kept. Clearing dropped items is what lets a line later grow inside its
// block without further zeroing.
constexpr uint32_t kMaxBlockSize = 65535;  // exclusive: the size field is 16-bit

char* At(const uint8_t* line, int offset) {
  return reinterpret_cast<char*>(const_cast<uint8_t*>(line)) + offset;
}

// The block size for `count` items, rounded up to 16; 0 when it would
// reach kMaxBlockSize.
uint32_t BlockSizeFor(uint32_t count, uint32_t itemSize) {
  // Ten 4-byte items need 47 bytes and get 48. The largest block that passes is 65520, the last
  // multiple of 16 below the limit.
  const uint64_t raw = uint64_t{count} * itemSize + kLineHeadSize;
  const uint64_t rounded = (raw + 15) & ~uint64_t{15};
  return rounded >= kMaxBlockSize ? 0 : static_cast<uint32_t>(rounded);
}

// Counts the slack from rounding: nine 4-byte items take 43 bytes in a 48-byte block, which has
// room for ten. The item size must not be 0; SetLineLimit checks that first.
uint32_t Capacity(const uint8_t* line) {
  return (LineBlockSize(line) - kLineHeadSize) / LineItemSize(line);
}

// A zeroed block with its head filled; nullptr when it cannot be allocated.
uint8_t* AllocLine(uint32_t blockSize, uint16_t count, uint16_t itemSize, uint8_t step) {
  auto* line = static_cast<uint8_t*>(std::calloc(1, blockSize));
  if (line == nullptr) return nullptr;
  EncodeFixed16(At(line, 0), count);
  EncodeFixed16(At(line, 2), itemSize);
  line[4] = step;
  EncodeFixed16(At(line, 5), static_cast<uint16_t>(blockSize));
  return line;
}

void SetCount(uint8_t* line, uint16_t count) { EncodeFixed16(At(line, 0), count); }

// Reallocates for exactly `count` items, keeping the first ones; false
// (line unchanged) when the block would be too large or memory is short.
bool Reallocate(PLine& line, uint16_t count) {
  const uint32_t blockSize = BlockSizeFor(count, LineItemSize(line));
  if (blockSize == 0) return false;
  uint8_t* fresh = AllocLine(blockSize, count, LineItemSize(line), LineStep(line));
  if (fresh == nullptr) return false;
  // Growing from 3 to 8 copies 3 items and leaves the rest zero; shrinking from 8 to 3 also copies
  // 3. The old block is freed only after the copy.
  const uint16_t kept = std::min(count, LineCount(line));
  std::memcpy(LineItem(fresh, 1), LineItem(line, 1), size_t{kept} * LineItemSize(line));
  std::free(line);
  line = fresh;
  return true;
}

}  // namespace

uint16_t LineCount(const uint8_t* line) { return DecodeFixed16(At(line, 0)); }
uint16_t LineItemSize(const uint8_t* line) { return DecodeFixed16(At(line, 2)); }
uint8_t LineStep(const uint8_t* line) { return line[4]; }
uint16_t LineBlockSize(const uint8_t* line) { return DecodeFixed16(At(line, 5)); }
// An index of count + 1 gives the address just past the items in use, which SetLineLimit and
// LineDelAt rely on.
uint8_t* LineItem(uint8_t* line, int index) {
  return line + kLineHeadSize + ptrdiff_t{index - 1} * LineItemSize(line);
}

PLine NewPLine(uint16_t count, uint16_t itemSize, uint8_t step) {
  const uint32_t blockSize = BlockSizeFor(count, itemSize);
  uint8_t* line = blockSize == 0 ? nullptr : AllocLine(blockSize, count, itemSize, step);
  if (line == nullptr) throw ELog(EError("Ошибка распределения \"линейки\""), 1);
  return line;
}

PLine MakePLine(uint16_t count, uint16_t itemSize, uint8_t step, uint16_t sourceCount,
                const void* source) {
  PLine line = NewPLine(count, itemSize, step);
  if (source != nullptr) {
    // When the source is shorter than the line, the remaining items keep their zeros.
    std::memcpy(LineItem(line, 1), source, size_t{std::min(count, sourceCount)} * itemSize);
  }
  return line;
}

void DisposePLine(PLine& line) {
  std::free(line);
  line = nullptr;
}

bool SetLineLimit(PLine& line, int count, bool shrink) {
  if (line == nullptr || LineStep(line) == 0 || LineItemSize(line) == 0 || count < 0) return false;
  // Keeps the count within 16 bits for the cast below. Rounding is not considered here: 65528
  // one-byte items pass, but Reallocate then refuses them because the block would round up to
  // 65536.
  if (count > static_cast<int>((kMaxBlockSize - kLineHeadSize) / LineItemSize(line))) return false;
  const int current = LineCount(line);
  if (count == current) return true;
  const auto n = static_cast<uint16_t>(count);
  if (count < current) {
    if (shrink) {
      if (count == 0) {
        DisposePLine(line);
        return true;
      }
      return Reallocate(line, n);
    }
    // Going from 5 items to 3 clears items 4 and 5, so they read as zeros if the count rises
    // again.
    std::memset(LineItem(line, count + 1), 0, size_t(current - count) * LineItemSize(line));
    SetCount(line, n);
    return true;
  }
  if (static_cast<uint32_t>(count) <= Capacity(line)) {
    SetCount(line, n);
    return true;
  }
  return Reallocate(line, n);
}

bool LineGetAt(PLine& line, int index, void* item) {
  if (line == nullptr || index < 1 || index > LineCount(line)) return false;
  std::memcpy(item, LineItem(line, index), LineItemSize(line));
  return true;
}

bool LinePutAt(PLine& line, int index, const void* item) {
  if (line == nullptr || index < 1) return false;
  // Skipped items read as zeros: writing item 8 of a 3-item line leaves 4 to 7 empty. The item
  // address is computed afterwards because the block may have moved.
  if (index > LineCount(line) && !SetLineLimit(line, index, false)) return false;
  std::memcpy(LineItem(line, index), item, LineItemSize(line));
  return true;
}

bool LineDelAt(PLine& line, int index) {
  if (line == nullptr || index < 1 || index > LineCount(line)) return false;
  const int count = LineCount(line);
  const size_t itemSize = LineItemSize(line);
  // The ranges overlap, hence memmove. Deleting item 2 of 4 moves 3 and 4 down and clears slot 4;
  // deleting the last item moves nothing. The block is not resized, so a growth step of 0 does not
  // matter.
  std::memmove(LineItem(line, index), LineItem(line, index + 1), (count - index) * itemSize);
  std::memset(LineItem(line, count), 0, itemSize);
  SetCount(line, static_cast<uint16_t>(count - 1));
  return true;
}

PLine ReadPLine(tStream& stream) {
  char head[6];
  stream.Read(head, sizeof head);
  const uint16_t count = DecodeFixed16(head);
  const uint16_t itemSize = DecodeFixed16(head + 2);
  // The sixth head byte is read but not used, as the block size is computed anew. This call also
  // rejects oversized counts before the product below is formed.
  PLine line = NewPLine(count, itemSize, static_cast<uint8_t>(head[4]));
  try {
    StreamReadLargeBlock(stream, LineItem(line, 1), int32_t{count} * itemSize);
  } catch (...) {
    DisposePLine(line);
    throw;
  }
  return line;
}

// A nil line does not come back as nil: ReadPLine turns the six zero bytes into an allocated line
// with count, item size and step 0.
void WritePLine(tStream& stream, PLine& line) {
  char head[6] = {};
  if (line != nullptr) std::memcpy(head, line, sizeof head);
  stream.Write(head, sizeof head);
  if (line != nullptr) {
    StreamWriteLargeBlock(stream, LineItem(line, 1), int32_t{LineCount(line)} * LineItemSize(line));
  }
}

void tRect::Assign(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
  a = {ax, ay};
  b = {bx, by};
}

void tRect::AssignWH(int16_t x, int16_t y, int16_t width, int16_t height) {
  Assign(x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height));
}

void tRect::Move(int16_t dx, int16_t dy) {
  Assign(static_cast<int16_t>(a.x + dx), static_cast<int16_t>(a.y + dy),
         static_cast<int16_t>(b.x + dx), static_cast<int16_t>(b.y + dy));
}

// Negative amounts shrink: x from 0 to 10 with dx = -6 gives 6 to 4, which is empty and so becomes
// all zeros.
void tRect::Grow(int16_t dx, int16_t dy) {
  Assign(static_cast<int16_t>(a.x - dx), static_cast<int16_t>(a.y - dy),
         static_cast<int16_t>(b.x + dx), static_cast<int16_t>(b.y + dy));
  CheckEmpty();
}

// Rectangles that only touch have no common part: x ranges 0 to 10 and 10 to 20 give 10 to 10,
// which counts as empty.
void tRect::Intersect(const tRect& r) {
  Assign(std::max(a.x, r.a.x), std::max(a.y, r.a.y), std::min(b.x, r.b.x), std::min(b.y, r.b.y));
  CheckEmpty();
}

void tRect::Union(const tRect& r) {
  Assign(std::min(a.x, r.a.x), std::min(a.y, r.a.y), std::max(b.x, r.b.x), std::max(b.y, r.b.y));
}

bool tRect::Contains(const tPoint& p) const {
  return a.x <= p.x && p.x < b.x && a.y <= p.y && p.y < b.y;
}

bool tRect::Equals(const tRect& r) const {
  return a.x == r.a.x && a.y == r.a.y && b.x == r.b.x && b.y == r.b.y;
}

// One axis without extent is enough, and inverted corners count as empty too.
bool tRect::Empty() const { return a.x >= b.x || a.y >= b.y; }

void tRect::CheckEmpty() {
  // One form for empty results lets Equals treat them as the same.
  if (Empty()) *this = tRect();
}

}  // namespace objlib
