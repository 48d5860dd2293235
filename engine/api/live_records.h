// The whole records of a table's live-record set, in record-number order.
#pragma once

#include <string>

#include "engine/results/req_result.h"
#include "engine/tables/table.h"

// The whole records of a live-record set in record-number order, read in
// pieces through the result's reader.
class tLiveRecords {
 public:
  tLiveRecords(tTab& t, tReqResult& live) : t_(t), live_(live) {}

  // Opens the result's reader on whole records; -5 when a row would not be
  // the record (its number, then every field in order).
  tKsStatus Open();
  // The next record, or nullptr at the end.
  const char* Next();

 private:
  tTab& t_;
  tReqResult& live_;
  int32_t capacity_ = 1;
  int32_t count_ = 0;
  int32_t at_ = 0;
  std::string rows_;
};

