// The volume files of a database backup with the base name B: written as
// B.tmp or B_NNN.tmp and renamed when closed to B.mdba (one volume),
// B_NNN.mdba (volumes before the content head), B_000.mdba (the volume of
// the content head) or the name of the number before (a volume the content
// ran over into). A reader finds them by the same mapping.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"

class tBaseArchiverExtractor;

class tBackupVolumeFiles : public TSBaseClass {
  KALO_CLASS(tBackupVolumeFiles, TSBaseClass)
 public:
  // Answers the volume events of `owner`: all five for a writer, the two
  // reading ones for a reader. Either may be freed first.
  tBackupVolumeFiles(tBaseArchiverExtractor* owner, bool writer);
  ~tBackupVolumeFiles() override;

 private:
  void hnd_CreateVolume(TComEvent& event);
  void hnd_CloseVolume(TComEvent& event);
  void hnd_OpenReadArchive(TComEvent& event);
  void hnd_OpenWriteArchive(TComEvent& event);
  void hnd_OpenVolume(TComEvent& event);
  void hnd_OwnerFree(TComEvent& event);
  void Setup(bool install);

  tBaseArchiverExtractor* owner_;
  bool writer_;
  int32_t contentVolume_ = 0;  // the volume of the content head once closed
};
