// The tool bar's counts: how many registrations wait for each step of the
// day's work (entered, to export, refused, unanswered, departing) and how
// many files wait in the import and mail folders. Each record count is a
// request over one table, so the engine counts by set operations on its
// selections instead of reading the records. A count is read again only
// when a table its request reads has changed since (TToolBarCountCache).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/common/send_state_limits.h"
#include "core/dates/sdate.h"
#include "dblayer/tables/table_stamp.h"

class TCustomConnection;

// State code of the Russian Federation.
inline constexpr int32_t kRussianState = 172;
// A file count stops here and is shown as ">100".
inline constexpr int kMaxCountedFiles = 100;

struct TToolBarCount {
  std::string Label;   // the label component
  std::string Format;  // "%d" for records, "%s" for files
  std::string Table;   // empty: files of Folder
  std::string Limits;  // request text; empty: every record
  std::string Folder;  // below the start directory
  // The registrations' sends and answers when Limits reaches them.
  const sendlimits::TRegistrationLinks* Sends = nullptr;
  // The key by which the count can be taken a slice at a time (nullptr:
  // whole only), and the request of one slice.
  const char* Key = nullptr;
  std::function<std::string(const struct TCountSlice&)> SliceLimits;
};

// The registrations with keys Lo..Hi (each of REGISTRY and REG_RF by its own
// key).
struct TCountSlice {
  int32_t Lo, Hi;
};

// The 19 counts in refresh order; "today" is Day. With a slice, the record
// counts that have a key count only the slice's records (the others are
// left as they are); the slices' counts add up to the whole count.
std::vector<TToolBarCount> KaloToolBarCounts(SDate Day, const TCountSlice* Slice = nullptr);

// The records of Table that Limits selects (every record for empty Limits).
int32_t CountRecords(TCustomConnection* Connection, const std::string& Table,
                     const std::string& Limits);
// The plain files of Folder, leaving out those whose extension is
// SkippedExt (any letter case): "%d", or ">100" as soon as more than 100
// are found. A missing folder counts 0.
std::string CountFiles(const std::string& Folder, const std::string& SkippedExt);
// The label's text of Count for the connection (records or files).
std::string CountText(TCustomConnection* Connection, const TToolBarCount& Count);

// The tables a record count reads: its table, and the send, protocol and
// answer tables when its request reaches the sends.
std::vector<std::string> CountedTables(const TToolBarCount& Count);

// What the committed changes of a table have reached (every committed write
// of any station changes it; a connected station keeps its tables open, so
// the maintenance merge cannot empty a journal meanwhile).
using TTableStamp = tTableStamp;
// False when the connection is no engine connection or has no such table,
// and while the table takes part in a transaction of this station.
bool TableStamp(TCustomConnection* Connection, const std::string& Table, TTableStamp& Stamp);

// Records that a count's tables may hold together before its count leaves
// the refresh for idle turns of its own, and the registrations of one
// turn's slice (the keys' span is cut into as many slices as these make).
inline constexpr int64_t kDeferredCountRecords = 20000;
inline constexpr int32_t kCountSliceRecords = 50000;

// The labels' texts of the last refresh, each with the stamps its tables
// had before it was counted: the next refresh counts again only what a
// write (of any station) may have changed, or whose request changed (the
// day). Nothing is kept while a table of the count is in a transaction of
// this station (a rollback would leave a count of rows that never were),
// nor across connections; file counts are always read.
//
// A large count is taken at idle turns, a slice of keys a turn
// (CountNext), so the window answers between slices. The slices' counts
// are summed only while the count's tables keep the stamps of its first
// slice; a write of any station in between starts it again.
class TToolBarCountCache {
 public:
  // The label's text now: kept, or counted.
  std::string Text(TCustomConnection* Connection, const TToolBarCount& Count);
  // The refresh's text: as Text, but a count that is not kept and whose
  // tables hold more than DeferredFrom records waits for CountNext; until
  // then the label keeps the text it showed last on this connection, or its
  // caption without a number before its first count. A count already
  // waiting with the same request keeps its slices.
  std::string Plan(TCustomConnection* Connection, const TToolBarCount& Count);
  bool Waiting() const { return !waiting_.empty(); }
  // One turn: the next slice of the first waiting count; its label and
  // text once the count is done. Nothing is read while one of its tables
  // is in a transaction of this station (Blocked).
  std::optional<std::pair<std::string, std::string>> CountNext(TCustomConnection* Connection);
  bool Blocked() const { return blocked_; }
  void SetDeferredFrom(int64_t Records) { deferredFrom_ = Records; }
  void SetSliceRecords(int32_t Records) { sliceRecords_ = Records; }
  void Clear();
  // How many record counts were read (or finished slice by slice) since the
  // cache was made, how many slices were read, and how many sliced counts
  // started again because a table changed.
  int Counted() const { return counted_; }
  int Slices() const { return slices_; }
  int Restarts() const { return restarts_; }

 private:
  struct TEntry {
    std::string Limits;
    std::vector<TTableStamp> Stamps;
    std::string Text;
  };
  struct TJob {
    TToolBarCount Count;
    bool Started = false, First = true;
    std::vector<TTableStamp> Stamps;  // of the first slice
    int64_t Next = 0, Last = 0;       // the next slice's first key; the largest key
    int64_t Width = 1;                // keys a slice
    int32_t Sum = 0;
  };
  // The stamps of the count's tables; empty when a table cannot be kept.
  std::vector<TTableStamp> Stamps(TCustomConnection* Connection, const TToolBarCount& Count);
  const std::string* Kept(const TToolBarCount& Count, const std::vector<TTableStamp>& Stamps);
  std::string CountNow(TCustomConnection* Connection, const TToolBarCount& Count,
                       std::vector<TTableStamp> Stamps);
  void Keep(const TToolBarCount& Count, std::vector<TTableStamp> Stamps, const std::string& Text);
  void Start(TCustomConnection* Connection, TJob& Job, std::vector<TTableStamp> Stamps);
  void UseConnection(TCustomConnection* Connection);

  TCustomConnection* connection_ = nullptr;
  std::map<std::string, TEntry> entries_;     // by label
  std::map<std::string, std::string> shown_;  // the last text of each label
  std::deque<TJob> waiting_;
  int64_t deferredFrom_ = kDeferredCountRecords;
  int32_t sliceRecords_ = kCountSliceRecords;
  int counted_ = 0, slices_ = 0, restarts_ = 0;
  bool blocked_ = false;
};
