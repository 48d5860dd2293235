/*
 * Wraps the engine's result sets as objects that count, combine, sum and refresh a selection of
 * one table. A null result stands for all records of the table, and much of the branching here
 * exists to honour that; SelectAll turns it into a real set where an engine call needs one.
 * Logical operations compute an outcome in MakelOperation and hand it to the virtual
 * MakeNewObject, which either replaces the object's own result or, in tMAB, puts it into a new
 * object. Handles on their way between these steps sit in tResultHolder, and negative engine
 * statuses are raised by SetError.
 */
#include "dblayer/requests/smab.h"

#include <algorithm>
#include <vector>

#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/result_holder.h"
#include "platform/rtl/coding.h"

namespace {

// The engine reads a column in blocks of at most this many bytes and rows.
constexpr int32_t kSumBlockBytes = 65520;
constexpr int32_t kSumBlockRows = 6000;

bool IsClientSummed(DataType type, FunCalcType fun) {
  return (type == indReal || type == indComp || type == indExtended) &&
         (fun == fSumma || fun == fAverage);
}

// The default branch serves indExtended, the only other type that IsClientSummed lets through.
long double StoredNumber(DataType type, const char* p) {
  switch (type) {
    case indReal:
      return DecodeReal48(p);
    case indComp:
      return static_cast<long double>(static_cast<int64_t>(DecodeFixed64(p)));
    default:
      return DecodeLongDouble80(p);
  }
}

}  // namespace

// taMAB ----------------------------------------------------------------------

taMAB::taMAB(tKsResult result, tKsTable table, objlib::tMaster* master)
    : objlib::tSubject(kMask), result_(result), table_(table) {
  if (result != nullptr) kind_ = ksResultsType(result);
  if (master != nullptr) master->Insert(this);
}

// The object owns its result, so a handle given to the constructor must not be cleared elsewhere.
taMAB::~taMAB() { ksClearResults(result_); }

// Only negative values raise. Calls that return a count or a flag can therefore pass it straight
// in, as ClientSum and Touch do.
void taMAB::SetError(int32_t status) const {
  if (status >= 0) return;
  tTableInfo info;
  ksTableInfo(table_, info);
  std::string path = info.Folder;
  if (!path.empty() && path.back() != '/') path += '/';
  throw EKSException(status, path + info.Name);
}

int32_t taMAB::ItemNum() const {
  if (result_ != nullptr) return ksResultsRecCount(result_);
  STATT state;
  SetError(ksTableState(table_, state));
  // With no result the whole table is counted: 100 permanent, 5 added and 3 deleted records give
  // 102.
  return state.PermCount + state.AddCount - state.DelCount;
}

// Asks for field 0, the record number, greater than 0, which every record meets. out is
// overwritten without being cleared, so it must not hold a result on entry.
void taMAB::SelectAll(tKsTable table, tKsResult& out) const {
  const int32_t zero = 0;
  out = nullptr;
  SetError(ksSearch(nullptr, out, table, 0, slGreat, &zero, nullptr, true));
}

int32_t taMAB::FieldLength(int16_t field) const {
  ELEMENT element{};
  SetError(ksTableElement(table_, field, element));
  return element.Size;
}

// trMAB ----------------------------------------------------------------------

void trMAB::BeforeResultsModify() {
  if (result_ == nullptr) SelectAll(table_, result_);
}

// The other object's result is copied because MakelOperation consumes its operand. A null operand
// means all records.
trMAB* trMAB::LogicOper(lOperation op, const taMAB* other) {
  tResultHolder operand;
  if (other != nullptr && other->Result() != nullptr) {
    SetError(ksCopyResults(operand.Ref(), other->Result()));
  }
  tResultHolder outcome;
  MakelOperation(outcome.Ref(), op, operand.Ref());
  return MakeNewObject(op, outcome.Ref());
}

void trMAB::MakelOperation(tKsResult& out, lOperation op, tKsResult& other) const {
  // Takes the operand over at once, so it is freed on every path, also when an engine call raises.
  tResultHolder operand(other);
  other = nullptr;
  out = nullptr;
  // The low two bits give the basic operation; whether a new object is wanted is left to
  // MakeNewObject.
  const int32_t b = op & 3;
  if (result_ != nullptr) {
    if (b != opNot && operand.Get() != nullptr) {
      SetError(ksLogicSyncResults(out, operand.Get(), result_, b));
    } else if (b == opAnd) {
      SetError(ksCopyResults(out, result_));
    } else if (b == opOr) {
      // OR with all records: nothing to install (see MakeNewObject).
    } else {
      // Reached for NOT, and for XOR with all records, which is the same thing: of ten records,
      // {1, 2} XOR all leaves the other eight.
      SetError(ksNotResults(out, result_));
    }
    return;
  }
  // From here the object itself stands for all records. AND gives the operand, NOT gives the empty
  // set, XOR gives the operand's complement, and OR leaves out null, which still means all.
  if (b == opAnd) {
    out = operand.Release();
  } else if (b == opNot || (b == opXor && operand.Get() == nullptr)) {
    const tKsResult fresh = nullptr;  // a snapshot taken now
    SetError(ksCreateEmptyMAB(out, nullptr, 0, &table_, 1, &fresh, 1, true));
  } else if (b == opXor) {
    SetError(ksNotResults(out, operand.Get()));
  }
}

