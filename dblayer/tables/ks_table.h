// Table objects over engine tables:
// - `TAKsTable`, a cursor over an engine result (its selection) of one
//   engine table, read through a row stream (`tksReadStream`). It has its own
//   result (the rows the cursor walks) and, when sorted, a relation result
//   beside it (the unsorted selection it was sorted from); relational
//   operations work on the relation result when there is one. The table
//   object owns both results.
// - `TKsTable` adds writing of rows, the sort-key table and the refresh of
//   the selection after changes; `TVKsTable` is a read-only variant.
// The free routines make the basic results of a table (all records, empty),
// recovering from handle exhaustion, and raise errors naming the tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dblayer/tables/str_subd_table.h"
#include "descriptions/db_const.h"
#include "engine/ks.h"

class tAHandler;
class tksReadStream;

// Sent to a table object whose selection was replaced (data: the table).
inline constexpr std::string_view kEvTableResultChanged = "JM2ZWDR4P";

class TAKsTable : public tStrSubdTable {
  KALO_CLASS(TAKsTable, tStrSubdTable)
 public:
  // Over `record` (taken as in tTable) of the engine table `handle` (not
  // owned); the selection comes with BCBChange.
  TAKsTable(tIARecord* record, tKsTable handle);
  // Closes the reader, frees the read stream and both results.
  ~TAKsTable() override;

  // Writing rows is for the descendants: here refused with EDBException 17.
  int32_t AddDomain() override;
  void DeleteDomain(int32_t position) override;
  void EditDomain(int32_t position) override;
  int32_t tItemNum() override;
  int WhatData() override { return kDataEngine; }
  void ItemScan() override;
  void UpdateChange() override;

  // The length of a row as a scan reads it into the buffer; 0 without a
  // read stream.
  uint16_t RowBytes() const;
  // Rows first .. first + count - 1 of the selection (1-based, within it)
  // into `out` (count x RowBytes() bytes), as a scan would read each into
  // the buffer, through the read-ahead view when there is one. Nothing else
  // of a scan happens: merged tables are not positioned, nobody is told and
  // Position stays. A row longer than the buffer raises a logged EError; a
  // failed or short engine read raises.
  void ReadRows(int32_t first, int32_t count, char* out);

  void AccessOp();
  void AccessClose();
  tKsResult GetPBCB() const { return ownResult_; }
  tKsResult GetRelBCB() const { return relResult_ != nullptr ? relResult_ : ownResult_; }
  bool TwoBCBActive() const { return relResult_ != nullptr; }
  // Grows whenever the selection's result is replaced or brought up to
  // date in place: what was read through the old one may differ.
  uint64_t ResultChanges() const { return resultChanges_; }
  tKsTable TableHandle() const { return tableHandle_; }

  // Takes `result` as the own result (freeing a different old one), sizes
  // the read stream to its rows, goes to row 1 and announces the change.
  void BCBChange(tKsResult result);
  // A new selection; sorting tables sort it first.
  virtual void ChangeResetClearBCB(tKsResult result) { BCBChange(result); }
  // Brings the selection in place up to this station's own writes inside
  // its transaction, with record `added` joining it (0: none), and then
  // goes on as BCBChange: true when done, false when the selection needs a
  // new result instead (a snapshot from before the transaction, deletions,
  // a sorted selection, two results, a joined table).
  bool AdvanceOwn(int32_t added);

  // The physical record number of the row at Position; -1 for a joined
  // table or an empty selection.
  virtual int32_t ConvPosToFiz();
  // The 1-based position of record `recNo` in the selection; -1 when joined
  // or not in it; a negative engine status as it is.
  virtual int32_t ConvFizToPoz(int32_t recNo);
  // out := the relation result `operation` `operand`.
  void AddResult(tKsResult& out, tKsResult operand, lOperation operation);
  // Refreshes an obsolete selection (and, while nothing changed, the merged
  // engine tables); true when anything changed.
  virtual bool Touch();
  // Whether the table changed since this selection's snapshot (by another
  // station, or a commit of another selection); nothing is brought up to
  // date. False for a selection without a snapshot.
  bool Obsolete() const;
  // The selection becomes all records (merged engine tables too).
  virtual void KeyRecovery();
  // An empty selection becomes all records, any other its complement.
  void Complement();
  // The largest / smallest value of `field` in the selection into `buffer`
  // (the field's length).
  void MaxKeyValue(void* buffer, int16_t field);
  void MinKeyValue(void* buffer, int16_t field);
  // Re-applies standing restrictions; none here.
  virtual void Filters() {}
  // Merges into this table, at the first level, tables of the sub-schemas
  // merged into `source` (a table of the same sub-schema and database).
  void CopyMerge(TAKsTable* source);
  // The owner handler's RaiseKsError (status); without one an EKSException.
  void RaiseAccError(int32_t status) const;
  // Keeps the engine table of `handle` open (through a handle of its own)
  // as long as this table object: a joined table's results read the
  // records of the other table, whose handler may close first.
  void HoldTable(tKsTable handle);

