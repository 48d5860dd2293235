// A result's snapshot of its table: the table's own shared snapshot of the
// committed journal (engine/tables/photos.h), held for as long as the result
// (or a copy of it) lives. The table must stay open while it is held.
//
// The snapshot tells where each record's version of that moment lies: a
// journal image (position with bit 24 set), its own number in the permanent
// part, or nowhere (deleted). Its difference arrays are built on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/status.h"
#include "engine/tables/diff_arrays.h"
#include "engine/tables/diff_runs.h"
#include "engine/tables/journal.h"

class tTab;
class tDiffPart;

// "Неверный номер записи"
inline constexpr tKsStatus kKsBadRecordNumber = -44;

class tTablePhoto {
 public:
  // Lets go of the table's snapshot.
  ~tTablePhoto();
  tTablePhoto(const tTablePhoto&) = delete;
  tTablePhoto& operator=(const tTablePhoto&) = delete;

  // out := a snapshot of `table`'s current committed state; the journal
  // head statuses of taking it.
  static tKsStatus Make(tTab& table, std::shared_ptr<tTablePhoto>& out);

  tTab& Table() const { return table_; }
  // The journal state of the snapshot.
  const tDiffState& State() const;
  // The last record number of the table at the snapshot.
  int32_t TotalRecords() const;
  // The version of record `recNo` (1..TotalRecords()): its latest journal
  // image (position | kJournalHandle), the number itself when the journal
  // does not hold it, or 0 when the journal deleted it. A failure to read
  // the journal throws EKSCException.
  int32_t Locate(int32_t recNo);
  // The same as a status: handle := the version; -44 for a number outside
  // 1..TotalRecords(), -45 for a deleted record, the journal's statuses.
  tKsStatus Find(int32_t recNo, int32_t& handle);
  // Builds the difference arrays now, on the nearest built smaller
  // snapshot: one still held by the caller keeps the build to the entries
  // in between. The journal's statuses.
  tKsStatus Build();
  // The built difference arrays: the numbers deleted and the latest image
  // of each record added or changed (diff_arrays.h), as one set of arrays
  // for readers that walk them whole. Throws EKSCException.
  tDiffArrays& Arrays();
  // Every number the journal deleted at the snapshot, in no particular
  // order (twice when a damaged journal deleted it twice). Throws
  // EKSCException and what `f` throws.
  void ForEachDeleted(const std::function<void(int32_t)>& f);
  // tDiffRuns::ForEachRunKeys over the snapshot's runs (built when not
  // yet): the values of one element kept with each run. Throws
  // EKSCException and what `build` and `f` throw.
  void ForEachRunKeys(int32_t element, const tRunKeysBuilder& build,
                      const std::function<void(const tRunKeys&)>& f);

 private:
  tTablePhoto(tTab& table, tDiffPart* photo) : table_(table), photo_(photo) {}
  // The snapshot's runs, built when not yet. Throws EKSCException.
  tDiffRuns& Built();

  tTab& table_;
  tDiffPart* photo_;  // counted in the table's snapshot list
};
using tPhotoRef = std::shared_ptr<tTablePhoto>;
