// The engine's public interface: the one header that the layers above
// include. Plain functions whose names begin with `ks`; every one returns a
// signed 16-bit status (0 success, a negative code a failure whose text
// ksMessage gives) unless it says otherwise, and none of them raises.
//
// A thread works with the engine through its own context: ksCreate makes one
// (the first one of a thread becomes the thread's context), ksInit starts it
// with the start parameters, ksShut frees it. Every function that needs the
// context returns -87 while the thread has none or an inactive one. When the
// engine fails, the thread's error record (ksExtError) tells more; the
// layers above raise EKSException for a failed call.
//
// Contexts, tables and transactions are handed out as opaque handles; nil
// (nullptr) is never a valid one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "engine/base/ks_records.h"
#include "engine/base/ks_types.h"
#include "platform/rtl/delegate.h"

struct tKsContextObject;
using tKsContextRef = tKsContextObject*;
struct tKsTransObject;
// A running transaction.
using tKsTrans = tKsTransObject*;
struct tKsTableObject;
// A table handle. Several handles may refer to one open table.
using tKsTable = tKsTableObject*;

using tElementArray = std::vector<ELEMENT>;
using tHandleAr = std::vector<tKsTable>;

// Compares two values of an element in key order: negative, 0 or positive.
using tCompareMethod = Delegate<int(const void* a, const void* b)>;

// What ksTableInfo tells of an open table.
struct tTableInfo {
  std::string Folder;  // with its closing separator
  std::string Name;    // file name without extension
  int16_t FieldCount = 0;
  int16_t KeyCount1 = 0;     // group keys
  int16_t KeyCount2 = 0;     // substring keys
  int32_t RecordLength = 0;  // without the 3-byte record number
  int32_t OpenMode = 0;
};

// The record counts of a table as its change journal has them now.
struct STATT {
  int32_t PermCount = 0;  // records in the permanent part
  int32_t AddCount = 0;   // added in the journal
  int32_t ModCount = 0;   // changed in the journal
  int32_t DelCount = 0;   // deleted in the journal
  int32_t SurrogateCounter = 0;
};

// Contexts ------------------------------------------------------------------

// context := a new, inactive context; it becomes the thread's context when
// the thread has none. Always 0.
int16_t ksCreate(tKsContextRef& context);
// Takes `params` (when not nullptr; with AutoCache the computed cache limits
// are written back into it) and starts the context: the temporary folder is
// made or emptied. The context is active only on success.
int16_t ksInit(tKsContextRef context, INIT* params);
// Frees the context (nothing for nil) and clears the variable; the thread
// whose context it was has none afterwards.
void ksShut(tKsContextRef& context);
// The thread has an active context.
bool IsKsInstalled();
// The thread has an active context started with the exclusive mode bit.
bool IsKsExclusiveInstalled();
// True once after the engine closed and reopened its files because of an
// invalid handle (a lost connection); the call clears it.
bool WasFatalKsError();
// Asks the file operations of `context` to stop with a user break. The one
// function meant for another thread than the context's.
void ksBreak(tKsContextRef context);
// path := the context's temporary folder; empty without an active context.
void ksTempPath(std::string& path);
// The thread's context holds an open table.
bool ksIsAnyTableOpen();
int16_t ksCloseAllTables();

// Errors ----------------------------------------------------------------------

// The error class of the thread's error record; 0 without a context.
int16_t ksErrorInfo();
// info := the thread's error record; without a context only its texts are
// emptied.
void ksExtError(tErrorInfo& info);
// text := the text of status `code` (its sign ignored); for -1 the failed
// file operation, the file and the system's text of the error.
void ksMessage(int16_t code, std::string& text);
// The engine's text number `id` (status texts from 49153, file operations
// from 49453, progress texts from 49473, informational texts from 49512);
// empty when there is none.
std::string ksStringEntry(int32_t id);

// A failed engine call, raised by the layers above. The message names the
// status, its code, and the table or file it concerns.
class EKSException : public ESException {
  KALO_EXCEPTION(EKSException, ESException)
 public:
  // `code` as the call returned it (or made positive); `tableName` the table
  // the call was about, or empty.
  EKSException(int32_t code, const std::string& tableName);
  int32_t Code() const { return code_; }
  int32_t OsCode() const { return osCode_; }
  int32_t Operation() const { return operation_; }
  const std::string& FileName() const { return fileName_; }

 private:
  int32_t code_ = 0;
  int32_t osCode_ = 0;
  int32_t operation_ = 0;
  std::string fileName_;
};

// Tables ----------------------------------------------------------------------

// Opens table `name` (its head file's path) with its read and write
// passwords; -56 when it is open in this context already.
int16_t ksTableOpen(const std::string& name, const std::string& readPswd,
                    const std::string& writePswd, int32_t mode, tKsTable& handle);
// Creates the table's files from `elements` (-5 for none, -64 for 4096 or
// more), enciphered with `key`, and opens it; -56 when it is open here.
int16_t ksTableCreate(const std::string& name, tElementArray& elements, const std::string& key,
                      const std::string& readPswd, const std::string& writePswd, int32_t mode,
                      tKsTable& handle);
