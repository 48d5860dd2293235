// Application of request trees: logical nodes and roots, the ordering of
// AND children by weight, the early stops, negation, and the step that
// carries a node's result back along its path into its parent's table.
//
// Result variables hold sets that the code holding them owns; a set that is
// replaced is freed by the code that replaces it, and every intermediate set
// is freed on every exit, also when an error passes through.
#include <algorithm>

#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "descriptions/schema/sub_schema.h"

namespace {

// Restores a node's operation when the loop that changed it ends.
class tOperRestore {
 public:
  // Children ask their parent for its operation while they are applied. Showing them opAnd makes
  // them narrow the set they are given, whatever the node's real operation is. The destructor puts
  // the old one back, also when a child raises.
  tOperRestore(tLogicReq* node, bool active) : node_(node), old_(node->lOper()), active_(active) {
    if (active_) node_->SetlOper(opAnd);
  }
  ~tOperRestore() {
    if (active_) node_->SetlOper(old_);
  }
  tOperRestore(const tOperRestore&) = delete;
  tOperRestore& operator=(const tOperRestore&) = delete;

 private:
  tLogicReq* node_;
  lOperation old_;
  bool active_;
};

// Runs child->Apply on the set held by `held`, which keeps ownership of
// whatever the child leaves in the variable, also when the child raises.
bool ApplyChild(tRequest* child, Owned<tMAB>& held) {
  // The child may free or replace the set through the raw pointer, so ownership is given up for
  // the call; keeping it here as well could free the set twice.
  tMAB* r = held.release();
  try {
    const bool ok = child->Apply(r);
    held.reset(r);
    return ok;
  } catch (...) {
    held.reset(r);
    throw;
  }
}

// Comparing instead of subtracting avoids squeezing a 64-bit difference into an int.
int Cmp(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
// Sorts false before true: Diff(false, true) is -1.
int Diff(bool a, bool b) { return static_cast<int>(a) - static_cast<int>(b); }

void Complete(tWeightInfo& w) {
  // A node without a positive field number or without a table keeps the weight values it reported
  // itself.
  if (w.FieldNo <= 0 || w.Table == nullptr) return;
  w.FieldLength = mdbapi::FieldLength(w.Table, w.FieldNo);
  w.FieldFlags = mdbapi::FieldFlag(w.Table, w.FieldNo);
  TSubSchema* descr = mdbapi::DescrOf(w.Table);
  if (descr != nullptr && descr->Schema() != nullptr) {
    w.RefTable = mdbapi::GetRefTableDescr(descr->Schema(), mdbapi::FieldName(w.Table, w.FieldNo));
  }
  w.NotKey = (w.FieldFlags & kFieldKeyFlag) == 0;
}

// Fetches a whole record set just to count it, which is costly inside a sort; CompareReq gets here
// only after its other criteria tie.
int32_t RecordCount(TObject* table) {
  Owned<tMAB> set(mdbapi::GetRecRelTable(table));
  return mdbapi::ItemNum(set.get());
}

// Fields referring to larger tables first.
int CompareRefTables(const tWeightInfo& a, const tWeightInfo& b) {
  if ((a.RefTable == nullptr) != (b.RefTable == nullptr)) {
    return Diff(a.RefTable == nullptr, b.RefTable == nullptr);
  }
  if (a.RefTable == nullptr) return Cmp(a.FieldLength, b.FieldLength);
  // The operands are swapped to put the larger table first: with 500 records for a and 20 for b,
  // Cmp(20, 500) is -1.
  return Cmp(RecordCount(b.RefTable), RecordCount(a.RefTable));
}

bool NotUnique(const tWeightInfo& w) { return (w.FieldFlags & kFieldUniqueFlag) == 0; }

}  // namespace

// Returning false tells the caller that this node filtered nothing, and the set stays as it was.
bool tRequest::Apply(tMAB*& /*r*/) { return false; }

tMAB* tRequest::WholeTable(TObject* table) {
  tRootReq* root = GetRoot();
  // Access is ignored only when a root exists and asks for it, so a node without a root passes
  // false.
  return mdbapi::GetPreFilteredRelTable(mdbapi::DescrOf(table), root != nullptr && root->IgnoreAccess());
}

// Takes over the source set and clears the caller's variable. The path runs from the parent's
// table at the front to this node's table at the back, so it is walked backwards: entries a, b, c
// go from c to b, then from b to a, and only that last step may combine with the target.
void tRequest::ApplyTransfer(tMAB*& target, tMAB*& source) {
  Owned<tMAB> src(source);
  source = nullptr;
  const lOperation op = ParentOper();
  if (!HasPath()) {
    if (target != nullptr) {
      mdbapi::LogicOper(op, target, src.get());
    } else {
      target = src.release();
    }
    return;
  }
  const auto& entries = TransInfo()->Items;
  for (size_t n = entries.size() - 1; n >= 1; --n) {
    if (mdbapi::ItemNum(src.get()) == 0) {
      // Nothing found adds nothing under an operation other than AND, so an existing target stays.
      // Under AND it empties the target, and without a target an empty set of the parent's table
      // is made.
      if (op != opAnd && target != nullptr) return;
      if (target == nullptr) target = mdbapi::GetRecRelTable(entries.front().Table);
      mdbapi::MakeEmpty(target);
      return;
    }
    const bool intoTarget = n == 1 && target != nullptr;
    // Steps that do not combine with the target start from the whole table and narrow it by AND.
    Owned<tMAB> fresh(intoTarget ? nullptr : WholeTable(entries[n - 1].Table));
    tMAB* destination = intoTarget ? target : fresh.get();
    mdbapi::Transfer(destination, intoTarget ? op : opAnd, entries[n - 1].DstField,
                     entries[n].SrcField, src.get());
    if (n == 1) {
      if (!intoTarget) target = fresh.release();
      return;
    }
    src = std::move(fresh);
  }
}

// A negative result puts a first. Nodes without a field go last, key fields precede other fields,
// and direct conditions precede those with a path; length, uniqueness, slowness and referred
// tables settle the rest. The tests must stay symmetric in a and b, since stable_sort needs a
// consistent order.
int tLogicReq::CompareReq(tRequest* a, tRequest* b) {
  tWeightInfo wa;
  tWeightInfo wb;
  a->GetWeightInfo(wa);
  b->GetWeightInfo(wb);
  if (wa.FieldNo < 0) return wb.FieldNo < 0 ? 0 : 1;
  if (wb.FieldNo < 0) return -1;
  Complete(wa);
  Complete(wb);
  if (wa.NotKey != wb.NotKey) return Diff(wa.NotKey, wb.NotKey);
  if (wa.NotKey) {
    if (wa.HasPath != wb.HasPath) return Diff(wa.HasPath, wb.HasPath);
    return Cmp(wa.FieldLength, wb.FieldLength);
  }
  if (wa.HasPath != wb.HasPath) return Diff(wa.HasPath, wb.HasPath);
  if (wa.HasPath) {
    if (NotUnique(wa) != NotUnique(wb)) return Diff(NotUnique(wa), NotUnique(wb));
    return CompareRefTables(wa, wb);
  }
  if (wa.Slow != wb.Slow) return Diff(wa.Slow, wb.Slow);
  if (wa.Slow) return Cmp(wa.FieldLength, wb.FieldLength);
  if (NotUnique(wa) != NotUnique(wb)) return Diff(NotUnique(wa), NotUnique(wb));
  if (!NotUnique(wa)) return Cmp(wa.FieldLength, wb.FieldLength);
  return CompareRefTables(wa, wb);
}

bool tLogicReq::Apply(tMAB*& r) {
  bool applied = false;
  int mode = 0;
  // A root has no parent, so its own operation rules: an OR root runs in mode 0 and is merged by
  // AND at the end.
  const lOperation ruling = Parent() != nullptr ? Parent()->lOper() : lOper_;
  // Mode 1 lets the children narrow the incoming set directly. Mode 2 gives each child of an OR
  // its own copy and unites the results. Mode 0 builds a separate set and merges it afterwards, as
  // a path, a complement or an OR parent requires.
  if (!HasPath() && !compl_ && ruling == opAnd && r != nullptr && !items_.empty()) {
    if (lOper_ == opAnd || items_.size() == 1) {
      mode = 1;
    } else if (lOper_ == opOr) {
      mode = 2;
    }
  }
  Owned<tMAB> res;
  int32_t total = 0;
  if (mode != 0) {
    // Clearing r with the takeover means that a caller sees null, not a freed set, if a child
    // raises.
    res.reset(r);
    r = nullptr;
    total = mdbapi::ItemNum(res.get());
  }
  std::vector<tRequest*> order = items_;
  if (lOper_ == opAnd && order.size() > 1) {
    // Children of equal weight keep their order in the list.
    std::stable_sort(order.begin(), order.end(),
                     [this](tRequest* a, tRequest* b) { return CompareReq(a, b) < 0; });
  }
  Owned<tMAB> unionSet;
  {
    tOperRestore restore(this, mode != 0);
    for (tRequest* child : order) {
      if (mode == 2) {
        Owned<tMAB> copy(res != nullptr ? mdbapi::CopyRelTable(res.get()) : nullptr);
        const bool ok = ApplyChild(child, res);
        applied = applied || ok;
        if (ok && res != nullptr) {
          if (unionSet == nullptr) {
            unionSet = std::move(res);
          } else {
            mdbapi::LogicOper(opOr, unionSet.get(), res.get());
          }
        }
        res = std::move(copy);
        // Children here only narrow the incoming set, so the union cannot outgrow it: with 100
        // records coming in, 60 from the first child and the other 40 from the second end the
        // loop.
        if (ok && unionSet != nullptr && mdbapi::ItemNum(unionSet.get()) == total) break;
      } else {
        const bool ok = ApplyChild(child, res);
        applied = applied || ok;
        // Once an AND is empty, later children cannot bring records back.
        if (lOper_ == opAnd && ok && res != nullptr && mdbapi::ItemNum(res.get()) == 0) break;
      }
    }
  }
  if (mode == 1) {
    r = res.release();
  } else if (mode == 2) {
    // If no child yielded a set, the incoming one is handed back.
    r = unionSet != nullptr ? unionSet.release() : res.release();
  } else if (res != nullptr || HasPath()) {
    // With a path but no set from the children, the whole table at the path's end is carried back.
    // With neither, r stays untouched and the complement has no effect.
    if (res == nullptr) res.reset(WholeTable(GetTable()));
    if (compl_) mdbapi::LogicOper(opNot, res.get(), nullptr);
    tMAB* own = res.release();
    ApplyTransfer(r, own);
    applied = applied || HasPath();
  }
  return applied;
}

bool tRootReq::Apply(tMAB*& r) {
  if (fieldInfo_) fieldInfo_(kFiApplyStart, "", 0);
  return tLogicReq::Apply(r);
}

tMAB* tRootReq::GetResult() {
  Owned<tMAB> r(WholeTable(table_));
  // Going through ApplyChild keeps the set owned if the application raises. The caller owns the
  // set returned below.
  ApplyChild(this, r);
  if (r == nullptr) r.reset(WholeTable(table_));
  return r.release();
}
