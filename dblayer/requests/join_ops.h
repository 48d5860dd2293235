// Operations that rebuild the engine result of a merged result in place:
// sorting by key columns (or a caller's compare hook), keeping one row per
// distinct key, filtering rows by a caller's test and grouping with
// aggregate functions. Each operation collects its keys together with the
// merged result's access fields, asks the engine for a new result when
// executed and installs it (SetBCB); on failure the old result stays.
//
// An operation watches its merged result without owning it: once the
// merged result is gone, GetJoinResult answers nil and the operation must
// not be executed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"
#include "engine/ks.h"
#include "platform/rtl/delegate.h"

class tIARecord;
class tJoinResult;
class tMemRecord;
class TSafeRef;

// A caller's comparison of two rows (negative, 0, positive) and test of one
// row (true keeps it), each given records laid out as the access fields.
using tJRCompareHook = Delegate<int16_t(tIARecord* a, tIARecord* b)>;
using tJRFilterHook = Delegate<bool(tIARecord* record)>;
// Hooks from a plain routine and its data.
void ProcToCompareMethod(tJRCompareHook::Thunk proc, void* data, tJRCompareHook& method);
void ProcToFilterMethod(tJRFilterHook::Thunk proc, void* data, tJRFilterHook& method);

// The name of an aggregate function ("Количество", ...; empty for none).
std::string FunCalcName(FunCalcType fun);

class tJoinResultOperation : public TSBaseClass {
  KALO_CLASS(tJoinResultOperation, TSBaseClass)
 public:
  // Watches `jr` and clears its access fields: from here on the keys and
  // the access fields are added together.
  explicit tJoinResultOperation(tJoinResult* jr);
  ~tJoinResultOperation() override;

  // Nil once the merged result is gone.
  tJoinResult* GetJoinResult() const;
  // A new record laid out as the access fields, without an image of its
  // own (the caller frees it).
  tMemRecord* GetIARecord() const;
  void ClearFields() { keys_.clear(); }
  // The key and access field of a joined field number.
  int16_t AddField(int32_t joined, const std::string& alias);
  // Appends the key and answers the access position; a negative table
  // index or field raises a logged EError.
  int16_t AddField(int16_t table, int16_t field, const std::string& alias);
  void AddFieldDef(int16_t table, int16_t field);
  // Appends the key and an aggregate access field "Function(field)".
  int16_t AddFuncField(int16_t table, int16_t field, const std::string& alias, FunCalcType fun);
  int Count() const { return static_cast<int>(keys_.size()); }
  const std::vector<tColNum>& Keys() const { return keys_; }

 protected:
  // The merged result, its engine reader closed; raises when it is gone.
  tJoinResult* Target() const;
  std::vector<tColNum> keys_;

 private:
  TSafeRef* ref_ = nullptr;
};

class tJoinResultSort : public tJoinResultOperation {
  KALO_CLASS(tJoinResultSort, tJoinResultOperation)
 public:
  using tJoinResultOperation::AddField;
  using tJoinResultOperation::tJoinResultOperation;
  // As the operation's AddField; a descending key has its field negated.
  int16_t AddField(int32_t joined, bool ascending, const std::string& alias);
  int16_t AddField(int16_t table, int16_t field, bool ascending, const std::string& alias);
  // Sorts by the keys, or by the compare hook when set.
  void Sort();
  tJRCompareHook Compare;
};

class tJoinResultUnique : public tJoinResultOperation {
  KALO_CLASS(tJoinResultUnique, tJoinResultOperation)
 public:
  using tJoinResultOperation::tJoinResultOperation;
  // One row for every distinct combination of the keys.
  void Unique();
};

class tJoinResultFilter : public tJoinResultOperation {
  KALO_CLASS(tJoinResultFilter, tJoinResultOperation)
 public:
  using tJoinResultOperation::tJoinResultOperation;
  // Keeps the rows the filter hook accepts (the hook must be set).
  void Filter();
  tJRFilterHook Test;
};

class tJoinResultGroup : public tJoinResultOperation {
  KALO_CLASS(tJoinResultGroup, tJoinResultOperation)
 public:
  using tJoinResultOperation::tJoinResultOperation;
  // A group field (fFunNone) or an aggregate of the field; answers its
  // access position.
  int16_t AddField(int16_t table, int16_t field, FunCalcType fun, const std::string& alias);
  int16_t AddField(int32_t joined, FunCalcType fun, const std::string& alias);
  // -1 without adding when the same table, field and function are there.
  int16_t AddFieldWithCheck(int16_t table, int16_t field, FunCalcType fun,
                            const std::string& alias);
  // Groups the rows: one row per group (group fields, then aggregates), or
  // with KeepDetail the rows of the kept groups; the access fields are
  // reordered to match (group fields first).
  void Group();

  // Having: a group row is kept when it answers true. Filter: a source row
  // takes part when it answers true. Difference: a row it finds different
  // (not 0) from its group's first row starts the next group, in place of
  // the group fields' values. Sort: orders the rows in place of the group
  // columns (rows of one group must come together).
  tJRFilterHook Having;
  tJRFilterHook RowFilter;
  tJRCompareHook Difference;
  tJRCompareHook SortHook;
  bool KeepDetail = false;

 private:
  struct Entry {
    FunCalcType Fun;
    int16_t Position;
  };
  std::vector<Entry> entries_;
};