trMAB* trMAB::MakeNewObject(lOperation, tKsResult& outcome) {
  // A null outcome leaves the present result in place. Otherwise the old one is cleared and the
  // caller's handle set to null, so that its holder does not clear the installed result.
  if (outcome != nullptr && outcome != result_) {
    ksClearResults(result_);
    result_ = outcome;
    outcome = nullptr;
  }
  return this;
}

void trMAB::FieldFun(int16_t field, FunCalcType fun, void* buffer) {
  BeforeResultsModify();
  const DataType type = mdbapi::FieldType(Master(), field);
  if (IsClientSummed(type, fun)) {
    ClientSum(field, type, fun, buffer);
    return;
  }
  SetError(ksCalcKeyValues(result_, field, fun, buffer));
}

void trMAB::ClientSum(int16_t field, DataType type, FunCalcType fun, void* buffer) {
  // At least 1, because the block size below divides by it.
  const int32_t length = std::max<int32_t>(FieldLength(field), 1);
  const int32_t count = ksResultsRecCount(result_);
  SetError(count);
  const tColNum column = field;
  long double sum = 0;
  int32_t status = ksOpenResults(result_, &column, 0);
  if (status >= 0) {
    const int32_t rows = std::max<int32_t>(std::min(kSumBlockRows, count), 1);
    // Keeps whole values in a block: for a 10-byte field and 8000 records, rows is 6000 and size
    // 60000, below the cap of 65520.
    const int32_t size = std::min(rows * length, kSumBlockBytes / length * length);
    std::vector<char> block(static_cast<size_t>(size));
    for (;;) {
      status = ksReadResults(result_, block.data(), size);
      // A positive status is the number of bytes read, 0 ends the column, and a negative one is
      // kept until the result has been closed.
      if (status <= 0) break;
      for (int32_t at = 0; at + length <= status; at += length) {
        sum += StoredNumber(type, block.data() + at);
      }
    }
    ksCloseResults(result_);
  }
  SetError(status);
  auto* out = static_cast<char*>(buffer);
  if (fun == fSumma) {
    EncodeLongDouble80(out, sum);
  } else {
    // Every average reaches the caller as a double, as FieldFunType says.
    EncodeDouble(out, count > 0 ? static_cast<double>(sum / count) : 0.0);
  }
}

// tMAB -----------------------------------------------------------------------

tMAB::tMAB(tKsResult result, tKsTable table, objlib::tMaster* master)
    : trMAB(result, table, master) {
  kind_ = 1;
}

// Operations from opNewNot up leave this object unchanged and return a new one under the same
// master, which takes over the outcome.
trMAB* tMAB::MakeNewObject(lOperation op, tKsResult& outcome) {
  if (op < opNewNot) return trMAB::MakeNewObject(op, outcome);
  auto* made = new tMAB(outcome, table_, Master());
  outcome = nullptr;
  return made;
}

trMAB* tMAB::Transfer(lOperation op, int16_t field, int16_t otherField, tMAB& other) {
  BeforeResultsModify();
  // The other object keeps the set made here, so its result is no longer null after the call.
  if (other.result_ == nullptr) {
    SelectAll(other.table_, other.result_);
  }
  // AND can search within the present selection and needs no further step. The other operations
  // must also find records outside it, so they search the whole table and combine afterwards.
  const bool inPlace = (op & 3) == opAnd;
  tResultHolder target;
  if (!inPlace) SelectAll(table_, target.Ref());
  tResultHolder found;
  SetError(ksTransferRSet(found.Ref(), !inPlace, inPlace ? result_ : target.Get(), otherField,
                          other.result_, field));
  tResultHolder outcome;
  if (inPlace) {
    outcome.Ref() = found.Release();
  } else {
    MakelOperation(outcome.Ref(), op, found.Ref());
  }
  return MakeNewObject(op, outcome.Ref());
}

// Returns 1 when the result was rebuilt and 0 when it was current or null. The fresh set is made
// before the old one is cleared, so a failure leaves the old result usable.
int32_t tMAB::Touch() {
  if (result_ == nullptr) return 0;
  const int32_t obsolete = ksIsResultObsolete(result_);
  SetError(obsolete);
  if (obsolete == 0) return 0;
  tResultHolder fresh;
  SetError(ksSyncResults(fresh.Ref(), nullptr, result_));
  ksClearResults(result_);
  result_ = fresh.Release();
  return 1;
}