  bool NotConvertEdit = false;
  bool Sorted = false;

 protected:
  // The relation result := `result` (a different old one freed); when it is
  // the own result, the own result field lets go of it.
  void SetRelResult(tKsResult result);
  // Lets go of the relation result without freeing it.
  tKsResult TakeRelResult();
  tKsResult relResult_ = nullptr;
  tKsResult ownResult_ = nullptr;
  uint64_t resultChanges_ = 0;

 private:
  // The length of a row of the own result.
  int32_t RowLength();
  void SetReadStream(uint16_t rowLength);

  tKsTable tableHandle_;
  std::vector<tKsTable> heldTables_;
  tksReadStream* rowStream_ = nullptr;  // the read stream or the one under the view
  bool resultOpen_ = false;
};

class TKsTable : public TAKsTable {
  KALO_CLASS(TKsTable, TAKsTable)
 public:
  TKsTable(tIARecord* record, tKsTable handle);

  // Writes the buffer over the row at `position` (a record number with
  // NotConvertEdit); the position moves past it.
  void EditDomain(int32_t position) override;
  // Refresh of the selection after each write of this object (touched at
  // once when set).
  void SetChSel(bool value);
  // The switches alone, nothing touched.
  void SetRefreshSelection(bool value) { refreshSelection_ = value; }
  void SetTotalFlag(bool value) { total_ = value; }
  bool ChSel() const { return refreshSelection_; }
  // Back to one unsorted result.
  void SetOneBCB();
  // `result` becomes the relation result.
  void BCBRelChange(tKsResult result) { SetRelResult(result); }
  // Bit 3 of the description's flags: deletion takes referring records too.
  void SetTotal();
  bool Total() const { return total_; }
  // How many sort keys the table has room for.
  int CalcNumSortField();
  // An empty sort-key table of CalcNumSortField entries; not sorted.
  void SetSortTbl();
  void FreeSortTbl();
  const std::vector<int16_t>& SortKeys() const { return sortKeys_; }
  // Reads record `recNo` straight from the engine into the buffer.
  void phItemGet(int32_t recNo);

 protected:
  // The sort keys in use (field numbers, negative descending) and the room.
  std::vector<int16_t> sortKeys_;
  int sortRoom_ = 0;

 private:
  bool refreshSelection_ = true;
  bool total_ = false;
};

class TVKsTable : public TAKsTable {
  KALO_CLASS(TVKsTable, TAKsTable)
 public:
  using TAKsTable::TAKsTable;
  // Adds nothing: -1.
  int32_t AddDomain() override { return -1; }
};

// Runs `call` (an engine call over `table`) and, while it answers -60 (too
// few handles), closes unused table handlers of every open database with
// limits 64 down to 35 and tries again: 30 closes at most, then the status
// stands. Nothing is closed when `table` has no handler. Returns the last
// status.
int32_t RetryOnFewHandles(tKsTable table, const std::function<int32_t()>& call);
// The same keeping `keep` (nil: nothing is closed).
int32_t RetryOnFewHandles(tAHandler* keep, const std::function<int32_t()>& call);
// A new result of all records / no records of the table; failures raise
// with the table's name.
void GetAllRecBCB(tKsTable table, tKsResult& result);
void GetEmptyBCB(tKsTable table, tKsResult& result);
std::string GetTableName(tKsTable table);
[[noreturn]] void RaiseKSTableError(int32_t status, tKsTable table);
// Raises with the names of all tables of the result joined by ",".
[[noreturn]] void RaiseMabError(int32_t status, tKsResult result);
// Re-derives the selection from the table's current records.
void DirtyTouch(TAKsTable* table);
