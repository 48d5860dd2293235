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
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/common/send_state_limits.h"
#include "core/dates/sdate.h"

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
};

// The 19 counts in refresh order; "today" is Day.
std::vector<TToolBarCount> KaloToolBarCounts(SDate Day);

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

// What the committed changes of a table have reached: its journal's record
// counts and its surrogate counter. Every committed write of any station
// changes it (journal entries are only appended; the maintenance merge that
// empties the journal needs the table open alone, and a connected station
// keeps its tables open).
using TTableStamp = std::array<int32_t, 5>;
// False when the connection is no engine connection or has no such table,
// and while the table takes part in a transaction of this station.
bool TableStamp(TCustomConnection* Connection, const std::string& Table, TTableStamp& Stamp);

// Records that a count's tables may hold together before its count leaves
// the refresh for an idle turn of its own (about a tenth of a second of
// counting).
inline constexpr int64_t kDeferredCountRecords = 20000;

// The labels' texts of the last refresh, each with the stamps its tables
// had before it was counted: the next refresh counts again only what a
// write (of any station) may have changed, or whose request changed (the
// day). Nothing is kept while a table of the count is in a transaction of
// this station (a rollback would leave a count of rows that never were),
// nor across connections; file counts are always read.
class TToolBarCountCache {
 public:
  // The label's text now: kept, or counted.
  std::string Text(TCustomConnection* Connection, const TToolBarCount& Count);
  // The refresh's text: as Text, but a count that is not kept and whose
  // tables hold more than DeferredFrom records waits for CountNext; until
  // then the label keeps the text it showed last on this connection, or its
  // caption without a number before its first count.
  std::string Plan(TCustomConnection* Connection, const TToolBarCount& Count);
  bool Waiting() const { return !waiting_.empty(); }
  // Counts the first waiting count (as Text: a count kept meanwhile is not
  // read again); its label and its text.
  std::pair<std::string, std::string> CountNext(TCustomConnection* Connection);
  int64_t DeferredFrom() const { return deferredFrom_; }
  void SetDeferredFrom(int64_t Records) { deferredFrom_ = Records; }
  void Clear();
  // How many record counts were read since the cache was made.
  int Counted() const { return counted_; }

 private:
  struct TEntry {
    std::string Limits;
    std::vector<TTableStamp> Stamps;
    std::string Text;
  };
  // The stamps of the count's tables; empty when a table cannot be kept.
  std::vector<TTableStamp> Stamps(TCustomConnection* Connection, const TToolBarCount& Count);
  const std::string* Kept(const TToolBarCount& Count, const std::vector<TTableStamp>& Stamps);
  std::string CountNow(TCustomConnection* Connection, const TToolBarCount& Count,
                       std::vector<TTableStamp> Stamps);
  void UseConnection(TCustomConnection* Connection);

  TCustomConnection* connection_ = nullptr;
  std::map<std::string, TEntry> entries_;     // by label
  std::map<std::string, std::string> shown_;  // the last text of each label
  std::deque<TToolBarCount> waiting_;
  int64_t deferredFrom_ = kDeferredCountRecords;
  int counted_ = 0;
};