// Gives the handle back (the table closes with its last handle) and clears it.
int16_t ksTableClose(tKsTable& handle);
// Writes the change journal's files through (records, then numbers).
int16_t ksFlushTable(tKsTable handle);
int16_t ksDupTableHandle(tKsTable handle, tKsTable& newHandle);
// 0 for two handles of one table, 1 for different tables.
int16_t ksCompareTabHandles(tKsTable first, tKsTable second);
// A handle of the table `name` open in this context; -32 when none is.
int16_t ksTableHandleByName(const std::string& name, tKsTable& handle);
// Element `number` (1 up to the element count).
int16_t ksTableElement(tKsTable handle, int32_t number, ELEMENT& element);
int16_t ksTableElementList(tKsTable handle, tElementArray& elements);
// The key compare of element `number` (0 the record number, then 1 up to
// the element count); -20 outside.
int16_t ksGetElementRank(tKsTable handle, int32_t number, tCompareMethod& method);
// Needs no active context, only the handle.
int16_t ksTableInfo(tKsTable handle, tTableInfo& info);
int16_t ksTableState(tKsTable handle, STATT& state);

// Records -------------------------------------------------------------------------
//
// A record buffer is the table's record: its 3-byte record number (low word,
// then high byte) followed by the fields at their offsets. A record handle
// is a permanent-part record number, or with bit 24 (0x1000000) set the
// position of a record image in the change journal.

// Adds (record number 0 in the buffer) or changes one record by appending
// its new version to the change journal under the journal head's lock, and
// returns the handle of that version (at least 0x1000001) or a status. A
// new record receives its number and surrogate value in the buffer. With a
// list of element numbers (1 up to the element count; -5 for others) only
// their bytes are the caller's: the others are zeroed (new record) or taken
// from the stored version (changed record); the surrogate of a changed
// record is always the stored one. Field values come back canonical and the
// buffer plain, also after a failure. -43 when the table may not take the
// change, -44 / -45 for a missing / deleted record, -13 for a key value
// outside its domain, -25 for a value of a unique key that another live
// record holds; a failed write leaves the journal as it was.
int32_t ksRecordUpdate(tKsTable handle, void* buffer, const std::vector<int32_t>& fields = {});
// Deletes record `number` by a deletion entry in the change journal. -43
// when the table refuses deletions, -44 / -45 for a missing / deleted
// record.
int16_t ksRecordDelete(tKsTable handle, int32_t number);
// buffer := the whole record version that `recHandle` locates (-44 for a
// handle outside the table's permanent part or journal). -43 for a table
// opened with mode bit 0x20.
int16_t ksReadRecordByHandle(tKsTable handle, int32_t recHandle, void* buffer);
// The record number of a record handle: a permanent-part handle as it is,
// a journal handle's number read from its image (-44 outside the journal).
int32_t ksRecNoFromHandle(tKsTable handle, int32_t recHandle);
// Follows the change journal: from byte `position` of its numbers file (32
// at its start, after the header), as many of the change entries that the
// table's journal state counts as `size` bytes hold at 8 bytes each (record number, then the handle
// of the new version or 0 for a deletion, both int32); `position` advances past them. The bytes
// delivered, 0 when nothing is new, or a status (-5 for a position that is no entry's start).
int32_t ksReadTableChanges(tKsTable handle, int32_t& position, void* buffer, int32_t size);

// Transactions ------------------------------------------------------------------

// Starts a transaction over the tables (tables the context may not write are
// left out): -7 when an entry is nil, -5 for none, -69 when the context was
// started without transactions, -72 when another transaction holds one of
// the shared tables. `trans` is set on success; a running transaction given
// in `trans` takes the tables in instead, and when that fails once tables
// were taken in, the whole transaction is rolled back, freed and `trans` is
// nil. A running transaction that closing one of its tables already rolled
// back gives -71.
int16_t ksStartTransaction(tHandleAr& tables, tKsTrans& trans);
// Commits (`commit`) or rolls back the transaction and frees it; a failed
// commit is rolled back. `trans` is nil afterwards in every case; -5 when it
// was nil already. A transaction that closing one of its tables already
// rolled back answers -71 to a commit and 0 to a roll-back.
int16_t ksFinishTransaction(tKsTrans& trans, bool commit);
// The table manager's transaction wait time-out := max(1, timeOut) seconds;
// nothing without an active context.
void ksSetTransTimeOut(uint16_t timeOut);
// 1 when the table is in a transaction that was broken from outside (its
// operations fail with -71 until the transaction is rolled back), else 0.
int16_t ksIsNeedToRoll(tKsTable handle);
// 1 while the table takes part in a transaction of this context, else 0.
int16_t ksIsTransactionalTable(tKsTable handle);

// Table files by name ---------------------------------------------------------
//
// These work on a table's files as a whole without an open handle. `name` is
// the table's path (any extension is replaced); the passwords are those of
// ksTableOpen. A function that opens the table returns the open's failure
// and leaves the files unchanged.

// Deletes every file of the table; 0 and nothing done when its head file
// does not exist.
int16_t ksDropTable(const std::string& name, const std::string& readPswd,
                    const std::string& writePswd);
// Deletes the index, the permanent part and the journal and writes an empty
// journal: the table is empty afterwards.
int16_t ksDropTableData(const std::string& name, const std::string& readPswd,
                        const std::string& writePswd);
