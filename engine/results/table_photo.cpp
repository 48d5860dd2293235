/*
 * Ties one shared photo of a table's journal to the life of an object and answers where a record's
 * version lies in it. Make takes the photo, and the destructor gives it up by assigning null
 * through the table's photo list. Lookups and builds activate the table first, then go through
 * BuildDiffViles. Find and Build hand failures back as statuses, while Locate and the walks that
 * start from Built turn them into EKSCException.
 */
#include "engine/results/table_photo.h"

#include "engine/base/exceptions.h"
#include "engine/results/req_result.h"
#include "engine/tables/photos.h"
#include "engine/tables/table.h"
#include "engine/tables/table_files.h"

tTablePhoto::~tTablePhoto() { table_.Photos().Assign(photo_, nullptr); }

tKsStatus tTablePhoto::Make(tTab& table, tPhotoRef& out) {
  tDiffPart* photo = nullptr;
  const tKsStatus st = amMakePhoto(table, photo);
  if (st != kKsOk) return st;
  out.reset(new tTablePhoto(table, photo));
  return kKsOk;
}

const tDiffState& tTablePhoto::State() const { return photo_->State; }

int32_t tTablePhoto::TotalRecords() const { return photo_->State.Total; }

tKsStatus tTablePhoto::Find(int32_t recNo, int32_t& handle) {
  handle = 0;
  // Zero has to stop here: Build passes 0 to the same BuildDiffViles call when it has no record to
  // look up.
  if (recNo < 1 || recNo > TotalRecords()) return kKsBadRecordNumber;
  int32_t pos = recNo;
  tKsStatus st = table_.Activate();
  if (st == kKsOk)
    st = table_.Photos().BuildDiffViles(photo_, table_.File(kKindNumbers), recNo, pos);
  if (st != kKsOk) return st;
  // An image position carries kDiffImageBit, which is the handle's journal bit.
  static_assert(kDiffImageBit == kJournalHandle);
  handle = pos;
  return kKsOk;
}

int32_t tTablePhoto::Locate(int32_t recNo) {
  int32_t handle = 0;
  const tKsStatus st = Find(recNo, handle);
  // A deleted record is an ordinary answer for this caller, so only the other statuses throw.
  if (st == kKsRecordsDeleted) return 0;
  if (st != kKsOk) throw EKSCException(st);
  return handle;
}

tKsStatus tTablePhoto::Build() {
  int32_t pos = 0;
  const tKsStatus st = table_.Activate();
  return st != kKsOk ? st
                     : table_.Photos().BuildDiffViles(photo_, table_.File(kKindNumbers), 0, pos);
}

tDiffRuns& tTablePhoto::Built() {
  const tKsStatus st = Build();
  if (st != kKsOk) throw EKSCException(st);
  return photo_->Runs;
}

tDiffArrays& tTablePhoto::Arrays() {
  tDiffArrays* arrays = nullptr;
  const tKsStatus st = Built().Flatten(arrays);
  if (st != kKsOk) throw EKSCException(st);
  return *arrays;
}

void tTablePhoto::ForEachDeleted(const std::function<void(int32_t)>& f) {
  Built().ForEachDeleted(f);
}

void tTablePhoto::ForEachRunKeys(int32_t element, const tRunKeysBuilder& build,
                                 const std::function<void(const tRunKeys&)>& f) {
  Built().ForEachRunKeys(element, build, f);
}
