#include "dbui/backup/backup_volumes.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/sys/files.h"
#include "dbui/archive/archiver.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/folder_sync.h"

namespace {

std::string ContentFile(tBaseArchiverExtractor* owner, const std::string& base) {
  return owner->MultiVolumed() ? VolumeFileName(base, 0, 0) : SingleVolumeFileName(base);
}

}  // namespace

tBackupVolumeFiles::tBackupVolumeFiles(tBaseArchiverExtractor* owner, bool writer)
    : owner_(owner), writer_(writer) {
  Setup(true);
}

tBackupVolumeFiles::~tBackupVolumeFiles() {
  if (owner_ != nullptr) Setup(false);
}

void tBackupVolumeFiles::Setup(bool install) {
  using H = TComEventHandler;
  if (writer_) {
    SetupEventHandler(owner_, kEvArchiverCreateVolume,
                      H::Bind<&tBackupVolumeFiles::hnd_CreateVolume>(this), install);
    SetupEventHandler(owner_, kEvArchiverCloseVolume,
                      H::Bind<&tBackupVolumeFiles::hnd_CloseVolume>(this), install);
    SetupEventHandler(owner_, kEvArchiverOpenWriteArchive,
                      H::Bind<&tBackupVolumeFiles::hnd_OpenWriteArchive>(this), install);
  }
  SetupEventHandler(owner_, kEvArchiverOpenVolume,
                    H::Bind<&tBackupVolumeFiles::hnd_OpenVolume>(this), install);
  SetupEventHandler(owner_, kEvArchiverOpenReadArchive,
                    H::Bind<&tBackupVolumeFiles::hnd_OpenReadArchive>(this), install);
  SetupEventHandler(owner_, kEvBeforeFree, H::Bind<&tBackupVolumeFiles::hnd_OwnerFree>(this),
                    install);
}

void tBackupVolumeFiles::hnd_OwnerFree(TComEvent&) { owner_ = nullptr; }

void tBackupVolumeFiles::hnd_CreateVolume(TComEvent& event) {
  auto* rec = static_cast<tEvent_Archiver_CreateVolume*>(event.Data);
  rec->Stream = new TFileStream(TempVolumeFileName(rec->ArchiveName, rec->VolumeNumber), fmCreate);
  event.Handled = true;
}

void tBackupVolumeFiles::hnd_CloseVolume(TComEvent& event) {
  auto* rec = static_cast<tEvent_Archiver_CloseVolume*>(event.Data);
  std::string name;
  if (rec->VolumeNumber == 0) {
    name = SingleVolumeFileName(rec->ArchiveName);
  } else if (rec->ContentWritten && contentVolume_ == 0) {
    // The first volume closed after the content head holds it.
    contentVolume_ = rec->VolumeNumber;
    name = VolumeFileName(rec->ArchiveName, rec->VolumeNumber, rec->VolumeNumber);
  } else {
    name = VolumeFileName(rec->ArchiveName, rec->VolumeNumber, contentVolume_);
  }
  const std::string temp = TempVolumeFileName(rec->ArchiveName, rec->VolumeNumber);
  if (SFileExistsE(temp)) {  // an appended archive rewrites its content volume in place
    if (SFileExistsE(name)) DeleteFileE(name);
    RenameFileE(temp, name);
    // The archiver synced the file; the new name is durable with its folder.
    os::SyncFolderOfE(name);
  }
  rec->ResultFileName = name;
  event.Handled = true;
}

void tBackupVolumeFiles::hnd_OpenReadArchive(TComEvent& event) {
  auto* rec = static_cast<tEvent_BaseArchiverExtractor_OpenReadArchive*>(event.Data);
  rec->Stream =
      new TFileStream(ContentFile(owner_, rec->ArchiveName), fmOpenRead | fmShareDenyWrite);
  event.Handled = true;
}

void tBackupVolumeFiles::hnd_OpenWriteArchive(TComEvent& event) {
  auto* rec = static_cast<tEvent_BaseArchiverExtractor_OpenReadArchive*>(event.Data);
  // The content volume is written again under the temporary name, so that a
  // failed append never leaves a half-written file under the final one.
  const std::string temp = TempVolumeFileName(rec->ArchiveName, 0);
  RenameFileE(ContentFile(owner_, rec->ArchiveName), temp);
  rec->Stream = new TFileStream(temp, fmOpenReadWrite);
  event.Handled = true;
}

void tBackupVolumeFiles::hnd_OpenVolume(TComEvent& event) {
  auto* rec = static_cast<tEvent_BaseArchiverExtractor_OpenVolume*>(event.Data);
  const std::string name =
      owner_->MultiVolumed()
          ? VolumeFileName(rec->ArchiveName, rec->VolumeNumber, rec->ContentVolumeNumber)
          : SingleVolumeFileName(rec->ArchiveName);
  rec->Stream = new TFileStream(name, fmOpenRead | fmShareDenyWrite);
  event.Handled = true;
}