// Empties the change journal (the table must not be open elsewhere).
int16_t ksDropTableChanges(const std::string& name, const std::string& readPswd,
                           const std::string& writePswd);
// Marks the table unindexed (its index data goes).
int16_t ksDropIndexes(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd);
// Renames every file of the table, the head last; a kind the table lacks
// removes a stale file of the new name. -55 when a head of the new name
// exists, -56 when a table of the new name is open here. A failure part-way
// renames the files back, so the table stays whole under its old name.
// Between devices the table is copied, then the old one dropped.
int16_t ksTableRename(const std::string& oldName, const std::string& readPswd,
                      const std::string& writePswd, const std::string& newName);
// Copies table `src` (opened with `pswd` as its read password and `mode`)
// to `dest`: the journal as it stood at the copy's start, later appends of
// others left out; a kind the source lacks is deleted at the destination.
// -41 when both names denote one table, -56 when `dest` is open here.
int16_t ksTableCopy(const std::string& dest, const std::string& src, const std::string& pswd,
                    int16_t mode);

// Opens the head file of table `name` with its data, read and write
// passwords (-9 when one differs from the head's). Flags: bit 0 for writing,
// bit 1 (with bit 0) make the head when it is missing, bit 3 -55 for an
// existing head. The head stays open until
// ksTableHeadClose.
int16_t ksTableHeadOpen(const std::string& name, const std::string& pswd1, const std::string& pswd2,
                        const std::string& pswd3, int16_t flags, THEAD& head);
// Writes what was written into the head file (a synced copy renamed over
// it) and releases the head.
int16_t ksTableHeadClose(THEAD& head);
// elements := the head's ElemCount descriptions.
int16_t ksTableHeadRead(THEAD& head, tElementArray& elements);
// Writes the chosen parts (1 names, 2 index modes, 4 keys, 8 the whole
// structure) as far as head.Parts allows; badElement := the index of a
// refused element, else -1.
int16_t ksTableHeadWrite(THEAD& head, tElementArray& elements, int32_t parts, int16_t& badElement);
// mask := bit 0 a data password, bit 1 a read password, bit 2 a write
// password is set in the head.
int16_t ksTableHeadPswd(const std::string& name, int32_t& mask);

// Interrupted maintenance. Maintenance builds a table's new permanent part
// in the folder "$TECHTAB" beside the table and then moves it into place.
enum ksrbmAction : int16_t {
  ksrbmDelOld = 0,  // drop the old journal, then as ksrbmNewKDT
  ksrbmNewKDT = 1,  // put the new permanent part (and a missing head) in place
  ksrbmDelNew = 2,  // discard what $TECHTAB holds of the table
};
// A rebuild's move from $TECHTAB into place began and did not finish, or
// the table has no permanent part while $TECHTAB holds one of its name
// without a journal (a rebuilt table there with its journal and no move
// marker is an unfinished rebuild that left the table whole).
bool ksIsTableMaintenanceBreaked(const std::string& name);
// True when the move of a table rebuilt in $TECHTAB into its place has
// begun: the rebuilt files are complete, and finishing the move
// (ksRepairBreakedMaintenance, whatever the action) gives the whole table.
bool ksIsTableMoveStarted(const std::string& name);
// fileName := the table's permanent part in $TECHTAB; empty for a bad name.
void ksTableTechFileName(const std::string& name, std::string& fileName);
// The number of the journal's first record (permanent records + 1); 0
// without a journal numbers file of at least 32 bytes; a negative status
// when it cannot be read.
int32_t ksGetTableKDNStart(const std::string& name);
// Completes or discards an interrupted maintenance (see ksrbmAction). A new
// part goes in place synced and renamed over the old, never after deleting
// it. A move that began (ksUpdateTable's marker) is always finished: the
// rebuilt table was complete before it, the old one is not after it.
int16_t ksRepairBreakedMaintenance(const std::string& name, ksrbmAction action);

// Composite elements, NULL values, passwords, packing and cache limits ------

// Composite elements of table `name` (opened with its read and write
// passwords): group keys (kind 1: Pos the first field's number from 1, Size
// the number of fields, at most 384 bytes in all and at most 63 fields unless
// all are texts) and substring keys (kind 2: Pos the text field's number,
// Size the first character from 1, Type the number of characters). Index
// mode 1 or 2. The table's indexes are dropped. A count of 0 or less does
// nothing; -5 without elements; -17 at the first element that breaks a rule,
// the head unchanged. Names keep letters and (after the first) digits; any
// other character is stored as "_".
int16_t ksTableAgregateAppend(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, int32_t count, const ELEMENT* elements);
// Replaces elements first .. first + count - 1 (all composite, else -20).
int16_t ksTableAgregateModify(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, int32_t first, int32_t count,
                              const ELEMENT* elements);
// Removes `count` elements from `first` (all composite, else -20).
int16_t ksTableAgregateDelete(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, int32_t count, int32_t first);

