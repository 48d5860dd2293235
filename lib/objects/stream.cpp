// The abstract element stream and its string, line, search and copy helpers.
#include "lib/objects/stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace objlib {

namespace {
constexpr int32_t kMaxBlock = 65535;
constexpr int32_t kReadPiece = 16384;
}  // namespace

std::string StreamErrorText(int code) {
  switch (code) {
    case kStOk:
      return "Нет ошибки.";
    case kStError:
      return "Ошибка доступа.";
    case kStInitError:
      return "Ошибка инициализации потока.";
    case kStReadError:
      return "Чтение за концом потока.";
    case kStWriteError:
      return "Нельзя расширить поток.";
    case kStGetError:
      return "Get для незарегистрированного типа объекта.";
    case kStPutError:
      return "Put для незарегистрированного типа объекта.";
    case kStElemError:
      return "Размер элемента потока не соответствует необходимому.";
    case kStSizeError:
      return "Превышение предела потока 2Гб";
    default:
      return "Неизвестная ошибка.";
  }
}

void tStream::RaiseException(int code, int32_t info) {
  std::string text = StreamErrorText(code);
  text += info != 0 ? Format("(статус : %d, код : %d)", code, static_cast<int>(info))
                    : Format("(статус : %d)", code);
  throw EStreamException(code, info, "Ошибка потока: " + text);
}

void tStream::Reset() {
  if (position_ > size_) position_ = size_;
  if (position_ < 0) position_ = 0;
}

void tStream::GetAddrParam(int32_t, trAddrParam& param, uint16_t) { param = trAddrParam(); }

void tStream::Lock(int32_t, int32_t) { RaiseException(kStError, 0); }
void tStream::Unlock(int32_t, int32_t) { RaiseException(kStError, 0); }

void tStream::CheckByteStream() {
  if (elementSize_ > 1) RaiseException(kStElemError, 0);
}

uint8_t tStream::ReadByte() {
  uint8_t v = 0;
  Read(&v, 1);
  return v;
}
uint16_t tStream::ReadWord() {
  char b[2];
  Read(b, 2);
  return DecodeFixed16(b);
}
uint32_t tStream::ReadLong() {
  char b[4];
  Read(b, 4);
  return DecodeFixed32(b);
}
void tStream::WriteByte(uint8_t v) { Write(&v, 1); }
void tStream::WriteWord(uint16_t v) {
  char b[2];
  EncodeFixed16(b, v);
  Write(b, 2);
}
void tStream::WriteLong(uint32_t v) {
  char b[4];
  EncodeFixed32(b, v);
  Write(b, 4);
}

std::string tStream::ReadShortStr() {
  CheckByteStream();
  std::string s(ReadByte(), '\0');
  if (!s.empty()) Read(s.data(), static_cast<uint16_t>(s.size()));
  return s;
}

void tStream::WriteStr(const uint8_t* s) {
  CheckByteStream();
  if (s == nullptr) {
    WriteByte(0);
    return;
  }
  Write(s, static_cast<uint16_t>(s[0] + 1));
}

PShortString tStream::ReadStr() {
  CheckByteStream();
  uint8_t len = ReadByte();
  if (len == 0) return NullShortStr;
  PShortString p = new uint8_t[len + 1];
  p[0] = len;
  try {
    Read(p + 1, len);
  } catch (...) {
    DisposeShortStr(p);
    throw;
  }
  return p;
}

std::string tStream::ReadAnsiStr() {
  CheckByteStream();
  auto len = static_cast<int32_t>(ReadLong());
  if (len < 1) return std::string();
  // Grows with what was read, so a corrupt length cannot allocate ahead of the data.
  std::string s;
  while (static_cast<int32_t>(s.size()) < len) {
    int32_t piece = std::min<int32_t>(kReadPiece, len - static_cast<int32_t>(s.size()));
    size_t at = s.size();
    s.resize(at + piece);
    Read(s.data() + at, static_cast<uint16_t>(piece));
  }
  return s;
}

