#include "engine/results/extreme_search.h"

#include <cstring>

#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/results/filter_rec_ds.h"
#include "engine/results/photo_results.h"
#include "engine/results/req_result.h"
#include "engine/results/result_bits.h"
#include "engine/results/table_photo.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/table.h"
#include "engine/tables/table_manager.h"
#include "platform/rtl/coding.h"

namespace {

// Through the stream of filtered records: every journal image of the set's
// records is read.
int32_t ByStream(tReqResult& set, const tDetail& key, bool minimum, const void* bound,
                 void* value) {
  const auto length = static_cast<size_t>(key.KeyLength);
  tFilterRecDS records(set);
  records.AddKey(key, (minimum ? kFrMinimum : kFrMaximum) | kFrOutKey | kFrOutRecNum | kFrOutMark);
  records.SetNoJournalLabel(true);
  const tFrKeyPart& part = records.Key(0);
  records.LabelSeek(bound);
  const int32_t sign = minimum ? -1 : 1;
  int32_t best = 0;
  for (records.StartScan(); records.Cur() != nullptr; records.GetNext()) {
    const auto* row = static_cast<const char*>(records.Cur());
    const char* v = row + part.KeyAt;
    // Past the bound, or no better than the best so far: skipped.
    const bool outside = bound != nullptr && sign * key.KeyCompare(v, bound) > 0;
    const bool worse = best != 0 && sign * key.KeyCompare(v, value) <= 0;
    if (!outside && !worse) {
      std::memcpy(value, v, length);
      best = RecNumToPos(row + part.NumAt);
    }
    // The index yields its values in the searched order: its first entry
    // ends the search.
    if (row[part.MarkAt] == 0) break;
  }
  return best;
}

// The same answer through the journal's values kept with each run of the
// snapshot (built once a run, so a search after every write of a long
// transaction reads no journal image again) and the key's index, whose
// entries count only for records the journal does not hold.
class tExtremeByRuns {
 public:
  tExtremeByRuns(tReqResult& set, tTab& table, const tDetail& key, bool minimum,
                 const void* bound, void* value)
      : table_(table),
        photo_(*set.Photo()),
        key_(key),
        sign_(minimum ? -1 : 1),
        bound_(static_cast<const char*>(bound)),
        value_(static_cast<char*>(value)),
        bits_(ReadBitSet(set)) {}

  int32_t Search() {
    std::memset(value_, 0, static_cast<size_t>(key_.KeyLength));
    photo_.ForEachRunKeys(
        key_.Number, [&](tDiffArrays& arrays) { return RunKeysOf(table_, key_, arrays); },
        [&](const tRunKeys& keys) { SearchRun(keys); });
    if (table_.DataHead().Count > 0 && IndexUsable(table_, key_)) SearchIndex();
    return best_;
  }

 private:
  bool InSet(int32_t n) const { return TestBit(bits_, n); }
  bool Outside(const char* v) const {
    return bound_ != nullptr && sign_ * key_.KeyCompare(v, bound_) > 0;
  }
  // v before the best in the searched order; an equal value goes to the
  // smaller record number, as a walk of the journal by number takes it.
  bool Better(const char* v, int32_t n) const {
    if (best_ == 0) return true;
    const int c = sign_ * key_.KeyCompare(v, value_);
    return c > 0 || (c == 0 && n < best_);
  }
  void Take(const char* v, int32_t n) {
    std::memcpy(value_, v, static_cast<size_t>(key_.KeyLength));
    best_ = n;
  }

