// `tPrnData`, the data of a report field: a text read part by part from a
// position. A text that reaches kPrnDataMemoryLimit characters moves into a
// temporary file (under a page cache of 16 pages of 2048 bytes) and later
// writes go there, so a long text field or sub-report output does not stay
// in memory. Parts are cut the same way from either place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/classes/stream.h"
#include "platform/rtl/object.h"

inline constexpr size_t kPrnDataMemoryLimit = 65537;

class tPrnData {
 public:
  tPrnData() = default;
  tPrnData(const tPrnData&) = delete;
  tPrnData& operator=(const tPrnData&) = delete;

  // No data, position 0; a temporary file goes.
  void Clear();
  // Appends Text (to the file once there is one).
  void Write(std::string_view Text);
  // Clear, then Write.
  void Assign(std::string_view Text);

  // The data lies in the temporary file.
  bool InStream() const { return stream_ != nullptr; }
  int64_t Size() const { return size_; }
  // The position is before the end.
  bool HasData() const { return pos_ < size_; }
  // Nothing but spaces (or nothing) follows the position.
  bool Empty() const { return pos_ >= contentEnd_; }

  // One display part from the position: at most Width characters; a CR LF
  // that starts within them or right after them ends the part and is passed
  // over. The position moves past what was taken.
  std::string TakePart(size_t Width);
  // Everything from the position; the position moves to the end.
  std::string TakeRest();
  // The position moves to the end.
  void Skip() { pos_ = size_; }

 private:
  std::string Read(int64_t From, size_t Count);

  std::string text_;
  Owned<TStream> stream_;
  int64_t size_ = 0;
  int64_t pos_ = 0;
  // Just past the last character that is no space.
  int64_t contentEnd_ = 0;
};
