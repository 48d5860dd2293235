// Projection by a group of fields: a table's selection narrowed to the
// records whose values in a group of fields also occur, as one
// combination, in the records of another table (guests whose surname, name
// and birth date stand in another list). One field of the same type is one
// engine transfer; a group goes through the pairwise scan of sorted results
// (sort_scan.h), first narrowed cheaply through two temporary tables that
// hold a check sum of each record's group values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/db_const.h"

class TObject;
class TTabSelect1;
class tProgress;

// The projection's options.
struct tTransferFields {
  // Keep the records that have a partner, decided per row.
  bool MatchMode = false;
  // The last field pair compares the years of two dates only.
  bool YearFlag = false;
  bool ShowProgress = false;
  // Skip the check-sum restriction.
  bool NoPreRestriction = false;
  std::string Title;
  // A caller's progress window (not owned), or nil.
  tProgress* Progress = nullptr;
  // A path of two tables (not owned), or nil: the table and the table
  // linked to it through the first entry's leaving field and the second
  // entry's arriving field. Group fields of the table numbered beyond its
  // field count continue into the linked table's fields.
  const tTransferInfo* LinkPath = nullptr;
};

// A field list on the description of `obj` with one entry per name (each
// cut to 10 characters); a name that is not a field raises as ExistField
// does. The caller frees it with DisposeFieldList.
PFieldList BuildFieldsList(TObject* obj, const std::vector<std::string>& names);

// Narrows `table` to the records whose listed fields' values occur in
// `other` (options may be nil: every flag off). Wrong tables, lists or
// fields raise a logged EError; a field over 256 bytes is refused naming
// the field and the table. Everything made for the call (copies, temporary
// tables and their schema fields) is gone afterwards, also when it raised.
void TransferFields(TTabSelect1* table, TTabSelect1* other, const tFieldList* list,
                    const tFieldList* otherList, const tTransferFields* options);

// TransferFields over field lists built from names (`otherNames` for the
// other table).
void SelectAliasKeyIn(TTabSelect1* table, TTabSelect1* other, const std::vector<std::string>& names,
                      const std::vector<std::string>& otherNames, bool matchMode, bool yearFlag,
                      const std::string& title, bool showProgress, tProgress* progress);
void SelectKeyIn(TTabSelect1* table, TTabSelect1* other, const std::vector<std::string>& names,
                 bool matchMode, bool yearFlag, const std::string& title, bool showProgress,
                 tProgress* progress);