// The flag of ksNullField that marks a field able to hold NULL.
inline constexpr int32_t kNullCapableFlag = 0x80;
// Writes the NULL value of a field of `fieldType` (types above 1 take their
// own length, 0 and 1 `length`) into `buffer`: blanks (type 0) or zeros, and
// with kNullCapableFlag (for at most 384 bytes) the type's NULL value.
// -18 for a type outside 0..11. Needs no context.
int16_t ksNullField(int16_t fieldType, int32_t flags, int32_t length, void* buffer);
// 1 when `value` is the NULL value of its type, else 0; -18 for a type
// above 11. Needs no context.
int16_t ksIsFieldNull(int16_t fieldType, int32_t length, const void* value);
// Writes the NULL value of every field of the table one after the other from
// the start of `buffer` (the record without its number); a field with flag
// A holds the type's NULL value, the others blanks or zeros.
int16_t ksNullRecord(tKsTable handle, void* buffer);

// New read or write password of table `name`, written into its head file
// (a synced copy renamed over it). The read change takes the current
// passwords write first, the write change read first.
int16_t ksChangeReadPassword(const std::string& name, const std::string& writePswd,
                             const std::string& readPswd, const std::string& newPswd);
int16_t ksChangeWritePassword(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, const std::string& newPswd);

// Packs the permanent part that the table will write against `defaults` (a
// record of the table's record length, number included): `flags` holds one
// byte per detail 0..highIndex (the record number first), not 0 where a
// value equal to the defaults record's is left out. -5 when highIndex is not
// the field count or the table has a permanent part already.
int16_t ksSetKDTPackMode(tKsTable handle, const uint8_t* flags, int32_t highIndex,
                         const void* defaults);
// For a permanent part packed against a defaults record: its flags and the
// record (into `defaults` when not nullptr); otherwise no flags. -5 when the
// table has no permanent part.
int16_t ksGetKDTPackMode(tKsTable handle, std::vector<uint8_t>& flags, void* defaults);

// The cache limits of `context` in KB: the two of its table manager and the
// one of its file I/O manager; all 0 for nil.
void ksGetCacheLimits(tKsContextRef context, int32_t& maxCRSize, int32_t& crPoolSize,
                      int32_t& pPoolSize);
// Result sets -----------------------------------------------------------------
//
// Every search, filter, link, sort, grouping or join makes a result set,
// which belongs to the caller: it passes it back to the calls below and
// frees it with ksClearResults. Kinds (ksResultsType): 1 a set of records of
// one table, 2 rows of record handles of several tables, 3 an ordered list
// of records of one table, 4 rows of values, 5 ordered rows of several
// tables. A result reads its records as of the snapshot of its table's
// journal that it was made from, however the table changes later.
//
// A record handle is a record number, or with bit 24 set the position of a
// record image in the change journal. Column numbers (tColNum, ColNum) hold
// the table index in the high 16 bits and the field number in the low 16:
// field -2 the row's 1-based position, -1 the record handle (table -1: of a
// kind-1 result, or the whole source row of other kinds), 0 the record
// number, k > 0 field k of the table, or with table -1 value column k.
struct tKsResultObject;
using tKsResult = tKsResultObject*;
// A variable array of fixed-size items made by ksCreateVArray.
struct tKsVArrayObject;
using tKsVArray = tKsVArrayObject*;

// One open column as ksResultsItemParm describes it.
struct tColDesc {
  tKsTable Table;      // nil for a column of the source row itself
  int32_t TableIndex;  // -1 for a column of the source row itself
  int32_t Field;       // the element index, -1 for none
  int32_t Type;
  int32_t Length;
  int32_t Offset;  // in the output row
};

// 0..5 (see above); 0 for nil.
int32_t ksResultsType(tKsResult result);
// tables := the result's tables in order.
int16_t ksResultsTables(tKsResult result, tHandleAr& tables);
// element := the column of a row of joined records of `result`: number 0
// the row's 4-byte position (type 7 at offset 0), else element `number` of
// table `table`, its offset counted in the row: 4, then per table before it
// its record length (number included) and 1. -5 for a nil result or a table
// index outside it; the element is zeroed first.
int16_t ksJoinElement(tKsResult result, int16_t table, int16_t number, ELEMENT& element);
// Puts `table` into table slot `index` (unchecked).
int16_t ksReplaceResultsTable(tKsResult result, int32_t index, tKsTable table);
// The record count (kind 1: records; else rows); -5 for nil.
int32_t ksResultsRecCount(tKsResult result);
// Frees the result (and its reader) and clears the variable.
void ksClearResults(tKsResult& result);
// out := a copy of `src` with contents of its own; nil on failure.
int16_t ksCopyResults(tKsResult& out, tKsResult src);
// out := a kind-1 result over the table holding a fresh snapshot and no
// records; nil on failure.
int16_t ksMakePhoto(tKsResult& out, tKsTable table);
// For each of the `count` tables a result as ksMakePhoto makes it, taken
// while no transaction can end, so they show one moment. All or nothing: on
// failure every entry is nil. -5 when either array is missing.
int16_t ksMakeGroupPhoto(tKsResult* results, const tKsTable* tables, int16_t count);
// The number of the live record whose element `element` equals `value` at
// `source`'s snapshot (nil: now), 0 when there is none, or a status; handle
// (when not nullptr) := its version. Element 0: `value` is an int32 record
// number. -7 for a nil table, -5 for an element the table does not have.
int32_t ksRecordByUniq(tKsResult source, tKsTable table, int32_t element, const void* value,
                       int32_t* handle);

