/*
 * Picks out, once in the constructor, the tables merged through one combined field and keeps them
 * sorted by name for both lookups. The list is a snapshot: later merges or removals do not reach
 * it.
 */
#include "dbui/forms/designer/merged_tables.h"

#include "dblayer/records/db_utils.h"
#include "dblayer/tables/table.h"

tMergedTableList::tMergedTableList(tTable* Main, int16_t Number) {
  list_.SetSorted(true);
  // Keeps both entries when two tables share a sub-schema name.
  list_.SetDuplicates(dupAccept);
  list_.SetCaseSensitive(true);
  if (Main == nullptr) return;
  for (tTable* sub : Main->SubjectTables())
    if (sub->OwnerLinkField == Number) list_.AddObject(GetSubName(sub), sub);
}

tTable* tMergedTableList::Table(int Index) const { return static_cast<tTable*>(list_.GetObject(Index)); }

tTable* tMergedTableList::Find(const std::string& SubName) const {
  int index = -1;
  return list_.Find(SubName, index) ? Table(index) : nullptr;
}
