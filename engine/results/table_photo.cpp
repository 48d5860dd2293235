#include "engine/results/table_photo.h"

#include "engine/base/exceptions.h"
#include "engine/tables/diff_arrays.h"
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

int32_t tTablePhoto::TotalRecords() const { return photo_->State.Total; }

int32_t tTablePhoto::Locate(int32_t recNo) {
  int32_t pos = recNo;
  const tKsStatus st =
      table_.Photos().BuildDiffViles(photo_, table_.File(kKindNumbers), recNo, pos);
  if (st == kKsRecordsDeleted) return 0;
  if (st != kKsOk) throw EKSCException(st);
  // An image position carries kDiffImageBit, which is the handle's journal bit.
  static_assert(kDiffImageBit == kJournalHandle);
  return pos;
}
