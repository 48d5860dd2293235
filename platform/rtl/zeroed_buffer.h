// A zero-filled byte buffer whose size is known only at run time: on the
// stack up to N bytes, on the heap beyond. For the field and record buffers
// that every value write passes through.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

template <size_t N = 256>
class TZeroedBuffer {
 public:
  explicit TZeroedBuffer(size_t size) {
    if (size > N) {
      large_.resize(size);
      data_ = large_.data();
    } else {
      std::memset(small_, 0, size);
    }
  }
  TZeroedBuffer(const TZeroedBuffer&) = delete;
  TZeroedBuffer& operator=(const TZeroedBuffer&) = delete;

  char* data() { return data_; }

 private:
  char small_[N];
  std::vector<char> large_;
  char* data_ = small_;
};
