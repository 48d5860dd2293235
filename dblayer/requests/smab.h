// Result sets: a set of records of one engine table held as one engine
// result. A set without an engine result stands for every record of its
// table; each operation treats it so, and those that need a real result
// first give it a select-all of the table.
//
// `taMAB` holds the result, the table and the error reporting; `trMAB` adds
// the logic operations and the aggregates; `tMAB` the selections, the
// transfer and the refresh. A set lives under its master (the table's
// handler), which frees the sets left when it goes.
//
// Logic operations take an `lOperation`: its low two bits give NOT, AND, OR
// or XOR; opNot..opXor change the receiver in place, opNewNot..opNewXor
// leave it unchanged and answer a new set (the caller owns it).
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"
#include "engine/ks.h"
#include "lib/objects/subjects.h"

class tIARecord;
class TSubSchema;

// The caller's test of a group selection: its data and a partial record laid
// over the record's values of the listed fields; true keeps the record.
using tUserRecordTest = bool (*)(void* data, tIARecord* record);

// A search value of a field `length` bytes long: the text, then NULs up to
// the field's length (the engine reads that many bytes), at least one.
std::string SearchValue(std::string text, int32_t length);

class taMAB : public objlib::tSubject {
  KALO_CLASS(taMAB, objlib::tSubject)
 public:
  // Every result set carries this message mask; the procedural API tells
  // result sets from other objects by it.
  static constexpr uint16_t kMask = 0x8004;

  // Takes `result` (nil: all records), keeps `table` (not owned) and enters
  // `master` (nil: no master).
  taMAB(tKsResult result, tKsTable table, objlib::tMaster* master);
  // Frees the result (and leaves the master).
  ~taMAB() override;

  // A negative engine status raises EKSException naming the table's file;
  // other values do nothing.
  void SetError(int32_t status) const;
  // The records of the set: the result's count, or without one the table's
  // live records as its journal counts them.
  int32_t ItemNum() const;

  // A new record of the listed fields of the set's table, in that order
  // (the caller owns it).
  virtual tIARecord* BuildRec(const int16_t* fields, int16_t count);

  tKsResult Result() const { return result_; }
  tKsTable Table() const { return table_; }
  int32_t Kind() const { return kind_; }

 protected:
  // out := a new result holding every live record of `table`; failures are
  // reported as this set's.
  void SelectAll(tKsTable table, tKsResult& out) const;
  // The stored length of a field of the table.
  int32_t FieldLength(int16_t field) const;

  int32_t kind_ = 0;
  tKsResult result_ = nullptr;
  tKsTable table_ = nullptr;
};

class trMAB : public taMAB {
  KALO_CLASS(trMAB, taMAB)
 public:
  using taMAB::taMAB;

  // Gives a set without result a select-all of its table, before code that
  // changes the set's records through the engine.
  void BeforeResultsModify();
  // This set combined by `op` with `other` (nil: all records); answers what
  // MakeNewObject answers. `other` is not changed.
  trMAB* LogicOper(lOperation op, const taMAB* other);
  // out := this set's records combined by `op` with `other` (nil: all
  // records; out nil then stands for all records too). `other` is consumed:
  // freed or moved into out. Engine failures raise through SetError.
  void MakelOperation(tKsResult& out, lOperation op, tKsResult& other) const;
  // Installs `outcome` as this set's result (the old one freed) unless it is
  // nil, clears it and answers this set.
  virtual trMAB* MakeNewObject(lOperation op, tKsResult& outcome);
  // Writes aggregate `fun` of `field` over the set into `buffer` (10 bytes:
  // the widest answer). A set without result gets a select-all and keeps it.
  // Sums and averages of Real, Comp and Extended fields are computed here:
  // the sum as a 10-byte extended number, the average as a double (what
  // callers read for every average); the others come from the engine.
  void FieldFun(int16_t field, FunCalcType fun, void* buffer);

 private:
  void ClientSum(int16_t field, DataType type, FunCalcType fun, void* buffer);
};

class tMAB : public trMAB {
  KALO_CLASS(tMAB, trMAB)
 public:
  tMAB(tKsResult result, tKsTable table, objlib::tMaster* master);

  // For opNewNot..opNewXor a new set over `outcome` under the same master
  // and table (the caller owns it); else as trMAB.
  trMAB* MakeNewObject(lOperation op, tKsResult& outcome) override;
  // This set combined by `op` with the records of this table whose `field`
  // equals `otherField` of a record of `other`.
  trMAB* Transfer(lOperation op, int16_t field, int16_t otherField, tMAB& other);
  // Brings the result up to the table's current journal when the table
  // changed since it was taken: 1 when it did, 0 when it was current.
  int32_t Touch();

  // This set combined by `op` with the records whose `field` meets `type`
  // with value1 and value2 (the field's stored form; ranges lower, upper).
  // Code kinds select a code's branch, leaves or direct subordinates (the
  // odd kinds without the code itself); slMin and slMax the records equal
  // to the extreme; masks on fields that hold no text compare the value's
  // text; slUserRequest calls value1, a tFilterMethod::Thunk, with value2
  // and the field's value. Answers what MakeNewObject answers.
  trMAB* Select(lOperation op, RequestType type, int16_t field, const void* value1,
                const void* value2);
  // Selections over a group of fields: slEntryInList / slNotEntryInList
  // (value1, value2: int32 counts; the records whose combination of values
  // occurs that often, or the others), slDistinct (one record of each
  // combination) and slUserRequest (value1 a tUserRecordTest, value2 its
  // data). Other kinds select nothing and answer nil.
  trMAB* gSelect(lOperation op, RequestType type, int16_t count, const int16_t* fields,
                 const void* value1, const void* value2);

 private:
  // The description whose main key is named like the class of `field`.
  TSubSchema* CodeTable(int16_t field);
  trMAB* DirectSearch(lOperation op, RequestType type, int16_t field, const void* value1,
                      const void* value2);
  trMAB* SelectBranch(lOperation op, RequestType type, int16_t field, const void* value);
  trMAB* SelectLeaves(lOperation op, RequestType type, int16_t field, const void* value);
  trMAB* SelectVassals(lOperation op, RequestType type, int16_t field, const void* value);
  trMAB* SelectThroughTable(lOperation op, RequestType type, int16_t field, const std::string& code,
                            tMAB& aux);
  trMAB* SelectMask(lOperation op, RequestType type, int16_t field, const void* value);
  // Narrows this set to the records whose code level `level` is outside
  // [lo, hi].
  void SelectLevelOutside(int16_t level, int64_t lo, int64_t hi);
};
