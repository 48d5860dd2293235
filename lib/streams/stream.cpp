// The shared helpers of tStream: exact transfers, strings, lines, the
// configuration-id field and the windowed search.
#include "lib/streams/stream.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/rtl/coding.h"

// Builds position, size, exact transfers, strings, lines and search on the virtual Read, Write and
// Seek that each concrete stream supplies. The helpers go through ReadBuffer and WriteBuffer,
// which turn a short transfer into an error raised by the virtual IOError. Transfers start at the
// current position and move it.
int32_t tStream::GetPosition() { return Seek(0, soFromCurrent); }

void tStream::SetPosition(int32_t position) { Seek(position, soFromBeginning); }

int32_t tStream::GetSize() {
  // The size is found by seeking to the end, so the old position is saved and restored around it.
  const int32_t pos = Seek(0, soFromCurrent);
  const int32_t size = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return size;
}

void tStream::SetSize(int32_t) {}

void tStream::Flush() {}

void tStream::Truncate() { IOError(ETruncateError(_SCantTruncate)); }

void tStream::IOError(const Exception& error) {
  error.Raise();
  __builtin_unreachable();  // Raise is noreturn in every class
}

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
  // Copies in chunks of at most 65536 bytes: 150000 bytes go as 65536, 65536 and 18928.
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
  char raw[4];
  ReadBuffer(raw, 4);
  const uint32_t len = DecodeFixed32(raw);
  // Checked before the allocation, as ReadBuffer takes a signed count.
  if (len > static_cast<uint32_t>(INT32_MAX)) IOError(EStreamError(_SReadError));
  std::string s(len, '\0');
  ReadBuffer(s.data(), static_cast<int32_t>(len));
  return s;
}

void tStream::WriteStr(const std::string& s) {
  char raw[4];
  EncodeFixed32(raw, static_cast<uint32_t>(s.size()));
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
  // The CR LF must lie within these 255 bytes, which leaves at most 253 for the text before it.
  const int32_t len = std::min<int32_t>(GetSize() - start, 255);
  if (len <= 0) return std::string();
  std::string buf(static_cast<size_t>(len), '\0');
  ReadBuffer(buf.data(), len);
  const size_t eol = buf.find("\r\n");
  if (eol != std::string::npos) {
    // The read usually runs past the line, so the position is set back to just after its end. A
    // line starting at 100 with 20 bytes of text leaves it at 122.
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
  // Right-aligns the text: a 5-byte id fills bytes 251 to 255. A longer id keeps its first 255
  // bytes, so byte 0 is always zero.
  std::memcpy(field + 256 - n, id.data(), n);
  WriteBuffer(field, 256);
}

bool tStream::CheckConfigID(const std::string& id) {
  char field[256];
  ReadBuffer(field, 256);
  // The cast keeps bytes above 127 from counting as blanks where char is signed. Zero bytes do
  // count, which strips the padding in front of the id.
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
  // Subtracting from the size avoids the wrap that start + count could cause.
  if (count > size - start) count = size - start;
  if (count < s.size()) return -1;
  // A window never smaller than the pattern, so every step advances.
  const uint32_t window = std::min<uint32_t>(count, std::max<uint32_t>(65536, s.size()));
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
    // Steps back by one byte less than the pattern, so a match across two windows is still found.
    // With 100000 bytes left and a 4-byte pattern, 34467 remain and the next window begins 65533
    // bytes further on.
    left = left - n + overlap;
  }
  return -1;
}