// Opens the result's reader over `cols` (high + 1 of them; high -1: every
// value column, then each table's record number and fields); record numbers
// are int32. -8 when a reader is open (it stays).
int16_t ksOpenResults(tKsResult result, const tColNum* cols, int32_t high);
// Opens a reader of every field of every table, table by table.
int16_t ksOldOpenResults(tKsResult result);
void ksCloseResults(tKsResult result);
bool ksIsResultOpen(tKsResult result);
// Moves the current row: origin 0 from the start, 1 from the current row, 2
// back from the end. The row index after the move (0..record count), or a
// status; -3 when not open.
int32_t ksSeekResults(tKsResult result, int32_t offset, int16_t origin);
// Positions on the row equal to `item` (kind 1: a 3-byte record number) and
// returns its row index; found tells whether there is one.
int32_t ksLSeekResults(tKsResult result, const void* item, bool& found);
// Reads from the current row as many output rows as `size` bytes hold; the
// bytes written; -3 when not open.
int32_t ksReadResults(tKsResult result, void* buffer, int32_t size);
// The same with whole source rows (kind 1: 3-byte record numbers).
int32_t ksLReadResults(tKsResult result, void* buffer, int32_t size);
// The output row length; -3 when not open.
int32_t ksResultsItemLen(tKsResult result);
// The source row length.
int32_t ksLResultsItemLen(tKsResult result);
// The number of open columns; -3 when not open.
int32_t ksResultsItemCnt(tKsResult result);
// One description per open column, in the order they were opened.
int16_t ksResultsItemParm(tKsResult result, std::vector<tColDesc>& columns);
// The number of value columns of the source row.
int32_t ksLResultsItemCnt(tKsResult result);
// One element per value column: length, offset, field type and name.
int16_t ksLResultsItemParm(tKsResult result, tElementArray& elements);

// A new array of `itemSize`-byte items in `context`'s temporary storage
// (room for `capacity` items when not 0), ready for writing; -5 for a nil
// context.
int16_t ksCreateVArray(tKsContextRef context, tKsVArray& array, int32_t itemSize, int32_t capacity);
// Appends `count` items of the array's item size from `items`.
int16_t ksWriteVArray(tKsVArray array, const void* items, int32_t count);
// Frees the array and clears the variable.
void ksClearVArray(tKsVArray& array);
// The array becomes the result's contents (kind 1: its items are 3-byte
// record numbers, each counted once); the array is freed and the variable
// cleared either way.
int16_t ksVArrayToResults(tKsVArray& array, tKsResult result);

// Key search, filters, sorting and logic operations ----------------------
//
// Each makes a new result, nil on failure; the logic operations may write
// into an operand instead.

// A test of one value (a pointer to the columns it is given): positive
// passes, 0 does not, negative stops a filter.
using tFilterMethod = Delegate<int32_t(const void* value)>;
// method := the filter of `routine` called with `object` as its data.
void FilterMethod(tFilterMethod::Thunk routine, void* object, tFilterMethod& method);

// Condition codes of ksSearch (x the element's value, A value1, B value2):
// 1 A < x < B, 2 x = A, 3 x > A, 4 and 12 x >= A, 5 A <= x <= B, 6 x < A,
// 7 and 10 x <= A, 8 not (A < x < B), 9 x <> A, 11 not (A <= x <= B),
// 13 x matches the mask text A (character keys), 14 the same without
// regard to case, 15 the caller's filter (A its routine, B its data).
//
// out := the records of the table whose element `element` (0: the record
// number, whose values are int32 numbers) satisfies the condition: among
// `source`'s records (a set of the table) unless `wholeTable` is true or
// there is no source, else among all live records at the source's snapshot
// (or now). -7 nil table, -43 no read rights, -49 bad code, -50 missing
// value, -20 no such element, -38 mask on a key that holds no text, -6 a
// source that is no set, -37 a source of another table.
int16_t ksSearch(tKsResult source, tKsResult& out, tKsTable table, int16_t element, int16_t kind,
                 const void* value1, const void* value2, bool wholeTable);
// out := the rows of `source` for which `filter`, given the values of fields
// fields[0..high] of its first table one after another, answers positive.
int16_t ksFilterRecords(tKsResult& out, tKsResult source, const int32_t* fields, int32_t high,
                        const tFilterMethod& filter);
// The same with column numbers.
int16_t ksFilterRecordsEx(tKsResult& out, tKsResult source, const tColNum* cols, int32_t high,
                          const tFilterMethod& filter);
// out := an empty result: rows of values with `elements` (tables may then be
// none), else rows of
// several tables for two or more tables, else a set (`oneTable`) or a list
// of the one table. With photoCount > 0 it takes photos[0]'s snapshot, or a
// fresh one of the first table when photos[0] is nil (-37 another table's,
// -4 a result without one).
int16_t ksCreateEmptyMAB(tKsResult& out, const ELEMENT* elements, int32_t elementCount,
                         const tKsTable* tables, int32_t tableCount, const tKsResult* photos,
                         int32_t photoCount, bool oneTable);

