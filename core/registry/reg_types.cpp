// The registered value types and their text conversions.
#include "core/registry/reg_types.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/containers/items_array.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/hex_digit.h"
#include "platform/rtl/text_compare.h"
#include "platform/rtl/variant.h"

namespace {

const char* const kMsgCodeTaken = "Ошибка. Тип с кодом %d уже зарегистрирован.";
const char* const kMsgIdTaken = "Ошибка. Тип с Id='%s' уже зарегистрирован.";
const char* const kMsgNameTaken = "Ошибка. Тип с именем '%s' уже зарегистрирован.";
const char* const kMsgNoCode = "Ошибка получения кода типа (id=%s)";
const char* const kMsgNoId = "Ошибка получения типа по коду (код %d)";
const char* const kMsgNotBoolean =
    "Ошибка. Невозможно преобразовать строку в Boolean.\r\nОна не равна ни \"True\", ни "
    "\"False\".";
const char* const kMsgShortBuffer = "Ошибка. Не хватает длины буфера (%d, требуется %d).";
const char* const kMsgNoMemory = "Ошибка. Невозможно выделить память для преобразования данных.";
const char* const kMsgNodeHasNoData = "Ошибка. Тип Node не имеет значения.";

// The unit's list of types: filled on first use, freed with the types when
// the process ends.
class TRegTypeList {
 public:
  TRegTypeList() : items_(new TItemsArray(5, 5)) {
    Add(kRegTypeInteger, 2, "Integer", RegTypeClassOf<tRtInteger>());
    Add(kRegTypeFloat, 3, "Float", RegTypeClassOf<tRtFloat>());
    Add(kRegTypeBoolean, 4, "Boolean", RegTypeClassOf<tRtBoolean>());
    Add(kRegTypeAscii, 5, "ASCII", RegTypeClassOf<tRtAscii>());
    Add(kRegTypeText, 6, "Text", RegTypeClassOf<tRtText>());
    Add(kRegTypeBinary, 7, "Binary", RegTypeClassOf<tRtBinary>());
    Add(kRegTypeComponent, 8, "Component", RegTypeClassOf<tRtComponent>());
    Add(kRegTypeNode, 1, "Node", RegTypeClassOf<tRtNode>());
  }
  ~TRegTypeList() { FreeObject(items_); }
  TRegTypeList(const TRegTypeList&) = delete;
  TRegTypeList& operator=(const TRegTypeList&) = delete;

  int Count() const { return items_->Count(); }
  tRegType* At(int i) const { return static_cast<tRegType*>(items_->At(i)); }

  tRegType* Add(std::string_view id, uint8_t code, const std::string& name, tRegTypeClass cls) {
    for (int i = 0; i < Count(); ++i) {
      if (At(i)->Code() == code) throw ERegException(Format(kMsgCodeTaken, int{code}));
    }
    for (int i = 0; i < Count(); ++i) {
      if (At(i)->Id() == id) throw ERegException(Format(kMsgIdTaken, std::string(id).c_str()));
    }
    for (int i = 0; i < Count(); ++i) {
      if (AnsiSameText(At(i)->Name(), name)) {
        throw ERegException(Format(kMsgNameTaken, name.c_str()));
      }
    }
    Owned<tRegType> type(cls(std::string(id), code, name));
    items_->Insert(type.get());
    return type.release();
  }

 private:
  TItemsArray* items_;
};

TRegTypeList& Types() {
  static TRegTypeList list;
  return list;
}

void* AllocateOrRaise(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw ERegException(kMsgNoMemory);
  return p;
}

double ParseFloat(const std::string& text) {
  try {
    return Variant(std::string_view(text)).ToDouble();
  } catch (const EVariantError&) {
    throw EConvertError(Format("'%s' is not a valid floating point value", text.c_str()));
  }
}

// The first `width` bytes of a value, zero-filled when the value is
// shorter, so that a short record (a damaged file) is never read past.
std::string Widened(const void* data, int32_t size, size_t width) {
  std::string bytes(width, '\0');
  if (size > 0) std::memcpy(bytes.data(), data, std::min(width, static_cast<size_t>(size)));
  return bytes;
}

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

// ---------------------------------------------------------------- Integer

std::string tRtInteger::DataToString(const void* Data, int32_t Size) {
  return std::to_string(static_cast<int32_t>(DecodeFixed32(Widened(Data, Size, 4).data())));
}

void tRtInteger::StringToData(void* Buffer, int32_t, int32_t& Size, const std::string& Text) {
  EncodeFixed32(static_cast<char*>(Buffer), static_cast<uint32_t>(StrToInt(Text)));
  Size = 4;
}

void tRtInteger::StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) {
  int32_t value = StrToInt(Text);
  Buffer = AllocateOrRaise(4);
  EncodeFixed32(static_cast<char*>(Buffer), static_cast<uint32_t>(value));
  Size = 4;
}

// ---------------------------------------------------------------- Float

std::string tRtFloat::DataToString(const void* Data, int32_t Size) {
  return Variant(DecodeDouble(Widened(Data, Size, 8).data())).ToString();
}

void tRtFloat::StringToData(void* Buffer, int32_t, int32_t& Size, const std::string& Text) {
  EncodeDouble(static_cast<char*>(Buffer), ParseFloat(Text));
  Size = 8;
}

