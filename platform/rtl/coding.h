// The one set of helpers that turns integers into stored bytes and back. Every
// stored format of the system is little-endian with explicit widths; records
// are written field by field through these helpers, never by copying a
// struct's memory.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline void EncodeFixed16(char* dst, uint16_t v) {
  dst[0] = static_cast<char>(v);
  dst[1] = static_cast<char>(v >> 8);
}
inline void EncodeFixed24(char* dst, uint32_t v) {
  dst[0] = static_cast<char>(v);
  dst[1] = static_cast<char>(v >> 8);
  dst[2] = static_cast<char>(v >> 16);
}
inline void EncodeFixed32(char* dst, uint32_t v) {
  for (int i = 0; i < 4; ++i) dst[i] = static_cast<char>(v >> (8 * i));
}
inline void EncodeFixed64(char* dst, uint64_t v) {
  for (int i = 0; i < 8; ++i) dst[i] = static_cast<char>(v >> (8 * i));
}
inline void EncodeDouble(char* dst, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  EncodeFixed64(dst, bits);
}

inline uint16_t DecodeFixed16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
inline uint32_t DecodeFixed24(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) |
         (static_cast<uint32_t>(u[2]) << 16);
}
inline uint32_t DecodeFixed32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | u[i];
  return v;
}
inline uint64_t DecodeFixed64(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | u[i];
  return v;
}
inline double DecodeDouble(const char* p) {
  uint64_t bits = DecodeFixed64(p);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The 10-byte 80-bit extended float of stored streams: a 64-bit mantissa with
// an explicit integer bit (bytes 0-7), then the sign and a 15-bit exponent
// biased by 16383 (bytes 8-9). Every double converts exactly; reading rounds
// to the nearest double and gives an infinity when the value is out of range.
inline void EncodeExtended80(char* dst, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
  int exp = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
  uint64_t mant = 0;
  int exp80 = 0;
  if (exp == 0x7FF) {
    exp80 = 0x7FFF;
    mant = (uint64_t{1} << 63) | (frac << 11);
  } else if (exp != 0) {
    exp80 = exp - 1023 + 16383;
    mant = (uint64_t{1} << 63) | (frac << 11);
  } else if (frac != 0) {  // subnormal double: normalise
    int top = 63 - __builtin_clzll(frac);
    mant = frac << (63 - top);
    exp80 = top - 1074 + 16383;
  }
  EncodeFixed64(dst, mant);
  EncodeFixed16(dst + 8, static_cast<uint16_t>(sign | exp80));
}
inline double DecodeExtended80(const char* p) {
  uint64_t mant = DecodeFixed64(p);
  uint16_t se = DecodeFixed16(p + 8);
  bool negative = (se & 0x8000) != 0;
  int exp80 = se & 0x7FFF;
  double v;
  if (exp80 == 0x7FFF) {
    v = (mant << 1) == 0 ? HUGE_VAL : std::nan("");
  } else {
    v = std::ldexp(static_cast<double>(mant), exp80 - 16383 - 63);
  }
  return negative ? -v : v;
}

// The same 10 bytes for the full 80-bit value (long double), where a
// conversion must keep every bit of the mantissa. Every finite value,
// denormals included, comes back bit for bit; infinities and NaN keep their
// class.
inline void EncodeLongDouble80(char* dst, long double v) {
  // The smallest exponent step of the format: a denormal is its mantissa
  // times 2^-(16382 + 63).
  constexpr int kDenormalShift = 16382 + 63;
  uint16_t sign = std::signbit(v) ? 0x8000 : 0;
  uint64_t mant = 0;
  int exp80 = 0;
  if (std::isnan(v)) {
    exp80 = 0x7FFF;
    mant = uint64_t{3} << 62;
  } else if (std::isinf(v)) {
    exp80 = 0x7FFF;
    mant = uint64_t{1} << 63;
  } else if (v != 0) {
    int e = 0;
    long double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
    exp80 = e - 1 + 16383;
    if (exp80 > 0) {
      mant = static_cast<uint64_t>(std::ldexp(m, 64));
    } else {  // denormal: exact, since it is a whole multiple of the step
      exp80 = 0;
      mant = static_cast<uint64_t>(std::ldexp(std::fabs(v), kDenormalShift));
    }
  }
  EncodeFixed64(dst, mant);
  EncodeFixed16(dst + 8, static_cast<uint16_t>(sign | exp80));
}
inline long double DecodeLongDouble80(const char* p) {
  uint64_t mant = DecodeFixed64(p);
  uint16_t se = DecodeFixed16(p + 8);
  int exp80 = se & 0x7FFF;
  long double v;
  if (exp80 == 0x7FFF) {
    v = (mant << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else {
    // A denormal (exponent 0) has the exponent of the smallest normal.
    v = std::ldexp(static_cast<long double>(mant), (exp80 == 0 ? 1 : exp80) - 16383 - 63);
  }
  return (se & 0x8000) ? -v : v;
}

// The 6-byte real of older stored records: byte 0 the exponent biased by 129
// (0 means the value 0), bytes 1-5 a little-endian 40-bit word whose low 39
// bits are the fraction after the implicit leading 1 and whose bit 39 is the
// sign. Writing rounds to 39 bits; values too small become 0, values too
// large the largest magnitude; NaN is written as 0.
inline void EncodeReal48(char* dst, double v) {
  std::memset(dst, 0, 6);
  if (v == 0 || std::isnan(v)) return;
  bool negative = v < 0;
  int e = 0;
  double m = std::frexp(std::fabs(v), &e);  // |v| = m * 2^e, m in [0.5, 1)
  uint64_t fraction = static_cast<uint64_t>(std::llround((2 * m - 1) * 549755813888.0));  // 2^39
  int exponent = e + 128;
  if (fraction >> 39) {
    fraction = 0;
    ++exponent;
  }
  if (exponent < 1) return;
  if (exponent > 255 || std::isinf(v)) {
    exponent = 255;
    fraction = (uint64_t{1} << 39) - 1;
  }
  dst[0] = static_cast<char>(exponent);
  uint64_t word = fraction | (negative ? uint64_t{1} << 39 : 0);
  for (int i = 0; i < 5; ++i) dst[1 + i] = static_cast<char>(word >> (8 * i));
}
inline double DecodeReal48(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (u[0] == 0) return 0;
  uint64_t word = 0;
  for (int i = 4; i >= 0; --i) word = (word << 8) | u[1 + i];
  double m = 1 + static_cast<double>(word & ((uint64_t{1} << 39) - 1)) / 549755813888.0;
  double v = std::ldexp(m, u[0] - 129);
  return (word >> 39) ? -v : v;
}

// Appending writers for building a record in a std::string.
inline void PutFixed8(std::string* dst, uint8_t v) { dst->push_back(static_cast<char>(v)); }
inline void PutFixed16(std::string* dst, uint16_t v) {
  char buf[2];
  EncodeFixed16(buf, v);
  dst->append(buf, 2);
}
inline void PutFixed24(std::string* dst, uint32_t v) {
  char buf[3];
  EncodeFixed24(buf, v);
  dst->append(buf, 3);
}
inline void PutFixed32(std::string* dst, uint32_t v) {
  char buf[4];
  EncodeFixed32(buf, v);
  dst->append(buf, 4);
}
inline void PutFixed64(std::string* dst, uint64_t v) {
  char buf[8];
  EncodeFixed64(buf, v);
  dst->append(buf, 8);
}
inline void PutDouble(std::string* dst, double v) {
  char buf[8];
  EncodeDouble(buf, v);
  dst->append(buf, 8);
}
// A length-prefixed short string: one length byte, then at most 255 bytes.
// Returns false (writing nothing) when `s` is longer than 255 bytes.
inline bool PutShortString(std::string* dst, std::string_view s) {
  if (s.size() > 255) return false;
  PutFixed8(dst, static_cast<uint8_t>(s.size()));
  dst->append(s.data(), s.size());
  return true;
}

// A bounded reader over a buffer. Every read checks the remaining length;
// after the first overrun the reader is failed: it returns false and zeros
// from then on, and `ok()` tells. The buffer must outlive the reader.
class ByteReader {
 public:
  ByteReader(const char* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }

  bool ReadU8(uint8_t* v) {
    return Read(1, v, [](const char* p) { return static_cast<uint8_t>(*p); });
  }
  bool ReadU16(uint16_t* v) { return Read(2, v, DecodeFixed16); }
  bool ReadU24(uint32_t* v) { return Read(3, v, DecodeFixed24); }
  bool ReadU32(uint32_t* v) { return Read(4, v, DecodeFixed32); }
  bool ReadU64(uint64_t* v) { return Read(8, v, DecodeFixed64); }
  bool ReadDouble(double* v) { return Read(8, v, DecodeDouble); }
  bool ReadBytes(size_t n, std::string* out) {
    if (!Take(n)) {
      out->clear();
      return false;
    }
    out->assign(data_ + pos_ - n, n);
    return true;
  }
  bool ReadShortString(std::string* out) {
    uint8_t len = 0;
    return ReadU8(&len) && ReadBytes(len, out);
  }
  bool Skip(size_t n) { return Take(n); }

 private:
  bool Take(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  template <class T, class F>
  bool Read(size_t n, T* v, F decode) {
    if (!Take(n)) {
      *v = T();
      return false;
    }
    *v = static_cast<T>(decode(data_ + pos_ - n));
    return true;
  }

  const char* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};