// Logic operations: 1 AND, 2 OR, 3 XOR, 4 AND-NOT (a without b).
// out := a op b of two results of one structure and snapshot; `out` nil for
// a new result, or a or b to receive it in place. -5, -6 other structures,
// -42 other snapshots.
int16_t ksLogicResults(tKsResult& out, tKsResult a, tKsResult b, int32_t op);
// The same into a new result after bringing the operand of the older
// snapshot to the newer one's.
int16_t ksLogicSyncResults(tKsResult& out, tKsResult a, tKsResult b, int32_t op);
// out := the live records of the set's snapshot that `result` does not hold;
// `out` nil for a new result or `result` itself.
int16_t ksNotResults(tKsResult& out, tKsResult result);

// out := the rows of `result` ordered by cols[0..high], a negative field
// number meaning descending; equal rows keep their record handles' order.
// A set becomes a list (kind 3), rows of several tables ordered rows (5).
int16_t ksSortResults(tKsResult& out, tKsResult result, const tColNum* cols, int32_t high);
// The same ordered by `compare`, given the sort columns of two rows.
int16_t ksSortResultsByUser(tKsResult& out, tKsResult result, const tColNum* cols, int32_t high,
                            const tCompareMethod& compare);

// Grouping, joins, links and transfers -----------------------------------
//
// Each makes new results, nil on failure.

// Aggregate functions of a grouping: the function and its column.
enum : int32_t {
  kFnNone = 0,           // ignored
  kFnCount = 1,          // rows of the group: int32 (type 7)
  kFnSum = 2,            // int32 (type 7), or a double (type 11) for types 9..11
  kFnAverage = 3,        // a double (type 11)
  kFnMaximum = 4,        // the column's type and length
  kFnMinimum = 5,        // the column's type and length
  kFnCountDistinct = 6,  // int32: value changes between following rows, plus 1
  kFnFirst = 7,          // the value of the group's first row
  kFnLast = 8,           // the value of the group's last row
};
struct tFuncNum {
  int32_t Func = kFnNone;
  tColNum Col = 0;
};
// A filter of a grouping's records or groups: negative stops the call with
// a user break (-1), 0 rejects, positive accepts. The record filter gets
// the row of each record to be delivered (the group columns, the function
// columns, then the record's 3-byte number or the whole source row) and nil
// at the end of each group; the group filter the finished group row.
using tGroupFilter = Delegate<int32_t(const void* row)>;

// Groups the rows of `result` by groupCols[0..groupHigh] (a negative field
// number: descending) with the aggregates funcs[0..funcHigh]; `sortCompare`,
// when set, orders the rows in place of the group columns, and
// `diffCompare`, when set, tells where a group ends in place of them: a
// row it finds different (not 0) from the group's first row starts the
// next group. records (when
// given) := the records of the accepted groups (the source's structure);
// groups (when given) := the group rows as rows of values: each group
// column, then one column per function. -5 a missing result or column, -19
// a function outside 0..8 or a sum or average of no number.
int16_t ksGroupBy(tKsResult result, const tColNum* groupCols, int32_t groupHigh,
                  const tFuncNum* funcs, int32_t funcHigh, const tCompareMethod& sortCompare,
                  const tCompareMethod& diffCompare, const tGroupFilter& recordFilter,
                  const tGroupFilter& groupFilter, tKsResult* records, tKsResult* groups);
// buffer := function `func` (1..8; -5 outside) of column `col` over the
// whole result. Over an empty result: 0 for the counts, zero bytes for the
// others.
int16_t ksCalcKeyValues(tKsResult result, tColNum col, int32_t func, void* buffer);
// out := one record (row) of each distinct combination of the columns.
int16_t ksDistinctResults(tKsResult& out, tKsResult result, const tColNum* cols, int32_t high);
// out := the records (rows) whose combination of the columns occurs from
// minCount to maxCount times.
int16_t ksDistinctResultsByCount(tKsResult& out, tKsResult result, const tColNum* cols,
                                 int32_t high, int32_t minCount, int32_t maxCount);

// Join flags.
inline constexpr int16_t kJoinKeepLeft = 1;   // left records without a partner: (left, 0)
inline constexpr int16_t kJoinKeepRight = 2;  // right records without a partner: (0, right)
// The pairs of records of two sets whose key values are equal, as rows of
// two tables (the driving side first, marked exchanged when that is the
// right one), and per side (when asked for) the records of that side that
// occur in the pairs. -5 missing operands or no output, -6 no sets, -20 no
// such key, -14 keys of different lengths.
int16_t ksTablesJoin(tKsResult* pairs, tKsResult* leftOut, tKsResult* rightOut, tKsResult left,
                     int16_t leftKey, tKsResult right, int16_t rightKey, int16_t flags);

// Link modes.
inline constexpr int16_t kLinkKeepRows = 1;   // rows without a link: B's handle 0
inline constexpr int16_t kLinkKeepLinks = 2;  // links without a row: the rows' handles 0
// out := the rows of `first` (rows of two or more tables) extended by table
// B through `link` (rows of two tables, A and B, A among first's tables) on
// A's record handles; `drop` leaves A's column out. -6 unusable operands,
// -35 no shared table, -66 over 64 tables, -63 / -64 too long records or
// too many fields together.
int16_t ksTablesLink(tKsResult& out, tKsResult first, tKsResult link, bool drop, int16_t mode);

