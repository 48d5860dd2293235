// Constants shared by the whole run-time of the procedural language: the
// signatures of module and library files, the sizes of the value types and
// their data types in the database layer, the template characters, the set
// of data types that carry bounds in record dialogs, and the exceptions
// through which the run-time reports errors.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/exceptions/exceptions.h"
#include "descriptions/db_const.h"

// Signatures, each as stored: a length byte, then the characters.
extern const std::string Ver3Stamp;  // modules (.MLM)
extern const std::string Ver6Stamp;  // libraries (.MLL)
extern const std::string Ver5Stamp;  // exported; nothing reads or writes it

// Value type codes of the machine (1 .. 23).
inline constexpr uint8_t kVtByte = 1;
inline constexpr uint8_t kVtShortInt = 2;
inline constexpr uint8_t kVtWord = 3;
inline constexpr uint8_t kVtInteger = 4;
inline constexpr uint8_t kVtLongInt = 5;
inline constexpr uint8_t kVtReal = 6;
inline constexpr uint8_t kVtSingle = 7;
inline constexpr uint8_t kVtDouble = 8;
inline constexpr uint8_t kVtExtended = 9;
inline constexpr uint8_t kVtString = 10;
inline constexpr uint8_t kVtBoolean = 11;
inline constexpr uint8_t kVtDate = 12;
inline constexpr uint8_t kVtFirstObject = 13;  // 13 .. 21: object references
inline constexpr uint8_t kVtTable = 17;
inline constexpr uint8_t kVtWrapper = 19;
inline constexpr uint8_t kVtLastObject = 21;
inline constexpr uint8_t kVtSet = 22;
inline constexpr uint8_t kVtMemo = 23;
inline constexpr uint8_t kVtCount = 23;

// Sizes in bytes, indexed by type code (index 0 unused, 0).
extern const std::array<uint16_t, kVtCount + 1> TypeSize;
// The database layer's data type of each type code (index 0: indNone).
extern const std::array<DataType, kVtCount + 1> CTA;

// Whether a type code names an object reference (13 .. 21 and 23).
inline bool IsObjectType(uint8_t type) {
  return (type >= kVtFirstObject && type <= kVtLastObject) || type == kVtMemo;
}

// Template characters: a field position and the decimal point.
inline constexpr char ManChars[] = "*.";
// The data types whose record-dialog fields carry a low and a high bound.
bool InLimitedSet(DataType type);

// A run-time error: the error code and the word offset of the failing
// instruction. The message is "Ошибка исполняющей системы", then for a code
// other than 0 " код: <code>, смещение в коде: <offset>.\r", then the text.
class EProcException : public ESException {
  KALO_EXCEPTION(EProcException, ESException)
 public:
  EProcException(int32_t code, uint16_t offset, const std::string& text);
  int32_t Code() const { return code_; }
  uint16_t Offset() const { return offset_; }

 private:
  int32_t code_;
  uint16_t offset_;
};

// The stop a program asks for itself (codes 512 .. 1024): code 0, offset 0,
// no text, and kept out of the exception log.
class EProcUserException : public EProcException {
  KALO_EXCEPTION(EProcUserException, EProcException)
 public:
  EProcUserException();
};
