// Merged results: an engine result whose rows combine records of several
// tables (a join or link of two results, a transfer, a grouping), wrapped
// in `tJoinResult`. It knows which table each engine table handle stands
// for, numbers the fields of all its tables in one sequence, lets the
// caller choose the fields to read (its access fields, aggregate fields
// among them) and reads rows into an in-memory record through a read
// stream over the engine result.
//
// Joined field numbering: every table contributes its field count plus one
// numbers, the first (field 0) standing for the table's record number. With
// tables of 5 and 3 fields table 0 is numbered 0..5 and table 1 6..9.
//
// The free routines join and link tables into merged results, duplicate a
// table handle so that one table can take part twice, narrow a table to one
// table of a merged result and build results from plain value lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"
#include "engine/ks.h"
#include "platform/rtl/object.h"

namespace objlib {
class tStream;
}
class tIARecord;
class tMemRecord;
class tRecord;
class tksReadStream;
class tTable;
class TAKsTable;
class TSubSchema;

// A table field chosen for reading: the table index (into the merged
// result's tables) and the field number (0: the record number).
class tTableAccessField : public TObject {
  KALO_CLASS(tTableAccessField, TObject)
 public:
  tTableAccessField(int16_t table, int16_t field, const std::string& alias)
      : Table(table), Field(field), Alias(alias) {}
  int16_t Table;
  int16_t Field;
  std::string Alias;
};

// A computed (aggregate) field: its 1-based place among the access fields,
// names, type and length.
class tFuncAccessField : public TObject {
  KALO_CLASS(tFuncAccessField, TObject)
 public:
  tFuncAccessField(int16_t position, const std::string& name, const std::string& longName,
                   const std::string& alias, uint8_t type, uint16_t length)
      : Position(position), Name(name), LongName(longName), Alias(alias), Type(type),
        Length(length) {}
  int16_t Position;
  std::string Name, LongName, Alias;
  uint8_t Type;
  uint16_t Length;
};

// One table of a merged result: its engine handle and its description. In
// the unit's namespace: the join component of dataset layouts is a
// tJoinItem too, and one program loads both libraries.
namespace JoinAcc {
struct tJoinItem {
  tKsTable Handle = nullptr;
  TSubSchema* Descr = nullptr;
};
}  // namespace JoinAcc

class tJoinResult : public TSBaseClass {
  KALO_CLASS(tJoinResult, TSBaseClass)
 public:
  // Takes `result` (the variable is cleared). `tables` are the objects that
  // know its engine tables: merged results (their tables are taken) and
  // engine table objects (their handle and description); for each table of
  // the result the first object that knows it gives the entry. A table no
  // object knows raises a logged EError naming it where the engine can; the
  // result is then freed.
  tJoinResult(tKsResult& result, const std::vector<TObject*>& tables);
  // Closes access, frees the access fields and the engine result.
  ~tJoinResult() override;

  tKsResult Result() const { return result_; }
  // Closes access and the engine reader, installs `result` (taken) and frees
  // the old one; ReplaceBCBWithoutFree leaves the old one to the caller.
  void SetBCB(tKsResult& result);
  void ReplaceBCBWithoutFree(tKsResult& result);
  // The engine's row count.
  int32_t ItemsCount() const;
  // A new merged result over a copy of the engine result, with the same
  // tables and access fields; a failing copy raises EKSException.
  tJoinResult* Clone() const;

  // ---- Access fields ----
  // The field named `fieldName` (empty: the record number) of the table
  // with that engine handle; -1 for a handle that is not among the tables
  // (a missing name raises as ExistField does).
  int16_t AddField(tKsTable handle, const std::string& fieldName);
  // The field that FieldInfo names.
  int16_t AddField(int32_t joined, const std::string& alias);
  // The 1-based position of the field: an existing one with the same table
  // and field, else a new one appended.
  int16_t AddField(int16_t table, int16_t field, const std::string& alias);
  // Appends a computed field and answers its position.
  int16_t AddField(const std::string& name, const std::string& longName, const std::string& alias,
                   uint8_t type, uint16_t length);
  void ClearFields();
  // Table fields first, then computed fields, each group in its order; the
  // computed fields' positions renumbered.
  void GroupFields();
  int FieldsCount() const { return static_cast<int>(fields_.size()); }
  TObject* AccessField(int i) const { return fields_[static_cast<size_t>(i)]; }

  // ---- Tables and numbers ----
  const std::vector<JoinAcc::tJoinItem>& Tables() const { return tables_; }
  // The index of the first entry with that handle, -1 when none.
  int16_t GetTableNo(tKsTable handle) const;
  // That entry; an empty one (nil description) when absent.
  JoinAcc::tJoinItem GetJoinItem(tKsTable handle) const;
  // The joined number of a table's field; -1 for a negative table index.
  int32_t GetFieldNo(int16_t table, int16_t field) const;
  int32_t GetFieldNo(tKsTable handle, int16_t field) const;
  // -1 for a handle not among the tables or a name not found (empty: 0).
  int32_t GetFieldNo(tKsTable handle, const std::string& fieldName) const;
  // Table index in the high, field number in the low 16 bits; a number
  // outside the tables raises a logged EError with the number.
  int32_t FieldInfo(int32_t joined) const;
  // The field count of table `index` (0 without a description).
  int16_t TableFieldCount(int16_t index) const;
  // A new one-table result of the records of table `index`; nil when the
  // index is outside or the table has no engine handler.
  tKsResult JoinedTable(int16_t index) const;

