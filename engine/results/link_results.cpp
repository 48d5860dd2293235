// Linking result sets by a merge on the shared table's record handles.
#include "engine/results/link_results.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/results/compare_chain.h"
#include "engine/results/filter_rec_ds.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/results/result_columns.h"
#include "engine/tables/table_status.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {

constexpr int64_t kMaxLinkedRecordBytes = 65515;
constexpr int32_t kMaxLinkedFields = 4095;

tDataIOManager& IOManager() {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  return *manager;
}

uint32_t HandleAt(const char* row, int32_t at) { return DecodeFixed32(row + at); }

// The handles a row is matched on: A's, and B's when the rows hold B too.
struct tLinkKey {
  uint32_t A = 0;
  uint32_t B = 0;
  // The members compare in declaration order, A before B, as unsigned numbers. SortedRows has to
  // sort in that same order, or the merge would step past keys that do match. With one offset B
  // stays 0 on both sides and A alone decides.
  auto operator<=>(const tLinkKey&) const = default;
};

// The rows of a result of tables, sorted by the handles at `offsets`
// (unsigned), in an array of whole rows.
Owned<tVArray> SortedRows(tReqResult& r, const std::vector<int32_t>& offsets) {
  const tColNum whole = ColNum(kAddrField, -1);
  tRReader reader(r, false);
  const tKsStatus st = reader.AddColNums(&whole, 0);
  if (st != kKsOk) throw EKSCException(st);
  reader.OpenCols();
  Owned<tVArray> rows = ReadRowsToArray(reader, tCmpMethod());
  tCompareChain chain;
  for (const int32_t at : offsets) chain.Add(at, HandleCompare(), true);
  rows->SetCompare(chain.Method());
  rows->Sort();
  // The compare was made from the local chain, so it is taken off before the array outlives that
  // chain.
  rows->SetCompare(tCmpMethod());
  return rows;
}

// A cursor over sorted rows that yields them group by group of one key.
class tRowGroups {
 public:
  tRowGroups(tVArray* rows, std::vector<int32_t> offsets, int32_t rowLength)
      : rows_(rows), offsets_(std::move(offsets)), rowLength_(rowLength) {
    if (rows_ != nullptr) {
      rows_->StartScan(kScanRead, 0);
      cur_ = static_cast<const char*>(rows_->GetNext());
    }
  }
  bool End() const { return cur_ == nullptr; }
  // Needs a current row, so callers test End() first.
  tLinkKey Key() const {
    tLinkKey k;
    k.A = HandleAt(cur_, offsets_[0]);
    if (offsets_.size() > 1) k.B = HandleAt(cur_, offsets_[1]);
    return k;
  }
  // A key with a handle 0 names no record: it matches nothing.
  bool Matchable() const {
    const tLinkKey k = Key();
    return k.A != 0 && (offsets_.size() < 2 || k.B != 0);
  }
  // The rows of the current key, one after the other; moves past them.
  const std::vector<char>& TakeGroup() {
    // The buffer is reused: the returned reference holds its rows only until the next TakeGroup on
    // this cursor. Rows of one key are adjacent because the array is sorted, so the group ends at
    // the first different key.
    group_.clear();
    const tLinkKey key = Key();
    while (cur_ != nullptr && Key() == key) {
      group_.insert(group_.end(), cur_, cur_ + rowLength_);
      cur_ = static_cast<const char*>(rows_->GetNext());
    }
    return group_;
  }

 private:
  tVArray* rows_;
  std::vector<int32_t> offsets_;
  int32_t rowLength_;
  const char* cur_ = nullptr;
  std::vector<char> group_;
};

bool SameTable(tTabHandle a, tTabHandle b) {
  return a == b || (a != nullptr && b != nullptr && *a == *b);
}