void tStream::WriteAnsiStr(const std::string& s) {
  CheckByteStream();
  WriteLong(static_cast<uint32_t>(s.size()));
  StreamWriteLargeBlock(*this, s.data(), static_cast<int32_t>(s.size()));
}

char* tStream::StrRead() {
  CheckByteStream();
  uint16_t len = ReadWord();
  if (len == 0) return nullptr;
  std::unique_ptr<char[]> p(new char[len + 1]);
  Read(p.get(), len);
  p[len] = '\0';
  return p.release();
}

void tStream::StrWrite(const char* p) {
  CheckByteStream();
  size_t len = p == nullptr ? 0 : std::strlen(p);
  if (len > 0xFFFF) RaiseException(kStWriteError, 0);
  WriteWord(static_cast<uint16_t>(len));
  if (len > 0) Write(p, static_cast<uint16_t>(len));
}

void StrDispose(char* p) { delete[] p; }

void tStream::WriteString(const std::string& s) {
  CheckByteStream();
  StreamWriteLargeBlock(*this, s.data(), static_cast<int32_t>(s.size()));
}

void tStream::WriteLine(const std::string& s) {
  WriteString(s);
  WriteString("\r\n");
}

std::string tStream::ReadLine() {
  CheckByteStream();
  if (GetPos() >= GetSize()) RaiseException(kStReadError, 0);
  std::string text;
  char piece[255];
  while (GetPos() < GetSize()) {
    int32_t start = GetPos();
    auto n = static_cast<uint16_t>(std::min<int32_t>(255, GetSize() - start));
    Read(piece, n);
    // A CR that ended the previous piece pairs with an LF that opens this one.
    if (!text.empty() && text.back() == '\r' && piece[0] == '\n') {
      text.pop_back();
      Seek(start + 1);
      return text;
    }
    for (uint16_t i = 0; i + 1 < n; ++i) {
      if (piece[i] == '\r' && piece[i + 1] == '\n') {
        text.append(piece, i);
        Seek(start + i + 2);
        return text;
      }
    }
    text.append(piece, n);
  }
  return text;
}

void tStream::SetConfigID(const void* buffer, uint16_t length) { Write(buffer, length); }

bool tStream::CheckConfigID(const void* buffer, uint8_t length) {
  if (GetSize() < length) return false;
  char got[255];
  Read(got, length);
  return std::memcmp(got, buffer, length) == 0;
}

int32_t tStream::FindPos(const std::string& pattern, int32_t start, int32_t span, bool,
                         void* buffer, uint16_t bufferSize) {
  auto plen = static_cast<int32_t>(std::min<size_t>(pattern.size(), 255));
  int32_t end = std::min<int64_t>(static_cast<int64_t>(start) + span, GetSize());
  // A buffer that cannot hold the pattern plus one new byte would never advance.
  if (plen == 0 || start < 0 || bufferSize <= plen - 1 || bufferSize < plen) return -1;
  auto* buf = static_cast<char*>(buffer);
  int32_t pos = start;
  while (end - pos >= plen) {
    auto n = static_cast<uint16_t>(std::min<int32_t>(bufferSize, end - pos));
    Seek(pos);
    Read(buf, n);
    for (int32_t i = 0; i + plen <= n; ++i) {
      if (std::memcmp(buf + i, pattern.data(), plen) == 0) return pos + i;
    }
    if (pos + n >= end) break;
    pos += n - (plen - 1);
  }
  return -1;
}