  // ---- Reading ----
  // Builds the record of the access fields and the read stream. A record
  // that cannot be built raises a logged EError.
  void OpenAccess();
  void CloseAccess();
  // Points the read stream at the current result again.
  void ResetAccess();
  // Reads row n (from 1) into the record when n is within the rows and
  // access is open; the last row asked becomes n either way. Answers the
  // row count.
  int32_t ItemGet(int32_t n);
  // True once a row past the count was asked.
  bool Eof() const { return ItemsCount() < lastRow_; }
  // Reads through a window of `size` bytes of whole rows from row `start`.
  void SetAccessVirtualParms(int32_t start, int32_t size);
  void ClearAccessVirtualParms();
  // Opens (open) or closes the engine reader: every column of a result of
  // rows of values, else the table fields' columns in order.
  void chkAccess(bool open);
  // Adds to `record` the fields of `from`'s access fields (see the .cpp).
  void CreateFields(tRecord* record, const tJoinResult* from) const;
  // The joined numbers of the table access fields, kept for callers.
  void CreateAccessFields(std::vector<int16_t>& numbers) const;

  // The record rows are read into; nil while access is closed.
  tIARecord* Record() const;

 private:
  void TakeTables(tKsResult result, const std::vector<TObject*>& tables);
  // The record of a table's description (made once).
  tIARecord* TableRecord(int16_t index) const;
  tTableAccessField* TableField(int i) const;
  // The read stream is sized to the result's rows again.
  void ReadRow(int32_t row);

  tKsResult result_ = nullptr;
  objlib::tStream* stream_ = nullptr;  // the read stream or the window over it
  tksReadStream* readStream_ = nullptr;
  Owned<tMemRecord> record_;
  int32_t lastRow_ = 0;
  int32_t lastRead_ = -1;  // the row the stream stands after, -1: unknown
  std::vector<TObject*> fields_;
  std::vector<JoinAcc::tJoinItem> tables_;
  mutable std::vector<Owned<tIARecord>> tableRecords_;
  bool readerOpen_ = false;
  // Where the engine row's columns go in the record when their layouts
  // differ (empty: rows are read straight into the record).
  struct ColumnCopy {
    int32_t from, to, length;
  };
  std::vector<ColumnCopy> columns_;
  std::vector<char> row_;
};

// A new merged result of the pairs of records of two engine tables whose
// fields are equal (`mode` is the engine's join flags). A nil table raises
// EDBException 1, a missing field as ExistField does, an engine failure
// EKSException.
tJoinResult* JoinTables(tTable* first, tTable* second, const std::string& firstField,
                        const std::string& secondField, int16_t mode);
// A new merged result: the rows of `first` extended through `second` (rows
// of two tables, one of them among first's); `kind` false leaves the shared
// table's column out. A nil operand raises a logged EError.
tJoinResult* LinkTables(tJoinResult* first, tJoinResult* second, bool kind, int16_t mode);
// A merged result over a copy of a table's current selection. A physically
// merged table raises EError.
tJoinResult* GetJoinResult(tTable* table);
// A new table object over a duplicate engine handle of the same table (from
// a table object, a table handler or a description). Anything else raises a
// logged EError.
tTable* DupTableHandle(TObject* obj);
// Narrows `table` to the records of table `index` of the merged result.
void RestrictByJR(tJoinResult* jr, int16_t index, tTable* table);
// A new empty set of the table holding a fresh snapshot, so that logic
// operations can bring it to another result's snapshot. Failures raise
// with the table's name.
tKsResult NewEmptySet(tKsTable table);
// Narrows `table`'s selection to the records of `records` (a set of its
// table; not taken).
void RestrictTable(TAKsTable* table, tKsResult records);
// A result of rows of values: one column per entry of fields (length,
// type), rows taken from consecutive entries of `values` (each pointing to
// one field's value). A value count that is not a multiple of the field
// count raises EDBException 1.
class tMABFields : public TObject {
  KALO_CLASS(tMABFields, TObject)
 public:
  void Add(uint16_t length, uint8_t type);
  uint16_t FieldLength(int i) const { return lengths_[static_cast<size_t>(i)]; }
  uint8_t FieldType(int i) const { return types_[static_cast<size_t>(i)]; }
  int Count() const { return static_cast<int>(lengths_.size()); }

 private:
  std::vector<uint16_t> lengths_;
  std::vector<uint8_t> types_;
};
tKsResult CreateDefaultMAB(const tMABFields& fields, const std::vector<const void*>& values);