// The index of `t` among `tables` other than `skip`, -1 when absent.
int32_t IndexOf(const std::vector<tTabHandle>& tables, tTabHandle t, int32_t skip = -1) {
  for (size_t i = 0; i < tables.size(); ++i) {
    if (static_cast<int32_t>(i) != skip && SameTable(tables[i], t)) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

tKsStatus ksTablesLink(tReqResult*& out, tReqResult* first, tReqResult* link, bool drop,
                       int16_t mode) {
  out = nullptr;
  return KsApiCall([&]() -> tKsStatus {
    auto unordered = [](tReqResult* r) {
      return r != nullptr && r->Kind() == kResRows && (r->Flags() & kResOrdered) == 0;
    };
    if (!unordered(first) || !unordered(link) || first == link || first->TableCount() < 2 ||
        link->TableCount() != 2) {
      return kKsBadOperandKind;
    }
    const std::vector<tTabHandle> tables = first->Tables();
    for (tTabHandle t : tables) {
      if (t == nullptr) return kKsBadHandle;
    }
    // The link's tables with their handles' places in its rows.
    std::pair<tTabHandle, int32_t> ends[2] = {{link->Tables()[0], 0},
                                              {link->Tables()[1], kHandleSize}};
    // Each table travels with its byte offset, so after the swaps ends[0] is the A side and
    // ends[1] the B side. For first {T1, T2} and link {T3, T2}, T3 is not found, the ends swap,
    // and A is T2 at offset 4 while B is T3 at offset 0.
    if ((link->Flags() & kResExchanged) != 0) std::swap(ends[0], ends[1]);
    int32_t a = IndexOf(tables, ends[0].first);
    if (a < 0) {
      std::swap(ends[0], ends[1]);
      a = IndexOf(tables, ends[0].first);
    }
    if (a < 0) return kKsTablesNotLinked;
    const tTabHandle tableB = ends[1].first;
    if (tableB == nullptr) return kKsBadHandle;
    // A link within one table adds the table once more.
    const int32_t b = IndexOf(tables, tableB, a);

    // The output's tables: first's (without A when dropped), then B.
    std::vector<int32_t> kept;  // first's table indexes in the output
    for (int32_t i = 0; i < static_cast<int32_t>(tables.size()); ++i) {
      if (!(drop && i == a)) kept.push_back(i);
    }
    const size_t outTables = kept.size() + (b < 0 ? 1 : 0);
    if (outTables > static_cast<size_t>(kMaxResultTables)) return kKsTooManyTables;
    int64_t recordBytes = 0;
    int64_t fields = 0;
    auto count = [&](tTabHandle t) {
      recordBytes += (*t)->RecordLength() - kRecNumLength;
      fields += (*t)->Head().FieldCount();
    };
    for (const int32_t i : kept) count(tables[static_cast<size_t>(i)]);
    if (b < 0) count(tableB);
    // The two limits differ at the edge: 65514 bytes pass and 65515 do not, while 4095 fields
    // still pass.
    if (recordBytes >= kMaxLinkedRecordBytes) return kKsRecordTooLong;
    if (fields > kMaxLinkedFields) return kKsTooManyFields;

    auto result = MakeOwned<tReqResult>();
    result->SetFlags(kResRows);
    for (const int32_t i : kept) {
      result->AddTable(tables[static_cast<size_t>(i)], false, TableElementName(*first, i));
    }
    // The byte offset divided by the handle size is B's index among the link's tables, for example
    // 4 / 4 = 1.
    if (b < 0)
      result->AddTable(tableB, false, TableElementName(*link, ends[1].second / kHandleSize));
    result->SetPhoto(first->Photo());

    // Rows are matched on A's handle, and on B's too when first has B.
    std::vector<int32_t> firstAt{a * kHandleSize};
    // The offsets must follow firstAt's order, A then B, because the keys of both sides are
    // compared member by member.
    std::vector<int32_t> linkAt{ends[0].second};
    if (b >= 0) {
      firstAt.push_back(b * kHandleSize);
      linkAt.push_back(ends[1].second);
    }
    const bool keepRows = (mode & kLinkKeepRows) != 0;
    const bool keepLinks = (mode & kLinkKeepLinks) != 0;
    Owned<tVArray> firstRows;
    Owned<tVArray> linkRows;
    // A side is read and sorted only if it can contribute: with an empty link, first's rows matter
    // only under kLinkKeepRows. A side left out stays nullptr, which its cursor takes as already
    // ended.
    if (first->RecCount() > 0 && (link->RecCount() > 0 || keepRows)) {
      firstRows = SortedRows(*first, firstAt);
    }
    if (link->RecCount() > 0 && (first->RecCount() > 0 || keepLinks)) {
      linkRows = SortedRows(*link, linkAt);
    }
    const int32_t rowLength = static_cast<int32_t>(outTables) * kHandleSize;
    Owned<tVArray> rows = tVArray::CreateVA(0, rowLength, IOManager());
    rows->StartScan(kScanWrite, 0);
    std::vector<char> row(static_cast<size_t>(rowLength));
    // A new B takes the column after the kept ones. A B that first has already is found in kept,
    // since only A is dropped and b differs from a: with three tables, a = 0, b = 2 and drop, kept
    // is {1, 2} and bOut is 1.
    const int32_t bOut =
        b < 0 ? static_cast<int32_t>(kept.size())
              : static_cast<int32_t>(std::find(kept.begin(), kept.end(), b) - kept.begin());
    // Writes first's handles of `f` (none: zeros) and B's handle `handleB`.
    auto write = [&](const char* f, uint32_t handleB) {
      for (size_t k = 0; k < kept.size(); ++k) {
        const uint32_t h = f != nullptr ? HandleAt(f, kept[k] * kHandleSize) : 0;
        EncodeFixed32(row.data() + k * kHandleSize, h);
      }
      if (bOut < static_cast<int32_t>(outTables)) {
        EncodeFixed32(row.data() + static_cast<size_t>(bOut) * kHandleSize, handleB);
      }
      rows->PutNext(row.data());
    };
    const int32_t firstLength = first->SrcItemLen();
    const int32_t linkLength = link->SrcItemLen();
    tRowGroups left(firstRows.get(), firstAt, firstLength);
    tRowGroups right(linkRows.get(), linkAt, linkLength);
    // Each turn takes one whole key group from one side or from both. With left keys 0, 3, 3, 7
    // and right keys 3, 3, 9, the 0 is left alone, 3 gives 2 x 2 = 4 rows, 7 is left alone as less
    // than 9, and 9 is right alone.
    while (!left.End() || !right.End()) {
      // If right has ended, the loop condition guarantees that left has not. The tests are ordered
      // so that Key() and Matchable() are not called on an ended cursor.
      const bool leftOnly =
          right.End() || (!left.End() && (!left.Matchable() || left.Key() < right.Key()));
      const bool rightOnly =
          !leftOnly && (left.End() || !right.Matchable() || right.Key() < left.Key());
      if (leftOnly) {
        // The group is taken even when its rows are not kept, because taking it is what moves the
        // cursor on.
        const std::vector<char>& g = left.TakeGroup();
        for (size_t at = 0; keepRows && at < g.size(); at += static_cast<size_t>(firstLength)) {
          write(g.data() + at, 0);
        }
        continue;
      }
      if (rightOnly) {
        const std::vector<char>& g = right.TakeGroup();
        for (size_t at = 0; keepLinks && at < g.size(); at += static_cast<size_t>(linkLength)) {
          write(nullptr, HandleAt(g.data() + at, ends[1].second));
        }
        continue;
      }
      // Here the keys are equal and hold no handle 0, so each of first's rows in the group pairs
      // with each link row.
      const std::vector<char> links = right.TakeGroup();
      const std::vector<char>& g = left.TakeGroup();
      for (size_t f = 0; f < g.size(); f += static_cast<size_t>(firstLength)) {
        for (size_t l = 0; l < links.size(); l += static_cast<size_t>(linkLength)) {
          write(g.data() + f, HandleAt(links.data() + l, ends[1].second));
        }
      }
    }
    result->Assign(*rows);
    // Set as the last step, so an earlier return or exception leaves out at nullptr.
    out = result.release();
    return kKsOk;
  });
}
