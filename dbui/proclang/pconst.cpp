// The shared constants and exceptions of the procedural language's run-time.
#include "dbui/proclang/pconst.h"

namespace {
// The length must fit one byte, so a text may have at most 255 characters. Ver3Stamp has 45
// characters and is stored as the byte 45 followed by them, 46 bytes in all.
std::string Stamp(const std::string& text) {
  return std::string(1, static_cast<char>(text.size())) + text;
}
}  // namespace

const std::string Ver3Stamp = Stamp("!!MLM\r\nMerid loadable module 1994 (C).\r\n01.02");
const std::string Ver6Stamp = Stamp("BBMLL\r\nMerid loadable library 1995 (C).\r\n01.01");
const std::string Ver5Stamp = Stamp("77MES\r\nMerid expert system module 1994 (C).");

// The position is the type code, so the order must match the kVt constants: code 9 takes 10 bytes,
// code 22 takes 32, and the references 13 to 21 take 4 each.
const std::array<uint16_t, kVtCount + 1> TypeSize = {0, 1, 1, 2, 2, 4, 6, 4, 8, 10, 256, 1,
                                                     2, 4, 4, 4, 4, 4, 4, 4, 4, 4,  32,  4};

// Indexed like TypeSize. The references 13 to 21 share indNone with the unused index 0, while
// memo, also a reference, has a data type of its own.
const std::array<DataType, kVtCount + 1> CTA = {
    indNone,   indByte,     indShortInt, indWord,    indInteger, indLongInt, indReal, indSingle,
    indDouble, indExtended, indStr,      indBoolean, indDate,    indNone,    indNone, indNone,
    indNone,   indNone,     indNone,     indNone,    indNone,    indNone,    indSet,  indMemo};

// Takes a data type, not a type code: a code must go through CTA first.
bool InLimitedSet(DataType type) {
  switch (type) {
    case indDate:
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
      return true;
    default:
      return false;
  }
}

namespace {
std::string ProcMessage(int32_t code, uint16_t offset, const std::string& text) {
  std::string m = "Ошибка исполняющей системы";
  if (code != 0) {
    m += " код: " + std::to_string(code) + ", смещение в коде: " + std::to_string(offset) + ".\r";
  }
  // With code 0 the text follows the heading directly, with no separator.
  return m + text;
}
}  // namespace

EProcException::EProcException(int32_t code, uint16_t offset, const std::string& text)
    : ESException(ProcMessage(code, offset, text)), code_(code), offset_(offset) {}

EProcUserException::EProcUserException() : EProcException(0, 0, "") { SetExceptionFlag(0, false); }
