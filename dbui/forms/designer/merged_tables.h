// The tables merged into a table object through one field of its combined
// record, by their sub-schema names.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/classes/lists.h"

class tTable;

class tMergedTableList : public TSBaseClass {
  KALO_CLASS(tMergedTableList, TSBaseClass)
 public:
  // The tables of Main merged through its combined field Number (a table
  // whose reference field number is Number); empty for nil.
  tMergedTableList(tTable* Main, int16_t Number);

  int Count() const { return list_.Count(); }
  // Sorted by name.
  std::string Name(int Index) const { return list_.Get(Index); }
  tTable* Table(int Index) const;
  // The merged table of that sub-schema; nil when none.
  tTable* Find(const std::string& SubName) const;

 private:
  TStringList list_;
};
