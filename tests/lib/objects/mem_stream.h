// A byte stream over a std::string for the object library's tests: it keeps
// the bytes for byte-exact checks and counts Read and Write calls.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "lib/objects/stream.h"

namespace objlib_test {

class MemStream : public objlib::tStream {
 public:
  explicit MemStream(std::string bytes = std::string()) : data(std::move(bytes)) {
    size_ = static_cast<int32_t>(data.size());
  }

  void Read(void* buffer, uint16_t count) override {
    ++reads;
    if (position_ + count > size_) RaiseException(objlib::kStReadError, 0);
    std::memcpy(buffer, data.data() + position_, count);
    position_ += count;
  }
  void Write(const void* buffer, uint16_t count) override {
    ++writes;
    lastWrite = count;
    if (position_ + count > static_cast<int32_t>(data.size())) data.resize(position_ + count);
    std::memcpy(data.data() + position_, buffer, count);
    position_ += count;
    size_ = std::max(size_, position_);
  }
  void Truncate() override {
    data.resize(position_);
    size_ = position_;
  }

  std::string data;
  int reads = 0;
  int writes = 0;
  int lastWrite = 0;
};

// A MemStream that hands its bytes to `*out` when it is freed, for owners
// that free their stream; writes fail once `writesLeft` reaches 0.
class KeptStream : public MemStream {
 public:
  explicit KeptStream(std::string* out, std::string bytes = std::string(), int32_t pos = 0)
      : MemStream(std::move(bytes)), out_(out) {
    position_ = pos;
  }
  ~KeptStream() override { *out_ = data; }
  void Write(const void* buffer, uint16_t count) override {
    if (writesLeft == 0) RaiseException(objlib::kStWriteError, 0);
    if (writesLeft > 0) --writesLeft;
    MemStream::Write(buffer, count);
  }
  int writesLeft = -1;  // -1: no limit

 private:
  std::string* out_;
};

// Bytes from a list of byte values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace objlib_test