void tRtFloat::StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) {
  double value = ParseFloat(Text);
  Buffer = AllocateOrRaise(8);
  EncodeDouble(static_cast<char*>(Buffer), value);
  Size = 8;
}

// ---------------------------------------------------------------- Boolean

std::string tRtBoolean::DataToString(const void* Data, int32_t Size) {
  return Widened(Data, Size, 1)[0] != 0 ? "True" : "False";
}

void tRtBoolean::StringToData(void* Buffer, int32_t, int32_t& Size, const std::string& Text) {
  Size = 1;
  if (AnsiSameText(Text, "True")) {
    *static_cast<uint8_t*>(Buffer) = 1;
  } else if (AnsiSameText(Text, "False")) {
    *static_cast<uint8_t*>(Buffer) = 0;
  } else {
    throw ERegException(kMsgNotBoolean);
  }
}

void tRtBoolean::StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) {
  uint8_t value = 0;
  StringToData(&value, 1, Size, Text);
  Buffer = AllocateOrRaise(1);
  *static_cast<uint8_t*>(Buffer) = value;
}

// ---------------------------------------------------------------- ASCII and Text

std::string tRtAscii::DataToString(const void* Data, int32_t Size) {
  const char* p = static_cast<const char*>(Data);
  const void* zero = std::memchr(p, 0, static_cast<size_t>(Size));
  return std::string(p, zero != nullptr ? static_cast<const char*>(zero) - p : Size);
}

void tRtAscii::StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                            const std::string& Text) {
  size_t n = std::min(Text.size(), static_cast<size_t>(std::max(BufferSize, 0)));
  std::memcpy(Buffer, Text.data(), n);
  static_cast<char*>(Buffer)[n] = 0;
  Size = static_cast<int32_t>(n);
}

void tRtAscii::StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) {
  Buffer = AllocateOrRaise(Text.size() + 1);
  std::memcpy(Buffer, Text.c_str(), Text.size() + 1);
  Size = static_cast<int32_t>(Text.size());
}

// ---------------------------------------------------------------- Binary

std::string tRtBinary::DataToString(const void* Data, int32_t Size) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto* p = static_cast<const uint8_t*>(Data);
  std::string s;
  s.reserve(static_cast<size_t>(Size) * 2);
  for (int32_t i = 0; i < Size; ++i) {
    s.push_back(kDigits[p[i] >> 4]);
    s.push_back(kDigits[p[i] & 15]);
  }
  return s;
}

void tRtBinary::StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                             const std::string& Text) {
  int32_t required = static_cast<int32_t>(Text.size() / 2 + 1);
  if (BufferSize < required) throw ERegException(Format(kMsgShortBuffer, BufferSize, required));
  auto* out = static_cast<uint8_t*>(Buffer);
  int32_t produced = 0;
  size_t i = 0;
  while (i < Text.size() && produced < BufferSize) {
    int hi = HexDigit(Text[i]);
    int lo = i + 1 < Text.size() ? HexDigit(Text[i + 1]) : -1;
    if (hi >= 0 && lo >= 0) {
      out[produced++] = static_cast<uint8_t>(hi * 16 + lo);
      i += 2;
    } else if (IsBlank(Text[i])) {
      ++i;
    } else {
      break;
    }
  }
  Size = produced;
}

void tRtBinary::StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) {
  int32_t length = static_cast<int32_t>(Text.size() / 2 + 1);
  void* p = AllocateOrRaise(static_cast<size_t>(length));
  try {
    StringToData(p, length, Size, Text);
  } catch (...) {
    std::free(p);
    throw;
  }
  Buffer = p;
}

// ---------------------------------------------------------------- Node

std::string tRtNode::DataToString(const void*, int32_t) { throw ERegException(kMsgNodeHasNoData); }

void tRtNode::StringToData(void*, int32_t, int32_t&, const std::string&) {
  throw ERegException(kMsgNodeHasNoData);
}

void tRtNode::StringToNewData(void*&, int32_t&, const std::string&) {
  throw ERegException(kMsgNodeHasNoData);
}

// ---------------------------------------------------------------- routines

tRegType* RegisterRegType(const std::string& Id, uint8_t Code, const std::string& Name,
                          tRegTypeClass Class) {
  return Types().Add(Id, Code, Name, Class);
}

tRegType* FindRegTypeByCode(uint8_t Code) {
  TRegTypeList& types = Types();
  for (int i = 0; i < types.Count(); ++i) {
    if (types.At(i)->Code() == Code) return types.At(i);
  }
  return nullptr;
}

tRegType* FindRegTypeById(std::string_view Id) {
  TRegTypeList& types = Types();
  for (int i = 0; i < types.Count(); ++i) {
    if (types.At(i)->Id() == Id) return types.At(i);
  }
  return nullptr;
}

tRegType* FindRegTypeByName(std::string_view Name) {
  TRegTypeList& types = Types();
  for (int i = 0; i < types.Count(); ++i) {
    if (AnsiSameText(types.At(i)->Name(), Name)) return types.At(i);
  }
  return nullptr;
}

uint8_t TypeId2Code(std::string_view Id) {
  if (tRegType* type = FindRegTypeById(Id)) return type->Code();
  throw ERegException(Format(kMsgNoCode, std::string(Id).c_str()));
}

std::string Code2TypeId(uint8_t Code) {
  if (tRegType* type = FindRegTypeByCode(Code)) return type->Id();
  throw ERegException(Format(kMsgNoId, int{Code}));
}
