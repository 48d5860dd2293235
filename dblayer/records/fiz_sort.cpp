/*
 * Rewrites a table so that the selected records lie physically in the selection's order. FizSort
 * reads the record numbers and all the contents into memory first, because each write overwrites a
 * record whose contents belong elsewhere. UpdateRecords1 then runs Rewrite inside a transaction to
 * put the contents in their new places.
 */
#include "dblayer/records/fiz_sort.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/tab_select.h"
#include "engine/base/ks_types.h"
#include "lib/progress/progress.h"

namespace {

// For a selection order of 7, 2, 5 the places are records 2, 5, 7: record 2 takes the contents of
// 7, record 5 those of 2 and record 7 those of 5.
struct Reorder {
  // Place k (physical order) takes the contents read from record order[k].
  std::vector<int32_t> order;
  std::vector<std::string> contents;  // 3-byte number, then the fields
  std::unordered_map<int32_t, size_t> place;
  tProgress* progress = nullptr;
  size_t done = 0;
};

int32_t Rewrite(const char* recNum, tIARecord* record, void* data) {
  auto* r = static_cast<Reorder*>(data);
  // The low byte comes first: bytes 1, 2, 0 make 513.
  const int32_t number = static_cast<uint8_t>(recNum[0]) | static_cast<uint8_t>(recNum[1]) << 8 |
                         static_cast<uint8_t>(recNum[2]) << 16;
  ++r->done;
  if (r->progress != nullptr &&
      !r->progress->UpdateRatio(static_cast<float>(r->done) / static_cast<float>(r->order.size()))) {
    return -1;
  }
  auto at = r->place.find(number);
  // Records outside the selection and those already in place stay unchanged and answer 0.
  if (at == r->place.end() || r->order[at->second] == number) return 0;
  const std::string& source = r->contents[at->second];
  // The stored number is skipped, so only field data moves.
  std::memcpy(record->GetDataPtr(), source.data() + 3, source.size() - 3);
  return 1;
}

}  // namespace

void FizSort(tTabSelect* selection, tProgress* progress) {
  if (selection == nullptr) throw EDBException(kDbeBadParam, "");
  selection->AccessClose();
  tKsResult current = selection->GetPBCB();
  Reorder r;
  r.progress = progress;
  const tColNum column = 0;
  int32_t st = ksOpenResults(current, &column, 0);
  if (st != 0) selection->RaiseAccError(st);
  // Reading stops at the first result that is not a full 4-byte number.
  int32_t number = 0;
  while (ksReadResults(current, &number, 4) == 4) r.order.push_back(number);
  ksCloseResults(current);
  // The sorted copy lists the positions the selection already occupies; no other record is given
  // new contents.
  std::vector<int32_t> physical = r.order;
  std::sort(physical.begin(), physical.end());
  const tKsTable table = selection->TableHandle();
  tTableInfo info;
  if ((st = ksTableInfo(table, info)) != 0) selection->RaiseAccError(st);
  for (size_t k = 0; k < physical.size(); ++k) {
    r.place[physical[k]] = k;
    std::string content(3 + static_cast<size_t>(info.RecordLength), '\0');
    if ((st = ksReadRecord(current, table, r.order[k], content.data())) != 0) selection->RaiseAccError(st);
    r.contents.push_back(std::move(content));
  }
  int16_t level = 0;
  AddTransTab(selection);
  StartTransaction(level);
  // An exception undoes the rewriting done so far, since a half-finished pass would leave some
  // contents duplicated and others lost.
  try {
    UpdateRecords1(selection, &Rewrite, &r, 0);
  } catch (...) {
    RollBack(level);
    throw;
  }
  Commit(level, true);
}
