// The dictionary cache of one pre-registration import run: the coded values
// of the incoming files resolved through the database's dictionaries, each
// found code read from the database once per run.
//
// Besides the tables it also keeps the house parts of an address (the
// built-in dictionary "S_HOUSEPART": the four fixed parts and every
// house-modifier type of "TP_MD_HS"), read when the cache is made.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/rtl/variant.h"

class TCustomConnection;
class TDataSet;

inline constexpr char kHousePartTable[] = "S_HOUSEPART";

// An open dataset of the records of Table whose Field equals Code, the
// condition built for the field's own type (the code travels as a quoted
// value of the request, never as request text); nullptr when Code cannot be
// a value of an integer field.
TDataSet* SelectByCode(TCustomConnection* Connection, const std::string& Table,
                       const std::string& Field, const std::string& Code);
// The request text of the condition that Field of Shape's table equals
// Value, built for the field's own type; false when Value cannot be a value
// of an integer field.
bool FieldEqualsCondition(TDataSet& Shape, const std::string& Field, const std::string& Value,
                          std::string& Condition);

// True when the current record of a dictionary is hidden from choice: its
// "НеВыбирать" or "НеПоказыв." is true (a table without them hides nothing).
bool IsHiddenDictRecord(TDataSet& Rows);

class TDataBaseDirCache : public TSBaseClass {
  KALO_CLASS(TDataBaseDirCache, TSBaseClass)
 public:
  // Connection must outlive the cache; its database must have "TP_MD_HS"
  // (its "Название", when missing, gives no modifier a code).
  explicit TDataBaseDirCache(TCustomConnection* Connection);

  // The record of Table whose CodeField equals Code, hidden records
  // ("НеВыбирать" or "НеПоказыв." true) left out: Key gets its KeyField,
  // Name its NameField as text (empty when NameField is empty). False when
  // there is none; a miss is not cached. Contract: Table (any letter case)
  // is one of the dictionaries of the import. A code that no record holds
  // as it stands is looked for again without regard to letter case (the
  // files' values arrive upper-cased, dictionaries keep names as typed),
  // except in the address registers, whose codes are identifiers;
  // StoredCode, when given, gets the code as the record holds it.
  bool Lookup(const std::string& Table, const std::string& KeyField, const std::string& NameField,
              const std::string& CodeField, const std::string& Code, Variant& Key,
              std::string& Name, std::string* StoredCode = nullptr);

  // The house-modifier type codes in table order, and the short name of one.
  const std::vector<int32_t>& ModifierTypes() const { return modifierTypes_; }
  std::string ModifierShortName(int32_t Type) const;

  TCustomConnection* Connection() const { return connection_; }

 private:
  struct Entry {
    Variant Key;
    std::string Name;
    std::string Code;  // as stored
  };
  using CodeMap = std::map<std::string, Entry>;

  TCustomConnection* connection_;
  // By table and code field: one table (the address objects) is looked up
  // by two different codes, which must not answer for each other.
  std::map<std::string, CodeMap> tables_;
  // The same by upper-cased code, read whole at the first miss of a table.
  std::map<std::string, CodeMap> folded_;
  CodeMap houseParts_;
  std::map<int32_t, std::string> shortNames_;
  std::vector<int32_t> modifierTypes_;
};
