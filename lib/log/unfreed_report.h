// The unfreed-memory report: at the end of the process the objects that are
// still alive are dumped into the program log, after which the report writes
// the run's finish footer in the log's place.
//
// The objects come from the registry of live objects (platform/rtl/object.h),
// which every build keeps. Memory that is not a TObject is not seen here (the
// sanitizers' leak check covers it in the test build).
#pragma once

#include <vector>

#include "platform/rtl/object.h"

// Nested starts and stops, after the program log's start and before its
// stop. The first start arranges the report for the end of the process and
// takes the log's start header; the last stop takes the finish footer and
// keeps the log from writing it.
void StartUnfreedReport();
void StopUnfreedReport();

// Appends the report of `blocks` to the program log's file (reopened by
// name), then the footer; an empty new log file is deleted. What the end of
// the process does with LiveObjects(). Never raises.
void WriteUnfreedReport(const std::vector<TLiveBlock>& blocks);
