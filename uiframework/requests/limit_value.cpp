#include "uiframework/requests/limit_value.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/text/codes.h"
#include "lib/checksum/base64.h"
#include "platform/os/codepage.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/mdb_values.h"

namespace {

uint64_t ReadUnsigned(const char* p, uint32_t count) {
  uint64_t v = 0;
  for (uint32_t i = std::min<uint32_t>(count, 8); i-- > 0;) {
    v = (v << 8) | static_cast<uint8_t>(p[i]);
  }
  return v;
}

void WriteUnsigned(char* p, uint64_t v, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, v >>= 8) p[i] = static_cast<char>(v & 0xFF);
}

// Writes the whole encoding of a fixed-size type, or only what fits.
void PutBytes(char* dst, uint32_t size, const char* src, uint32_t count) {
  std::memcpy(dst, src, std::min(size, count));
}

std::string Oem(const Variant& data) { return AnsiToOemChecked(VarToStr(data)); }

}  // namespace

Variant ValueAsVariant(uint8_t type, const void* value, uint32_t size) {
  const char* p = static_cast<const char*>(value);
  if (p == nullptr) size = 0;
  switch (static_cast<DataType>(type & 0x7F)) {
    case indASCII:
    case indMemo: {
      const char* end = static_cast<const char*>(std::memchr(p, 0, size));
      return Variant(os::OemToAnsi(std::string_view(p, end != nullptr ? end - p : size)));
    }
    case indChar:
      return Variant(os::OemToAnsi(std::string_view(p, std::min<uint32_t>(size, 1))));
    case indStr: {
      if (size == 0) return Variant(std::string());
      uint32_t length = std::min<uint32_t>(static_cast<uint8_t>(p[0]), size - 1);
      return Variant(os::OemToAnsi(std::string_view(p + 1, length)));
    }
    case indBoolean:
      return Variant(size > 0 && p[0] != 0);
    case indShortInt:
      return Variant(static_cast<int>(static_cast<int8_t>(ReadUnsigned(p, std::min(size, 1u)))));
    case indInteger:
      return Variant(static_cast<int>(static_cast<int16_t>(ReadUnsigned(p, std::min(size, 2u)))));
    case indDate:
    case indTime:
    case indByte:
    case indWord:
    case indLongInt:
    case indLargeInt:
      return Variant(static_cast<long long>(ReadUnsigned(p, size)));
    case indSingle: {
      if (size < 4) return Variant(0.0);
      float f;
      std::memcpy(&f, p, 4);
      return Variant(static_cast<double>(f));
    }
    case indReal:
      return Variant(size < 6 ? 0.0 : DecodeReal48(p));
    case indComp:
      return Variant(static_cast<long long>(size < 8 ? 0 : DecodeFixed64(p)));
    case indDouble: {
      if (size < 8) return Variant(0.0);
      double d;
      std::memcpy(&d, p, 8);
      return Variant(d);
    }
    case indExtended:
      return Variant(size < 10 ? 0.0 : DecodeExtended80(p));
    case indCode:
      return Variant(CodeToStr(reinterpret_cast<const uint8_t*>(p), static_cast<int>(size), 3));
    case indBinary:
    case indRecordId: {
      std::string text;
      Base64Encode(std::string_view(p, size), text, kBase64NoLineBreaks);
      return Variant(text);
    }
    case indBcd:
    case indFMTBcd:
      if (size < static_cast<uint32_t>(kBcdSize)) return Variant();
      return Variant(BcdToStr(BcdFromBytes(std::string_view(p, kBcdSize))));
    default:
      return Variant();
  }
}

void VariantToValue(const Variant& data, uint8_t type, void* value, uint32_t size) {
  char* p = static_cast<char*>(value);
  if (p == nullptr || size == 0) return;
  if (type >= kDataTypeCount) return;
  switch (static_cast<DataType>(type)) {
    case indASCII:
    case indMemo: {
      std::string text = Oem(data);
      PutBytes(p, size, text.data(), static_cast<uint32_t>(text.size()));
      break;
    }
    case indChar: {
      std::string text = Oem(data);
      p[0] = text.empty() ? '\0' : text[0];
      break;
    }
    case indStr: {
      std::string text = Oem(data);
      if (text.size() > size - 1) text.resize(size - 1);
      if (text.size() > 255) text.resize(255);
      p[0] = static_cast<char>(text.size());
      std::memcpy(p + 1, text.data(), text.size());
      break;
    }
    case indBoolean:
      p[0] = data.ToBoolean() ? 1 : 0;
      break;
    // Integers keep their low bytes, so that an unsigned value read back
    // from a signed field is written again as it was.
    case indShortInt:
      p[0] = static_cast<char>(data.ToInt64());
      break;
    case indInteger:
      WriteUnsigned(p, static_cast<uint64_t>(data.ToInt64()), std::min(size, 2u));
      break;
    case indDate:
    case indTime:
    case indByte:
    case indWord:
    case indLongInt:
      WriteUnsigned(p, static_cast<uint64_t>(data.ToInt64()), std::min(size, 4u));
      break;
    case indLargeInt:
      WriteUnsigned(p, static_cast<uint64_t>(data.ToInt64()), std::min(size, 8u));
      break;
    case indSingle: {
      float f = static_cast<float>(data.ToDouble());
      PutBytes(p, size, reinterpret_cast<const char*>(&f), 4);
      break;
    }
    case indReal: {
      char bytes[6];
      EncodeReal48(bytes, data.ToDouble());
      PutBytes(p, size, bytes, 6);
      break;
    }
    case indComp: {
      char bytes[8];
      EncodeFixed64(bytes, static_cast<uint64_t>(data.ToInt64()));
      PutBytes(p, size, bytes, 8);
      break;
    }
    case indDouble: {
      double d = data.ToDouble();
      PutBytes(p, size, reinterpret_cast<const char*>(&d), 8);
      break;
    }
    case indExtended: {
      char bytes[10];
      EncodeExtended80(bytes, data.ToDouble());
      PutBytes(p, size, bytes, 10);
      break;
    }
    case indCode:
      if (!StrToCode(VarToStr(data), static_cast<int>(size), reinterpret_cast<uint8_t*>(p))) {
        throw EConvertError(Format(_SNotACode, VarToStr(data).c_str()));
      }
      break;
    case indBinary:
    case indRecordId: {
      std::string bytes;
      Base64Decode(VarToStr(data), bytes);
      PutBytes(p, size, bytes.data(), static_cast<uint32_t>(bytes.size()));
      break;
    }
    case indBcd:
    case indFMTBcd: {
      std::string bytes = BcdToBytes(StrToBcd(VarToStr(data)));
      PutBytes(p, size, bytes.data(), static_cast<uint32_t>(bytes.size()));
      break;
    }
    default:
      break;
  }
}
