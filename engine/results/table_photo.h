// A result's snapshot taken from its table: the table's own shared snapshot
// of the committed journal, held for as long as the result (or a copy of
// it) lives. The table must stay open while the snapshot is held.
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "engine/results/req_result.h"

class tTab;
class tDiffPart;

class tTablePhoto : public tResultPhoto {
 public:
  // Lets go of the table's snapshot.
  ~tTablePhoto() override;
  tTablePhoto(const tTablePhoto&) = delete;
  tTablePhoto& operator=(const tTablePhoto&) = delete;

  // out := a snapshot of `table`'s current committed state; the journal
  // head statuses of taking it.
  static tKsStatus Make(tTab& table, tPhotoRef& out);

  int32_t TotalRecords() const override;
  // The record's difference arrays are built on the first call; a failure
  // to read the journal throws EKSCException.
  int32_t Locate(int32_t recNo) override;

 private:
  tTablePhoto(tTab& table, tDiffPart* photo) : table_(table), photo_(photo) {}

  tTab& table_;
  tDiffPart* photo_;  // counted in the table's snapshot list
};
