// What the integrity check and its correction routines share: the protocol's
// line forms, datasets of the damaged records, and deletion that goes past
// the rights tables' triggers (a repair must not cascade: deleting one of two
// concrete parts would take the shared abstract part with it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/object.h"

class tASubd;
class TDataSet;
class TMeridDB_Connection;
class TMeridDB_Table;
class TStream;

namespace safety {

// "РазрабРоли" values.
inline constexpr int32_t kRegionalAdmin = 1;
inline constexpr int32_t kLocalAdmin = 2;
inline constexpr int32_t kDeveloper = 3;
inline constexpr char kDeveloperField[] = "РазрабРоли";
inline constexpr char kActionObjectField[] = "ОбъектДств";
inline constexpr int kProtocolWidth = 74;

// The concrete parts of action objects, in the order they are looked up,
// with the kind RTOBJ gives them and where their names come from.
struct TConcretePart {
  const char* Table;
  int32_t Kind;
  const char* Field;
  const char* NameTable;
  const char* NameField;
};
inline constexpr TConcretePart kConcreteParts[] = {
    {"RTOBJALG", 1, "КодАлгорС", "RTALGS", "НазвАлгорС"},
    {"RTOBJTAB", 2, "КодТаблицы", "S_TABLES", "Название"},
    {"RTOBJDSK", 3, "КодМеню", "DESKMENU", "ИмяЭлемент"},
};

// The roles and their links as stored.
struct TRoles {
  std::map<int32_t, int32_t> Use;                          // role -> "ВидПримен"
  std::map<int32_t, int32_t> Developer;                    // role -> "РазрабРоли"
  std::unordered_map<int32_t, std::vector<int32_t>> Subs;  // role -> sub-roles
};
TRoles ReadRoles(tASubd* Database);

// Text followed by CR LF.
void Line(TStream* Protocol, const std::string& Text = std::string());
// Text wrapped at the protocol's width with an indent.
void Wrapped(TStream* Protocol, const std::string& Text, int Indent);
// The codes joined by ", ", wrapped with an indent of 2.
void Codes(TStream* Protocol, const std::vector<int32_t>& Codes);
// "  [code] name" of the current RTROLES record (name trimmed).
std::string RoleLine(TDataSet* Role);

// The field's integer, 0 when empty or missing.
int32_t IntOf(TDataSet* DataSet, const char* Field);

// An open dataset of Table holding the records for which Keep answers true
// (the others are excluded from its selection), positioned on the first.
Owned<TMeridDB_Table> RecordsWhere(TMeridDB_Connection* Connection, const std::string& Table,
                                   const std::function<bool(TDataSet*)>& Keep);
// Deletes the records of DataSet (a TMeridDB_Table) for which Drop answers
// true, through the data layer; the number deleted. DataSet is refreshed.
int DeleteWhere(TDataSet* DataSet, const std::function<bool(TDataSet*)>& Drop);
// The codes of Field over every record of DataSet, in its order.
std::vector<int32_t> CodesOf(TDataSet* DataSet, const char* Field);

}  // namespace safety
