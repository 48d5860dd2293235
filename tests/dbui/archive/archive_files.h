// The owner side of an archive for tests: volume files in a folder, named
// as the database backup names them (B.mdba, B_NNN.mdba, B_000.mdba for the
// content volume, written as .tmp first).
#pragma once

#include <map>
#include <random>
#include <string>

#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "dbui/archive/archiver.h"
#include "platform/classes/handle_stream.h"

namespace archivetest {

class ArchiveFiles {
 public:
  // Answers the volume events of `a` for the base name B (a path).
  void Attach(tBaseArchiverExtractor* a) {
    archiver_ = a;
    InstallEventHandler(a, kEvArchiverCreateVolume,
                        TComEventHandler::Bind<&ArchiveFiles::Create>(this));
    InstallEventHandler(a, kEvArchiverCloseVolume,
                        TComEventHandler::Bind<&ArchiveFiles::Close>(this));
    InstallEventHandler(a, kEvArchiverOpenReadArchive,
                        TComEventHandler::Bind<&ArchiveFiles::OpenContent>(this));
    InstallEventHandler(a, kEvArchiverOpenWriteArchive,
                        TComEventHandler::Bind<&ArchiveFiles::OpenContentWrite>(this));
    InstallEventHandler(a, kEvArchiverOpenVolume,
                        TComEventHandler::Bind<&ArchiveFiles::OpenVolume>(this));
  }

  // Volume number -> file it was opened from (reading), in order of opening.
  std::vector<std::string> opened;
  std::vector<std::string> closedNames;

 private:
  std::string ContentFile(const std::string& base) const {
    return archiver_->MultiVolumed() ? VolumeFileName(base, 0, 0) : SingleVolumeFileName(base);
  }
  void Create(TComEvent& e) {
    auto* rec = static_cast<tEvent_Archiver_CreateVolume*>(e.Data);
    rec->Stream =
        new TFileStream(TempVolumeFileName(rec->ArchiveName, rec->VolumeNumber), fmCreate);
  }
  void Close(TComEvent& e) {
    auto* rec = static_cast<tEvent_Archiver_CloseVolume*>(e.Data);
    std::string name;
    if (rec->VolumeNumber == 0) {
      name = SingleVolumeFileName(rec->ArchiveName);
    } else if (rec->ContentWritten && contentVolume_ == 0) {
      contentVolume_ = rec->VolumeNumber;
      name = VolumeFileName(rec->ArchiveName, rec->VolumeNumber, rec->VolumeNumber);
    } else {
      name = VolumeFileName(rec->ArchiveName, rec->VolumeNumber, contentVolume_);
    }
    std::string temp = TempVolumeFileName(rec->ArchiveName, rec->VolumeNumber);
    if (SFileExistsE(temp)) {  // an appended archive writes its old content volume in place
      if (SFileExistsE(name)) DeleteFileE(name);
      RenameFileE(temp, name);
    }
    closedNames.push_back(name);
    rec->ResultFileName = name;
  }
  void OpenContent(TComEvent& e) {
    auto* rec = static_cast<tEvent_BaseArchiverExtractor_OpenReadArchive*>(e.Data);
    rec->Stream = new TFileStream(ContentFile(rec->ArchiveName), fmOpenRead | fmShareDenyWrite);
  }
  void OpenContentWrite(TComEvent& e) {
    auto* rec = static_cast<tEvent_BaseArchiverExtractor_OpenReadArchive*>(e.Data);
    rec->Stream = new TFileStream(ContentFile(rec->ArchiveName), fmOpenReadWrite);
  }
  void OpenVolume(TComEvent& e) {
    auto* rec = static_cast<tEvent_BaseArchiverExtractor_OpenVolume*>(e.Data);
    std::string name =
        archiver_->MultiVolumed()
            ? VolumeFileName(rec->ArchiveName, rec->VolumeNumber, rec->ContentVolumeNumber)
            : SingleVolumeFileName(rec->ArchiveName);
    opened.push_back(name.substr(name.rfind('/') + 1));
    rec->Stream = new TFileStream(name, fmOpenRead | fmShareDenyWrite);
  }

  tBaseArchiverExtractor* archiver_ = nullptr;
  int32_t contentVolume_ = 0;
};

// `n` bytes of a pseudo-random pattern of `seed` (incompressible data).
inline std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  std::mt19937 rnd(seed);
  for (char& c : s) c = char(rnd());
  return s;
}

}  // namespace archivetest
