#include "dblayer/requests/merged_sort.h"

#include <cstdlib>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/join_ops.h"
#include "dblayer/requests/joiner.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/tab_select1.h"
#include "engine/base/ks_types.h"

namespace {

// A sort key bound to the table that stands for its table in the joiner.
struct BoundKey {
  tTable* table = nullptr;
  int16_t field = 0;  // within that table's record, negative descending
};

// Adds a copy of every table merged into `owner` to the joiner, linked from
// `ownerInJoiner`, and binds the keys on their fields; then their own
// merged tables.
void AddMerged(tJoiner& joiner, tTable* owner, tTable* ownerInJoiner, tGRecord* compound,
               const std::vector<int16_t>& keys, std::vector<BoundKey>& bound) {
  for (tTable* sub : owner->SubjectTables()) {
    auto* selection = dynamic_cast<TTabSelect1*>(sub);
    TTabSelect1* copy = selection != nullptr ? selection->CopyTable() : nullptr;
    if (copy == nullptr) throw EError("Сортировка по полям присоединённых таблиц: таблица не копируется");
    joiner.SetLastTable(ownerInJoiner);
    joiner.AddTable(copy, owner->Record()->FieldSelfName(sub->OwnerLinkField),
                    sub->OwnPIRec()->FieldSelfName(sub->OwnLinkField));
    tTable* joined = joiner.LastTable();
    for (size_t k = 0; k < keys.size(); ++k) {
      const auto n = static_cast<int16_t>(std::abs(keys[k]));
      if (compound->GetOwnRecFromNum(n) != sub->OwnPIRec()) continue;
      const int16_t field = compound->FieldInSubRec(n);
      bound[k] = {joined, static_cast<int16_t>(keys[k] < 0 ? -field : field)};
    }
    AddMerged(joiner, sub, joined, compound, keys, bound);
  }
}

int32_t Sort(TTabSelect1* table, tKsResult source, const std::vector<int16_t>& keys, tKsResult& out) {
  auto* handler = dynamic_cast<TKsHandler1*>(table->GetMaskOwner(0x40));
  if (handler == nullptr) return -5;
  tKsResult copy = nullptr;
  int32_t st = ksCopyResults(copy, source);
  if (st != 0) throw EKSException(st < 0 ? -st : st, table->OwnPIRec()->DataFName());
  tTable* start = handler->GetTablePrimitive(copy);
  tJoiner joiner(start);
  // Records without a partner in a merged table stay in the selection.
  joiner.Mode = kJoinKeepLeft;
  std::vector<BoundKey> bound;
  for (int16_t key : keys) bound.push_back({start, key});
  if (auto* compound = dynamic_cast<tGRecord*>(table->Record())) {
    AddMerged(joiner, table, start, compound, keys, bound);
  }
  tJoinResult* jr = joiner.JoinResult();
  {
    tJoinResultSort sort(jr);
    for (const BoundKey& b : bound) {
      const int16_t index = jr->GetTableNo(static_cast<TAKsTable*>(b.table)->TableHandle());
      sort.AddField(index, static_cast<int16_t>(std::abs(b.field)), b.field > 0, "");
    }
    sort.Sort();
  }
  jr->chkAccess(false);
  const int16_t own = jr->GetTableNo(static_cast<TAKsTable*>(start)->TableHandle());
  const tColNum column = ColNum(-1, own);
  st = ksOpenResults(jr->Result(), &column, 0);
  if (st != 0) return st;
  tKsVArray array = nullptr;
  st = ksCreateVArray(KestarService, array, 4, jr->ItemsCount());
  std::vector<char> rows(4096);
  int32_t got = 0;
  while (st >= 0 && (got = ksReadResults(jr->Result(), rows.data(), static_cast<int32_t>(rows.size()))) > 0) {
    st = ksWriteVArray(array, rows.data(), got / 4);
  }
  ksCloseResults(jr->Result());
  if (st >= 0 && got < 0) st = static_cast<int16_t>(got);
  tKsTable handle = table->TableHandle();
  if (st >= 0) st = ksCreateEmptyMAB(out, nullptr, 0, &handle, 1, &source, 1, false);
  if (st >= 0) {
    st = ksVArrayToResults(array, out);
  } else {
    ksClearVArray(array);
  }
  if (st < 0) ksClearResults(out);
  return st < 0 ? st : 0;
}

[[maybe_unused]] const bool kInstalled = [] {
  MergedSortProc = &Sort;
  return true;
}();

}  // namespace

int32_t SortByMergedFields(TTabSelect1* table, tKsResult source, const std::vector<int16_t>& keys,
                           tKsResult& out) {
  return Sort(table, source, keys, out);
}
