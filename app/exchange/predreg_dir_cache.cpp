/*
 * Turns the codes of incoming files into database keys in up to three steps: the answers already
 * held in memory, a query for the exact code, then a map of the whole table by upper-cased code.
 * House parts and modifier types are loaded by the constructor, so their look-ups never query.
 * Both database steps pass over hidden records, and a hit of either is kept under the code as
 * asked. Answers are not read again, so a dictionary changed while the cache lives may go
 * unnoticed.
 */
#include "app/exchange/predreg_dir_cache.h"

#include <set>

#include "core/exceptions/exceptions.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

// Lookup upper-cases the table name before it checks this set, so a new dictionary must be entered
// in capitals, or its first look-up breaks the contract.
const std::set<std::string>& KnownTables() {
  static const std::set<std::string> tables = {
      "ADDR_REG", "ADDROBJ",  "S_DOCUM",  "EXT_DOC",  "S_FMS",    "EXT_FMS",
      "S_KPP",    "EXT_KPP",  "S_PURPOS", "EXT_PURP", "S_SEX",    "EXT_SEX",
      "S_STATE",  "EXT_STAT", "EXT_TPMD", "TYPE_SV",  "EXT_TPSV", "VIS_CATG",
      "EXT_VCTG", "VIS_MULT", "EXT_VMLT", "VIS_PURP", "EXT_VPRP", kHousePartTable};
  return tables;
}

bool IsIntegerType(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftAutoInc ||
         Type == ftLargeint;
}

}  // namespace

bool IsHiddenDictRecord(TDataSet& Rows) {
  for (const char* flag : {"НеВыбирать", "НеПоказыв."}) {
    TField* field = Rows.FindField(flag);
    if (field != nullptr && !field->IsNull() && field->AsBoolean()) return true;
  }
  return false;
}

bool FieldEqualsCondition(TDataSet& Shape, const std::string& Field, const std::string& Value,
                          std::string& Condition) {
  if (!IsIntegerType(Shape.FieldByName(Field)->DataType())) {
    Condition = GetSelectStr(Field, slEqual, Value);
    return true;
  }
  // For an integer column "12A" and "3000000000" both give false, the second because it exceeds 32
  // bits; Condition is then left as it was.
  int64_t number = 0;
  if (!TryStrToInt64(Value, number) || number < INT32_MIN || number > INT32_MAX) return false;
  Condition = GetSelectStr(Field, slEqual, static_cast<int32_t>(number));
  return true;
}

TDataSet* SelectByCode(TCustomConnection* Connection, const std::string& Table,
                       const std::string& Field, const std::string& Code) {
  std::string condition;
  {
    // Opened just to learn the type of the field; the block releases it before the real request is
    // made.
    Owned<TDataSet> shape(OpenEmptyTable(Connection, Table));
    if (!FieldEqualsCondition(*shape, Field, Code, condition)) return nullptr;
  }
  return SelectByReqStr(Connection, Table, condition);
}

TDataBaseDirCache::TDataBaseDirCache(TCustomConnection* Connection) : connection_(Connection) {
  // A fixed part has the key 0 and carries the address field as its name, while a modifier below
  // has its type as key and an empty name: "ЛИТЕРА ДОМА" gives 0 and "ЛитераДома".
  static const std::pair<const char*, const char*> kParts[] = {{"ДОМ", "НомерДома"},
                                                               {"ЛИТЕРА ДОМА", "ЛитераДома"},
                                                               {"КВАРТИРА", "Квартира"},
                                                               {"ЛИТЕРА КВАРТИРЫ", "ЛитераКв"}};
  for (const auto& [code, field] : kParts)
    houseParts_[code] = Entry{Variant(int32_t{0}), field, std::string()};
  Owned<TDataSet> types(OpenTable(connection_, "TP_MD_HS"));
  TField* title = types->FindField("Название");
  for (types->First(); !types->Eof(); types->Next()) {
    const int32_t type = types->FieldByName("ТипМодфДом")->AsInteger();
    modifierTypes_.push_back(type);
    shortNames_[type] = types->FieldByName("КорНазв")->AsString();
    // House parts are matched exactly as asked, so titles are upper-cased here and callers must
    // pass capitals. A repeated title replaces the earlier entry.
    if (title != nullptr && !title->IsNull())
      houseParts_[os::UpperCase1251(title->AsString())] =
          Entry{Variant(type), std::string(), std::string()};
  }
}

std::string TDataBaseDirCache::ModifierShortName(int32_t Type) const {
  const auto found = shortNames_.find(Type);
  return found == shortNames_.end() ? std::string() : found->second;
}

bool TDataBaseDirCache::Lookup(const std::string& Table, const std::string& KeyField,
                               const std::string& NameField, const std::string& CodeField,
                               const std::string& Code, Variant& Key, std::string& Name,
                               std::string* StoredCode) {
  const std::string table = os::UpperCase1251(Table);
  Contract(KnownTables().count(table) != 0, "TDataBaseDirCache: неизвестный справочник");
  const auto answer = [&](const Entry& Found) {
    Key = Found.Key;
    Name = Found.Name;
    if (StoredCode != nullptr) *StoredCode = Found.Code;
    return true;
  };
  // Neither KeyField nor NameField is part of the map key, so a table and code field must be asked
  // with the same pair every time.
  CodeMap& codes = table == kHousePartTable ? houseParts_ : tables_[table + "\n" + CodeField];
  if (const auto found = codes.find(Code); found != codes.end()) return answer(found->second);
  if (table == kHousePartTable) return false;
  const auto entryOf = [&](TDataSet& Rows) {
    return Entry{Rows.FieldByName(KeyField)->AsVariant(),
                 NameField.empty() ? std::string() : Rows.FieldByName(NameField)->AsString(),
                 Rows.FieldByName(CodeField)->AsString()};
  };
  {
    Owned<TDataSet> rows(SelectByCode(connection_, table, CodeField, Code));
    if (!rows) return false;
    // Several records may share a code; the first one not hidden answers, and if all are hidden
    // the search goes on below.
    for (rows->First(); !rows->Eof(); rows->Next()) {
      if (IsHiddenDictRecord(*rows)) continue;
      return answer(codes.emplace(Code, entryOf(*rows)).first->second);
    }
  }
  if (table == "ADDROBJ" || table == "ADDR_REG") return false;
  const std::string key = table + "\n" + CodeField;
  auto folded = folded_.find(key);
  // The empty map is stored before the table is read. For an integer column it stays empty, so
  // later misses end here without opening the table again.
  if (folded == folded_.end()) {
    folded = folded_.emplace(key, CodeMap()).first;
    Owned<TDataSet> rows(OpenTable(connection_, table));
    TField* code = rows->FieldByName(CodeField);
    if (IsIntegerType(code->DataType())) return false;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      if (IsHiddenDictRecord(*rows) || code->IsNull()) continue;
      // The first record of a code wins, as in the exact look-up.
      folded->second.emplace(os::UpperCase1251(code->AsString()), entryOf(*rows));
    }
  }
  const auto found = folded->second.find(os::UpperCase1251(Code));
  if (found == folded->second.end()) return false;
  // Kept under the spelling asked for: after "ПАСПОРТ" has matched a stored "Паспорт", the next
  // "ПАСПОРТ" is answered by the first map, and StoredCode still gets "Паспорт".
  return answer(codes.emplace(Code, found->second).first->second);
}
