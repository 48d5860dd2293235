// The argument readers the database functions share (fun_subd*.cpp): names
// from OEM text, Boolean results, tables and the short field form of a
// record. Each raises the module's error for an argument that does not fit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "dbui/proclang/proc_lang.h"

class tIARecord;
class tTable;

namespace funsubd {

inline constexpr uint16_t kPeEmptyObject = 7;
inline constexpr uint16_t kPeTypeMismatch = 8;
inline constexpr uint16_t kPeNoField = 9;
inline constexpr uint16_t kPeNoCapability = 12;
// The marker byte of a field given by name.
inline constexpr uint8_t kByName = 10;

// A string argument in ANSI.
std::string PopName(TProcLang& m);
void PushBool(TProcLang& m, bool value);
// A table argument; an empty reference is error 7 "Неверный параметр
// (таблица)", another object error 4.
tTable* PopTable(TProcLang& m);
// P record (a table stands for its record), then S name and marker 10 or W
// number and another marker; an empty record is error 7, a field not found
// error 9.
std::pair<tIARecord*, int16_t> PopSpecField(TProcLang& m);

}  // namespace funsubd
