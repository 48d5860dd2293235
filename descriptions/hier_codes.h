// Hierarchical codes of codifier tables: a code is a short byte string in
// which byte i is the number (1 to 255) of the entry at level i + 1 within
// its parent; a zero byte ends the code and every byte after it is zero. The
// root code has level 0. The raw routines work on a buffer and its length;
// `tCodeValue` wraps a code with its dotted text and variant forms.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/variant.h"

// The relation of code A to code B.
enum CompCodeType : uint8_t {
  ccAncestor,
  ccDirectAncestor,
  ccBrother,
  ccHeir,
  ccDirectHeir,
  ccStrange,
  ccEqual
};

// A zero-filled buffer of `length` bytes (the root code); raises a logged
// EError naming the length when it cannot be allocated.
void NewCode(uint8_t*& buffer, int length);
void FreeCode(uint8_t*& buffer);
// Makes the code the root.
inline void ROOT(uint8_t* code) { code[0] = 0; }
// The number of leading non-zero bytes, at most `length`.
int CodeLevel(const uint8_t* code, int length);
// The code becomes its parent: false for the root.
bool OwnerCode(uint8_t* code, int length);
// The relation of A to B over `length` bytes of each.
CompCodeType CompareCode(const uint8_t* a, const uint8_t* b, int length);

// A code value. Null is an empty byte string or one of 256 bytes or more; a
// value made null holds 256 zero bytes.
class tCodeValue {
 public:
  static constexpr size_t kNullMarkerSize = 256;
  static constexpr int32_t kDefaultPosPerPart = 3;

  tCodeValue() = default;

  // The length of the byte string; 0 for a null value.
  int Size() const;
  // Digits per level in the text form; 0 (not set) reads as 3.
  int32_t PosPerPart() const { return posPerPart_ == 0 ? kDefaultPosPerPart : posPerPart_; }
  void SetPosPerPart(int32_t value) { posPerPart_ = value; }
  bool IsNull() const { return bytes_.empty() || bytes_.size() >= kNullMarkerSize; }
  int Level() const;

  void SetNullValue() { bytes_.assign(kNullMarkerSize, '\0'); }
  // n zero bytes: a root code of length n.
  void SetEmptyValue(int n) { bytes_.assign(static_cast<size_t>(n < 0 ? 0 : n), '\0'); }
  // The code bytes; an empty value is made null first.
  uint8_t* GetAsPChar();
  // An empty string makes the value null.
  void SetAsRawString(const std::string& bytes);
  const std::string& GetAsRawString() const { return bytes_; }
  // Empty for null; else every byte as a decimal number padded with "0" to
  // PosPerPart digits, joined by "." (trailing zero levels included).
  std::string GetAsString() const;
  // An empty text makes the value null; else one byte per "."-separated
  // level, and PosPerPart becomes the number of characters before the first
  // dot (the whole text for a single level). Raises EConvertError for a text
  // that is not a code.
  void SetAsString(const std::string& text);
  // Null for null; else an array of the bytes.
  Variant GetAsVariant() const;
  // Null (or empty) makes the value null; else the array's bytes.
  void SetAsVariant(const Variant& value);
  // Increments the byte at the 1-based position unless it is at its maximum
  // (0xFE at position 1, else 0xFF); false for a position below 1, beyond
  // the code or at the maximum.
  bool TryIncrement(int position);

 private:
  std::string bytes_;
  int32_t posPerPart_ = 0;
};

tCodeValue StrToCodeValue(const std::string& text);
tCodeValue VariantToCode(const Variant& value);
tCodeValue EmptyCodeValue(int n);
// ccEqual when both are null; else CompareCode over the smaller size when
// both are set, over the size of the set one otherwise (a null value's bytes
// read as zeros).
CompCodeType CompareCodeValues(const tCodeValue& a, const tCodeValue& b);
// owner := the parent of value; false for a root.
bool TryGetOwnerCode(const tCodeValue& value, tCodeValue& owner);
// The parent code; the value itself for a root.
tCodeValue GetOwnerCode(const tCodeValue& value);