// out := the records of set `target` whose element `targetElement` equals a
// value of `source`: a set's element `sourceElement` (0: its record
// numbers) or the one column of rows of values. -5, -6, -20, -14 values of
// another length.
int16_t ksTransferRSet(tKsResult& out, bool allTarget, tKsResult target, int32_t sourceElement,
                       tKsResult source, int32_t targetElement);
// The record number of the set's record with the greatest value of key
// `element` not above `bound` (or the least not below it with `minimum`;
// nil: no bound), its value into `value`; 0 when there is none (`value`
// zeroed); -6, -20, -36 an element without index.
int32_t ksMinMaxSubSearch(tKsResult result, int16_t element, bool minimum, const void* bound,
                          void* value);
// out := the records of a set whose key `keyA` value equals the key `keyB`
// value of a record of the set, each keyB value taking one keyA record.
int16_t ksRecordsForTwoKeys(tKsResult& out, tKsResult result, int16_t keyA, int16_t keyB);
// out := the rows of `result` through cols[0..high]: a set for one
// record-number column, a list for one record-handle column, rows of tables
// for several record-handle columns, else rows of values.
int16_t ksTransformResult(tKsResult result, const tColNum* cols, int32_t high, tKsResult& out);

// Results against later changes ---------------------------------------------

// 1 when the result's table has changed since its snapshot, else 0; -5 for
// nil, -6 for a result without a table or snapshot.
int32_t ksIsResultObsolete(tKsResult result);
// out := the records of `result` (a set) still live at `base`'s snapshot (a
// result of the same table; nil: a fresh one). -5 for nil, -6 for another
// kind, -37 for a base of another table.
int16_t ksSyncResults(tKsResult& out, tKsResult base, tKsResult result);
// Brings `result` (a set in memory) in place up to this station's own
// writes inside its open transaction on the table, adding record `added`
// (0: none); 1 when done, 0 when ksSyncResults is needed instead, -44 for
// `added` outside the table.
int32_t ksAdvanceResults(tKsResult result, int32_t added);
// handle := the version of record `recNo` as of `result`'s snapshot (nil:
// now).
int16_t ksHandleFromRecNo(tKsResult result, tKsTable table, int32_t recNo, int32_t& handle);
// buffer := record `recNo` (3-byte number, then the fields) as of `result`'s
// snapshot (nil: now); -44 / -45 for a missing / deleted record.
int16_t ksReadRecord(tKsResult result, tKsTable table, int32_t recNo, void* buffer);
// Deletes the live records of `result` (a set); their number or a status.
int32_t ksDeleteRecords(tKsResult result);

// Batches of records ------------------------------------------------------
//
// A method of a batch gets a record buffer (the 3-byte record number, then
// the record's fields) and answers: negative to stop (the batch fails with
// -1, a user break), 0 for "no more records" (add, load) or "unchanged"
// (modify), positive for a record supplied or changed.
using tAddFunc = Delegate<int32_t(char* record)>;
using tModifyFunc = Delegate<int32_t(char* record)>;

// Flags of a batch: bits 0-1 the duplicate rule.
inline constexpr int32_t kBatchRefuseDuplicates = 0;  // -25 and nothing written
inline constexpr int32_t kBatchDropDuplicates = 1;    // 1 or 3: dropped and counted
inline constexpr int32_t kBatchNoUniqueCheck = 2;
inline constexpr int32_t kBatchRuleMask = 3;
// Dropped records go to the table's problem table.
inline constexpr int32_t kBatchToProblemTable = 8;
// Load only: build the keys' indexes (forced by a unique-key check and by
// the repack), check the disk space first, repack afterwards.
inline constexpr int32_t kLoadBuildIndexes = 16;
inline constexpr int32_t kLoadCheckSpace = 32;
inline constexpr int32_t kLoadRepack = 128;

// Appends the records `method` supplies (at most `count` when above 0) to
// the table's journal as one unit: numbered after the last record, each
// new record of a table with a surrogate key given the next surrogate value
// before the method sees it. Unique keys are checked for the whole batch
// against each other and the live records: a new record whose value an
// earlier one of the batch or a stored record holds is a duplicate (the
// stored record always stays). Returns the number of records dropped as
// duplicates, or a status (-5 without a method and when the table may not
// take additions or runs another batch, -25 for a duplicate under rule 0,
// -26 when the journal is full); any failure leaves the table as before.
int32_t ksAddRecords(tKsTable handle, int32_t count, tAddFunc method, int32_t flags);
// Appends the records `method` supplies straight to the permanent part of a
// table whose journal is empty (-104 otherwise), as ksAddRecords numbers
// them, and builds the keys' indexes once for all (flag 16; always when
// unique keys are checked). Duplicates are refused (rule 0: -25) or deleted
// and counted. The table must be open alone with its files for writing
// (modes 0x100 or 0x1000; -43 otherwise). A failed load leaves the table
// as it was. Returns the number of records dropped, or a status.
int32_t ksLoadRecords(tKsTable handle, int32_t count, tAddFunc method, int32_t flags);
// The same on table `name`, opened for it (mode 0x1200) and closed.
int32_t ksLoadRecords(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, int32_t flags, tAddFunc method, int32_t count);

// Maintenance: indexes, update and key changes --------------------------------

