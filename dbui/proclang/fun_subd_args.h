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
// A field named by S name and marker 10, or by W number and another marker
// (the marker is popped first).
struct FieldRef {
  bool ByName = false;
  std::string Name;
  int32_t Number = 0;
};
FieldRef PopFieldRef(TProcLang& m);
// The field's number in `record`; error 9 when it has none.
int16_t FieldOf(TProcLang& m, tIARecord* record, const FieldRef& ref);
// P record (a table stands for its record), then the field; an empty record
// is error 7, a field not found error 9.
std::pair<tIARecord*, int16_t> PopSpecField(TProcLang& m);

}  // namespace funsubd
