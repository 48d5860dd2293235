#include "app/exchange/territory_dictionary_cache.h"

#include "app/exchange/predreg_dir_cache.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

struct TTerritoryDictionary {
  const char* Table;
  const char* CodeField;
  const char* KeyField;
};

// "S_SEX" is not read: its codes are fixed (below).
constexpr TTerritoryDictionary kDictionaries[] = {
    {"S_DOCUM", "КодППОТер", "КодВидДок"},  {"S_STATE", "Альфа3", "КодГос-ва"},
    {"S_PROF", "КодППОТер", "КодПрофес"},   {"VIS_CATG", "КодППОТер", "Категория"},
    {"VIS_MULT", "КодППОТер", "Кратность"}, {"GR_PURP", "КодППОТер", "КодЦелиВиз"},
    {"S_KPP", "КодППОТер", "КодКПП"},       {"S_PURPOS", "КодППОТер", "КодЦели"},
    {"S_FMS", "КодППОТер", "КодОргФМС"}};

bool IsTrue(TDataSet& Rows, const char* Field) {
  TField* f = Rows.FindField(Field);
  return f != nullptr && !f->IsNull() && f->AsBoolean();
}

}  // namespace

TTerritoryDictionaryCache::TTerritoryDictionaryCache(TCustomConnection* Connection) {
  tables_["S_SEX"] = {{"М", 1}, {"M", 1}, {"Ж", 2}, {"F", 2}};
  for (const TTerritoryDictionary& d : kDictionaries) {
    auto& codes = tables_[d.Table];
    Owned<TDataSet> rows(OpenTable(Connection, d.Table));
    TField* code = rows->FieldByName(d.CodeField);
    TField* key = rows->FieldByName(d.KeyField);
    const bool states = std::string(d.Table) == "S_STATE";
    for (rows->First(); !rows->Eof(); rows->Next()) {
      if (IsHiddenDictRecord(*rows) || code->IsNull() || key->IsNull()) continue;
      // Alternative names of a state share its code with the main record.
      if (states && IsTrue(*rows, "АльтНазв.")) continue;
      const std::string text = code->AsString();
      // The first record of a code wins.
      // Compared without regard to letter case: the files' codes arrive
      // upper-cased, dictionaries keep them as typed.
      if (!text.empty()) codes.emplace(os::UpperCase1251(text), key->AsInteger());
    }
  }
}

int32_t TTerritoryDictionaryCache::Lookup(const std::string& Table, const std::string& Code) const {
  const auto table = tables_.find(Table);
  Contract(table != tables_.end(), "TTerritoryDictionaryCache: нет справочника " + Table);
  const auto found = table->second.find(os::UpperCase1251(Code));
  return found == table->second.end() ? 0 : found->second;
}