// Maintenance flags.
inline constexpr int32_t kKsmVerify = 0x0002;       // verify the rebuilt table first
inline constexpr int32_t kKsmToProblem = 0x0008;    // rejected records to "PROBLEM"
inline constexpr int32_t kKsmIndexEmpty = 0x0010;   // empty journal: rebuild the indexes
inline constexpr int32_t kKsmCheckSpace = 0x0020;   // check disk space for the keys
inline constexpr int32_t kKsmNumberTable = 0x0040;  // write the number table (.KSN)
inline constexpr int32_t kKsmPackRequest = 0x0080;  // rebuild indexes, force packing
inline constexpr int32_t kKsmPackAllowed = 0x0100;  // packing of the permanent part allowed

// Verification flags.
inline constexpr int16_t kKsvKeyPartitions = 0x0001;  // every index agrees with the records (-10)
inline constexpr int16_t kKsvUniqueKeys = 0x0002;     // no unique key holds a value twice (-25)
inline constexpr int16_t kKsvIndexSums = 0x0200;      // the check sums of the indexes (-10)

// Checks the files of table `name` without changing them: the journal
// against its head (-80), then the permanent part record by record against
// the associator's directory and its head (-12 for placement, length, count
// or check sum; -92, -93, -94 for a record with a wrong number or a bad
// value, which also writes a line to "ksvrfy.log" in the current folder),
// then what `flags` ask. 0 for a sound table, else the first problem.
int16_t ksTableVerify(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, int16_t flags);

// Rebuilds every index of table `name` (opened with mode 0x300); records
// a unique key rejects are deleted (to "PROBLEM" with kKsmToProblem).
// Returns the number rejected or a status; an empty permanent part does
// nothing.
int32_t ksBuildIndexes(const std::string& name, const std::string& readPswd,
                       const std::string& writePswd, int32_t flags);
// Merges the journal into a new permanent part without the deleted records,
// numbered densely from 1, built with its indexes in $TECHTAB beside the
// table (verified there with kKsmVerify) and then moved into place file by
// file (see ksIsTableMaintenanceBreaked). With kKsmNumberTable the number
// table "<name>.KSN" maps old numbers to new ones. An empty journal changes
// nothing but what kKsmIndexEmpty / kKsmPackRequest ask. Returns the number
// of records rejected (a unique key broken) or a status; a failure before
// the move leaves the table as it was.
int32_t ksUpdateTable(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, int32_t flags);
// Puts the table rebuilt in $TECHTAB beside table `name` (its files and
// the number table "<name>.KSN" there, as ksUpdateTable with
// kKsmNumberTable leaves them) in place of the table, carrying over the
// journal entries and images written to the live table since, renumbered.
// -51 when the number table does not fit the live journal, -31 when the
// rebuilt files are missing; the live table is unchanged on any failure
// before the move. 0 when there is nothing to replace.
int16_t ksTableReplace(const std::string& name, const std::string& readPswd,
                       const std::string& writePswd);
// Changes the key kind of element `element` (1..E) to the low two bits of
// `flags` (0 none, 1 key, 2 unique, 3 surrogate; bit 7 is flag B of a field
// that becomes unique) and does what that needs: a unique key made plain
// only changes the head; a new or dropped plain key rebuilds the indexes
// (ksBuildIndexes with `maintFlags`); a new unique or surrogate key updates
// the table (ksUpdateTable), which rejects duplicates. -61 for a key over
// 384 bytes, -18 for a surrogate key on a field not of type 8. Returns 0,
// the number of records rejected, or a status.
int32_t ksChangeKeyType(const std::string& name, const std::string& readPswd,
                        const std::string& writePswd, int16_t element, int16_t flags,
                        int32_t maintFlags);
// ksUpdateTable that also enciphers the table under `newKey`; -9 when
// `oldKey` is not the table's key.
int32_t ksChangeCryptoKey(const std::string& name, const std::string& readPswd,
                          const std::string& writePswd, const std::string& oldKey,
                          const std::string& newKey, int32_t flags);

// Rebuilds a damaged permanent part of table `name`: every record that can
// be read is kept, a fixed-length record with a wrong number renumbered, a
// stretch of variable-length records that cannot be read skipped to the
// next two records that follow each other, and each number lost (or held
// by a record that fails the record check) becomes an empty record. The new
// part is built beside the table and moved into place with new indexes;
// then the lost records are deleted, and the suspect ones (renumbered, or
// rejected by a unique key) deleted with copies in "PROBLEM" when
// `toProblem`. The indexes are always built (`rebuildIndexes` is kept for
// callers): the table opens only with them. A table without permanent
// part gives 0. Returns the number of records removed or a status.
int32_t ksRepairTable(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, bool rebuildIndexes, bool toProblem);

// Rebuilds the change journal of table `name` from what of it can be read:
// every image whose number fits (the next new number, or one issued
// before) and whose keys lie in their domains is kept with its entry; an
// out-of-domain change of an issued number is skipped; any other image
// becomes an added-and-deleted empty record, so numbering stays dense.
// Each decision is reported in the information text. Deletions of issued
// numbers are kept. With `committedOnly` (also when the head names a
// transaction) the head counts only what its old head covered. The old
// files stay as ".~DN" and ".~DR". 0 or a status (-1 for a failed rename).
int16_t ksRepairTableLog(const std::string& name, const std::string& readPswd,
                         const std::string& writePswd, bool committedOnly);