void tStream::MoveFrom(tStream& source, int32_t destPos, int32_t count, int32_t sourcePos) {
  if (source.ElementSize() != ElementSize()) RaiseException(kStElemError, 0);
  Seek(destPos);
  source.Seek(sourcePos);
  trAddrParam dst, src;
  // Memory-backed streams grow once for the whole copy.
  GetAddrParam(destPos, dst, static_cast<uint16_t>(std::min<int32_t>(count, 0xFFFF)));
  std::vector<char> temp;
  while (count > 0) {
    GetAddrParam(GetPos(), dst, static_cast<uint16_t>(std::min<int32_t>(count, 0xFFFF)));
    source.GetAddrParam(source.GetPos(), src,
                        static_cast<uint16_t>(std::min<int32_t>(count, 0xFFFF)));
    bool dstDirect = dst.Count != 0 && dst.Address != nullptr;
    bool srcDirect = src.Count != 0 && src.Address != nullptr;
    int32_t piece;
    if (dstDirect && srcDirect) {
      piece = std::min(dst.Count, src.Count);
    } else if (dstDirect || srcDirect) {
      piece = dstDirect ? dst.Count : src.Count;
    } else {
      piece = 2048;
    }
    piece = std::min(piece, count);
    size_t bytes = static_cast<size_t>(piece) * ElementSize();
    int32_t dpos = GetPos();
    int32_t spos = source.GetPos();
    if (dstDirect && srcDirect) {
      std::memmove(dst.Address, src.Address, bytes);
      UpDateNotify(dpos, piece);
    } else if (dstDirect) {
      UpDateNotify(dpos, piece);
      source.Read(dst.Address, static_cast<uint16_t>(piece));
    } else if (srcDirect) {
      Write(src.Address, static_cast<uint16_t>(piece));
    } else {
      temp.resize(bytes);
      source.Read(temp.data(), static_cast<uint16_t>(piece));
      Write(temp.data(), static_cast<uint16_t>(piece));
    }
    Seek(dpos + piece);
    source.Seek(spos + piece);
    count -= piece;
  }
}

void tStream::CopyFrom(tStream& source, int32_t count) {
  MoveFrom(source, GetPos(), count, source.GetPos());
}

void StreamReadLargeBlock(tStream& stream, void* buffer, int32_t length) {
  auto* p = static_cast<char*>(buffer);
  while (length > 0) {
    int32_t n = std::min(length, kMaxBlock);
    stream.Read(p, static_cast<uint16_t>(n));
    p += static_cast<size_t>(n) * stream.ElementSize();
    length -= n;
  }
}

void StreamWriteLargeBlock(tStream& stream, const void* buffer, int32_t length) {
  const auto* p = static_cast<const char*>(buffer);
  while (length > 0) {
    int32_t n = std::min(length, kMaxBlock);
    stream.Write(p, static_cast<uint16_t>(n));
    p += static_cast<size_t>(n) * stream.ElementSize();
    length -= n;
  }
}

std::string ReadString(tStream& stream) {
  uint8_t b[4] = {0, 0, 0, 0};
  b[0] = stream.ReadByte();
  int k = b[0] & 3;
  if (k > 0) stream.Read(b + 1, static_cast<uint16_t>(k));
  uint32_t value = DecodeFixed32(reinterpret_cast<const char*>(b));
  auto len = static_cast<int32_t>(value >> 2);
  std::string s;
  // Grows with what was read: a corrupt prefix cannot allocate ahead of the data.
  while (static_cast<int32_t>(s.size()) < len) {
    int32_t piece = std::min<int32_t>(kReadPiece, len - static_cast<int32_t>(s.size()));
    size_t at = s.size();
    s.resize(at + piece);
    stream.Read(s.data() + at, static_cast<uint16_t>(piece));
  }
  return s;
}

void WriteString(tStream& stream, const std::string& s) {
  auto n = static_cast<uint32_t>(s.size());
  int k = n <= 63 ? 0 : n <= 16383 ? 1 : n <= 4194303 ? 2 : 3;
  char b[4];
  EncodeFixed32(b, n * 4 + k);
  stream.Write(b, static_cast<uint16_t>(k + 1));
  StreamWriteLargeBlock(stream, s.data(), static_cast<int32_t>(s.size()));
}

}  // namespace objlib
