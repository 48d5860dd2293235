// The tool bar's counts: how many registrations wait for each step of the
// day's work (entered, to export, refused, unanswered, departing) and how
// many files wait in the import and mail folders. Each record count is a
// request over one table, so the engine counts by set operations on its
// selections instead of reading the records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