  // A run's items lie by value and then number, ascending: the search
  // starts at the bound's end and walks towards the other while an item
  // can still be better than the best.
  void SearchRun(const tRunKeys& keys) {
    const int32_t count = keys.Count();
    if (count == 0) return;
    const int32_t valueLength = keys.ItemSize - kRecNumLength - kHandleSize;
    // The first item past the bound in the searched direction.
    int32_t lo = 0;
    int32_t hi = count;
    if (bound_ != nullptr) {
      while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int c = key_.KeyCompare(keys.Item(mid), bound_);
        if (sign_ > 0 ? c <= 0 : c < 0) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
    }
    auto visit = [&](int32_t i) {
      const char* item = keys.Item(i);
      const int32_t n = RecNumToPos(item + valueLength);
      if (!Better(item, n)) return false;
      const auto version =
          static_cast<int32_t>(DecodeFixed32(item + valueLength + kRecNumLength));
      if (InSet(n) && photo_.Locate(n) == version) Take(item, n);
      return true;
    };
    if (sign_ > 0) {
      const int32_t top = bound_ != nullptr ? lo : count;
      for (int32_t i = top - 1; i >= 0; --i) {
        // An item no better than the best may hold its value with a larger
        // number: the walk goes on to that value's smaller numbers and ends
        // at a lower value.
        if (!visit(i) && key_.KeyCompare(keys.Item(i), value_) < 0) break;
      }
    } else {
      for (int32_t i = bound_ != nullptr ? lo : 0; i < count; ++i) {
        if (!visit(i)) break;
      }
    }
  }

  // The key's index over the permanent part, from the bound in the searched
  // order: its first entry of a record of the set that the journal neither
  // holds nor deleted. An equal value loses to the journal's.
  void SearchIndex() {
    tIndexDS entries(*table_.Index(key_.Number), kIdxKey | kIdxNum3 | kIdxNum32, sign_ > 0);
    entries.SetLabelMode(sign_ > 0 ? kLabelUpTo : kLabelFrom);
    entries.SetNumFilter(tIdxFilter::Bind<&tExtremeByRuns::Unchanged>(this));
    if (!entries.LabelSeek(bound_)) {
      if (entries.Result() < 0) throw EKSCException(entries.Result());
      return;
    }
    entries.StartScan();
    const auto* entry = static_cast<const char*>(entries.Cur());
    if (entry == nullptr) return;
    if (Outside(entry)) return;
    if (best_ == 0 || sign_ * key_.KeyCompare(entry, value_) > 0)
      Take(entry, RecNumToPos(entry + key_.KeyLength));
  }
  // The index entries of the set's records that have no journal version.
  void Unchanged(const char* items, int32_t count, int32_t itemSize, uint32_t* bits) {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t n = RecNumToPos(items + static_cast<ptrdiff_t>(i) * itemSize);
      if (n >= 1 && n <= photo_.TotalRecords() && InSet(n) && photo_.Locate(n) == n)
        bits[i >> 5] |= 1u << (i & 31);
    }
  }

  tTab& table_;
  tTablePhoto& photo_;
  const tDetail& key_;
  int32_t sign_;
  const char* bound_;
  char* value_;
  tBitBytes bits_;
  int32_t best_ = 0;
};

}  // namespace

int32_t SearchExtreme(tReqResult& set, const tDetail& key, bool minimum, const void* bound,
                      void* value) {
  if (set.Kind() != kResRecordSet || set.Photo() == nullptr) throw EKSCException(kKsBadOperandKind);
  tTab* table = nullptr;
  const tKsStatus st = amTestTableHandle(set.MainTable(), 0, table);
  if (st != kKsOk) throw EKSCException(st);
  // The runs' values serve the table's own keys; a set of few records is
  // read row by row, and a key without its index over a permanent part
  // that holds records has only its rows to read.
  const bool byRuns = key.Number > 0 &&
                      key.Number <= static_cast<int32_t>(table->Head().Elements.size()) &&
                      &table->Detail(key.Number) == &key && !FewOfSnapshot(set) &&
                      (table->DataHead().Count == 0 || IndexUsable(*table, key));
  if (!byRuns) return ByStream(set, key, minimum, bound, value);
  return tExtremeByRuns(set, *table, key, minimum, bound, value).Search();
}
