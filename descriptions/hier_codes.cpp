// Raw hierarchical codes and the code value record.
#include "descriptions/hier_codes.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/exceptions/exceptions.h"
#include "core/text/codes.h"
#include "platform/rtl/format.h"

void NewCode(uint8_t*& buffer, int length) {
  buffer =
      length > 0 ? static_cast<uint8_t*>(std::calloc(static_cast<size_t>(length), 1)) : nullptr;
  if (buffer == nullptr) {
    throw ELog(
        EError(Format("Не удалось выделить память под значение кода, длина кода - %d.", length)),
        1);
  }
}

void FreeCode(uint8_t*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

int CodeLevel(const uint8_t* code, int length) {
  int level = 0;
  while (level < length && code[level] != 0) ++level;
  return level;
}

bool OwnerCode(uint8_t* code, int length) {
  int level = CodeLevel(code, length);
  if (level == 0) return false;
  code[level - 1] = 0;
  return true;
}

CompCodeType CompareCode(const uint8_t* a, const uint8_t* b, int length) {
  int la = CodeLevel(a, length);
  int lb = CodeLevel(b, length);
  int top = std::max(la, lb);
  int p = 0;
  while (p < top && a[p] == b[p]) ++p;
  if (p == top) return ccEqual;
  int q = p + 1;
  if (a[p] == 0) return lb == q ? ccDirectAncestor : ccAncestor;
  if (b[p] == 0) return la == q ? ccDirectHeir : ccHeir;
  return la == q && lb == q ? ccBrother : ccStrange;
}

int tCodeValue::Size() const {
  return bytes_.size() >= kNullMarkerSize ? 0 : static_cast<int>(bytes_.size());
}

int tCodeValue::Level() const {
  return CodeLevel(reinterpret_cast<const uint8_t*>(bytes_.data()), Size());
}

uint8_t* tCodeValue::GetAsPChar() {
  if (bytes_.empty()) SetNullValue();
  return reinterpret_cast<uint8_t*>(bytes_.data());
}

void tCodeValue::SetAsRawString(const std::string& bytes) {
  if (bytes.empty()) {
    SetNullValue();
  } else {
    bytes_ = bytes;
  }
}

std::string tCodeValue::GetAsString() const {
  if (IsNull()) return std::string();
  return CodeToStr(bytes_, Size(), PosPerPart());
}

void tCodeValue::SetAsString(const std::string& text) {
  if (text.empty()) {
    SetNullValue();
    return;
  }
  int levels = 1 + static_cast<int>(std::count(text.begin(), text.end(), '.'));
  bytes_ = StrToCode(text, levels);
  size_t dot = text.find('.');
  posPerPart_ = static_cast<int32_t>(dot == std::string::npos ? text.size() : dot);
}

Variant tCodeValue::GetAsVariant() const {
  if (IsNull()) return Variant::MakeNull();
  return Variant::FromBytes(bytes_);
}

void tCodeValue::SetAsVariant(const Variant& value) {
  if (value.IsClear()) {
    SetNullValue();
  } else {
    SetAsRawString(value.ToBytes());
  }
}

bool tCodeValue::TryIncrement(int position) {
  if (position < 1 || position > Size()) return false;
  auto& byte = reinterpret_cast<uint8_t&>(bytes_[static_cast<size_t>(position - 1)]);
  uint8_t maximum = position == 1 ? 0xFE : 0xFF;
  if (byte >= maximum) return false;
  ++byte;
  return true;
}

tCodeValue StrToCodeValue(const std::string& text) {
  tCodeValue v;
  v.SetAsString(text);
  return v;
}

tCodeValue VariantToCode(const Variant& value) {
  tCodeValue v;
  v.SetAsVariant(value);
  return v;
}

tCodeValue EmptyCodeValue(int n) {
  tCodeValue v;
  v.SetEmptyValue(n);
  return v;
}

CompCodeType CompareCodeValues(const tCodeValue& a, const tCodeValue& b) {
  if (a.IsNull() && b.IsNull()) return ccEqual;
  int size = a.IsNull() ? b.Size() : b.IsNull() ? a.Size() : std::min(a.Size(), b.Size());
  std::string x = a.IsNull() ? std::string(size_t(size), '\0') : a.GetAsRawString();
  std::string y = b.IsNull() ? std::string(size_t(size), '\0') : b.GetAsRawString();
  return CompareCode(reinterpret_cast<const uint8_t*>(x.data()),
                     reinterpret_cast<const uint8_t*>(y.data()), size);
}

bool TryGetOwnerCode(const tCodeValue& value, tCodeValue& owner) {
  owner = value;
  if (value.IsNull()) return false;
  return OwnerCode(owner.GetAsPChar(), owner.Size());
}

tCodeValue GetOwnerCode(const tCodeValue& value) {
  tCodeValue owner;
  TryGetOwnerCode(value, owner);
  return owner;
}
