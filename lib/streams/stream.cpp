// The shared helpers of tStream: exact transfers, strings, lines, the
// configuration-id field and the windowed search.
#include "lib/streams/stream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

std::string StreamFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}

int32_t tStream::GetPosition() { return Seek(0, soFromCurrent); }

void tStream::SetPosition(int32_t position) { Seek(position, soFromBeginning); }

int32_t tStream::GetSize() {
  const int32_t pos = Seek(0, soFromCurrent);
  const int32_t size = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return size;
}

void tStream::SetSize(int32_t) {}

void tStream::Flush() {}

void tStream::IOError(const Exception& error) { error.Raise(); }

bool tStream::GetAddrParam(int32_t, void*& addr, int32_t& count) {
  addr = nullptr;
  count = 0;
  return false;
}

void tStream::ReadBuffer(void* buffer, int32_t count) {
  if (count != 0 && Read(buffer, count) != count) IOError(EStreamError(_SReadError));
}

void tStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) IOError(EStreamError(_SWriteError));
}

int32_t tStream::CopyFrom(tStream& source, int32_t count) {
  if (count <= 0) return count;
  std::vector<char> buf(static_cast<size_t>(std::min<int32_t>(count, 65536)));
  for (int32_t left = count; left > 0;) {
    const int32_t n = std::min<int32_t>(left, static_cast<int32_t>(buf.size()));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return count;
}

std::string tStream::ReadStr() {
  uint32_t len = 0;
  unsigned char raw[4];
  ReadBuffer(raw, 4);
  len = raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<uint32_t>(raw[3]) << 24;
  if (len > static_cast<uint32_t>(INT32_MAX)) IOError(EStreamError(_SReadError));
  std::string s(len, '\0');
  ReadBuffer(s.data(), static_cast<int32_t>(len));
  return s;
}

void tStream::WriteStr(const std::string& s) {
  const uint32_t len = static_cast<uint32_t>(s.size());
  const unsigned char raw[4] = {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                                static_cast<unsigned char>(len >> 16),
                                static_cast<unsigned char>(len >> 24)};
  WriteBuffer(raw, 4);
  WriteString(s);
}

void tStream::WriteString(const std::string& s) {
  WriteBuffer(s.data(), static_cast<int32_t>(s.size()));
}

void tStream::WriteLine(const std::string& s) {
  WriteString(s);
  WriteBuffer("\r\n", 2);
}

std::string tStream::ReadLine() {
  const int32_t start = GetPosition();
  const int32_t len = std::min<int32_t>(GetSize() - start, 255);
  if (len <= 0) return std::string();
  std::string buf(static_cast<size_t>(len), '\0');
  ReadBuffer(buf.data(), len);
  const size_t eol = buf.find("\r\n");
  if (eol != std::string::npos) {
    SetPosition(start + static_cast<int32_t>(eol) + 2);
    buf.resize(eol);
    return buf;
  }
  if (len == 255) IOError(EStreamError(_SLineTooLong));
  return buf;
}

void tStream::SetConfigID(const std::string& id) {
  char field[256] = {};
  const size_t n = std::min<size_t>(id.size(), 255);
  std::memcpy(field + 256 - n, id.data(), n);
  WriteBuffer(field, 256);
}

bool tStream::CheckConfigID(const std::string& id) {
  char field[256];
  ReadBuffer(field, 256);
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t b = 0, e = 256;
  while (b < e && blank(field[b])) ++b;
  while (e > b && blank(field[e - 1])) --e;
  return std::string(field + b, e - b) == id;
}

int32_t tStream::FindPos(const std::string& s, uint32_t start, uint32_t count) {
  if (s.empty()) return -1;
  const uint32_t size = static_cast<uint32_t>(GetSize());
  if (start > size) return -1;
  if (count > size - start) count = size - start;
  if (count < s.size()) return -1;
  const uint32_t window = std::min<uint32_t>(count, 65536);
  std::string buf(window, '\0');
  const uint32_t overlap = static_cast<uint32_t>(s.size()) - 1;
  for (uint32_t left = count; left >= s.size();) {
    const uint32_t at = start + count - left;
    const uint32_t n = std::min(window, left);
    SetPosition(static_cast<int32_t>(at));
    ReadBuffer(buf.data(), static_cast<int32_t>(n));
    const size_t hit = std::string_view(buf.data(), n).find(s);
    if (hit != std::string_view::npos) return static_cast<int32_t>(at + hit);
    if (n == left) break;
    left = left - n + overlap;
  }
  return -1;
}
