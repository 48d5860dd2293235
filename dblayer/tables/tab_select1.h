// `TTabSelect1`: the engine table whose selection can be narrowed, widened
// and combined: key searches by condition, range and wildcard, selection by
// a list of key values, transfers of a selection to a related table and up
// to the owners of a merge, logic operations and sorting by own fields.
//
// Every selecting operation takes a logic operation: with opAnd the
// condition is evaluated within the current selection and its outcome is
// the selection; with any other the condition is evaluated over the whole
// table and combined with the selection by that operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/tables/ks_table.h"

class tResMaster;

// The component record that the next field lookup by name uses (at most 8
// characters); cleared by that lookup.
extern std::string dbase3_SubName;

// One level of a chain of merges: the table merged there and the table
// whose record holds the field it is merged through.
struct tSubPathEntry {
  tTable* Owner = nullptr;
  tTable* Merged = nullptr;
};

class TTabSelect1 : public TKsTable {
  KALO_CLASS(TTabSelect1, TKsTable)
 public:
  using TKsTable::TKsTable;

  // The field of `name` (cut to 10), or a value below 1.
  int16_t GetFieldFN(const std::string& name);
  // The same; a missing field raises EDBException 15.
  int16_t GetExistFieldFN(const std::string& name);

  // Key number: the field; 0 for an empty name; "RowPos" the row position
  // within the own result (which it replaces without combining).
  void KeySelect(lOperation operation, Select condition, const std::string& fieldName,
                 const void* key);
  // Record `recNo` joins the selection (requests and all) as the table
  // stands now: in place when the selection follows this transaction's own
  // writes (AdvanceOwn), else by a search of the table now. A widening
  // KeySelect searches at the selection's snapshot, which does not hold a
  // record written since: one this station added through a table object
  // that does not follow its changes (made inside a transaction), or one
  // another station added.
  void JoinRecord(int32_t recNo);
  void KeyRange(lOperation operation, Range range, const std::string& fieldName, const void* first,
                const void* second);
  void KeyWildCard(lOperation operation, const std::string& fieldName, const std::string& pattern,
                   bool ignoreCase);
  // The physical number of the first record of the selection whose field
  // matches `pattern` (the record a copy narrowed by KeyWildCard with opAnd
  // would show first), 0 when none; the selection stays as it is. -1 when
  // it cannot be told without that copy: a joined or sorted selection, or a
  // field of a merged table.
  int32_t FirstWildCard(const std::string& fieldName, const std::string& pattern, bool ignoreCase);
  // The records whose field value occurs from `low` to `high` times.
  void KeyValuesByCount(lOperation operation, const std::string& fieldName, int32_t low,
                        int32_t high);
  // A new table object over the distinct values of the field in the
  // selection (of the merged table holding it); nil for a missing field.
  TAKsTable* KeyList(const std::string& fieldName);
  // The records whose field value occurs in field 1 of `keyList`.
  virtual void KeyFromList(lOperation operation, const std::string& fieldName, TAKsTable* keyList);
  void LogicOper(lOperation operation, TAKsTable* other);
  // Carries `other`'s selection to this table through own field = other
  // field.
  void TransferPrim(lOperation operation, const std::string& otherField,
                    const std::string& ownField, TTabSelect1* other);
  void TransferList(lOperation operation, const std::string& fieldName, TTabSelect1* other);
  // The same on a copy of this table (CopyTable), which is returned; nil
  // when no copy is made.
  TTabSelect1* NewTransferPrim(lOperation operation, const std::string& otherField,
                               const std::string& ownField, TTabSelect1* other);
  TTabSelect1* NewTransferList(lOperation operation, const std::string& fieldName,
                               TTabSelect1* other);
  // Carries this table's selection up through every owner of its merge.
  void TransferToOwnerTable(lOperation operation);
  // The chain of merges from this table up to the top owner, one entry a
  // level, the lowest first; empty for a table merged into none.
  std::vector<tSubPathEntry> GetSubPath();

  // Adds a sort key, effective at the next Sort. Refused on a sorted table,
  // for a field outside 0..field count, for a field already a key, and
  // beyond the room of the sort-key table.
  void SetSortFieldByNum(int16_t field, SortType direction);
  void SetSortField(const std::string& name, SortType direction);
  void Sort();
  void UnSort();

  void ChangeResetClearBCB(tKsResult result) override;
  // Adds the buffer as a new record: its number, -1 for a joined table.
  // With refresh selection set, the new record joins the selection.
  int32_t AddDomain() override;
  // A copy of this table object; none here.
  virtual TTabSelect1* CopyTable() { return nullptr; }
  // Consumes the update reports of the restrictions' source tables (and
  // refreshes on one), then answers and clears the pending flag.
  bool IsUpdate() override;
  // With a restriction master: all records again, every restriction
  // re-applied and sorted as before.
  void Filters() override;

  // The standing restrictions (made and freed by the descendant).
  tResMaster* ResMaster = nullptr;

 protected:
  // Installs the outcome of a relational operation (owned from here on).
  void AfterRelation(tKsResult outcome, lOperation operation);
  // A field of a merged table: the operation runs there (opAnd), is carried
  // up here, and the merged table shows all records again. False for an
  // own field.
  bool OnMergedField(int16_t field, lOperation operation,
                     const std::function<void(TTabSelect1* sub, const std::string& name)>& run);

 private:
  void Search(lOperation operation, int16_t condition, const std::string& fieldName,
              const void* first, const void* second,
              const std::function<void(TTabSelect1* sub, const std::string& name)>& onMerged);
  // out := `source` ordered by the sort keys; 0 or a negative status.
  int32_t KsSort(tKsResult source, tKsResult& out);
  // The same for keys on fields of merged tables: the records of `source`
  // merged with copies of the merged tables, the merge sorted, and this
  // table's records taken in that order (a list).
  int32_t SortByMergedFields(tKsResult source, tKsResult& out);
  int16_t GetShift(int16_t field);
  int IsInArray(int16_t field) const;
};
