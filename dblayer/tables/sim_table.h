// `tSimTable`: a one-record table in memory. It owns its record and a buffer
// of the record's length attached to it; it serves as the change image of a
// table's row and as the record of a table description (GetDBRecord).
#pragma once

#include <vector>

#include "lib/objects/subjects.h"

class tIARecord;

class tSimTable : public objlib::tMaster {
  KALO_CLASS(tSimTable, objlib::tMaster)
 public:
  // Takes `record`; a nil record raises a logged EError.
  explicit tSimTable(tIARecord* record);
  // Detaches the buffer from the record before both go.
  ~tSimTable() override;

  tIARecord* Record() const { return record_; }
  char* Buffer() { return buffer_.data(); }

 private:
  void AllocateMem();

  tIARecord* record_;
  std::vector<char> buffer_;
};
