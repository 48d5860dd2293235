// Registration of working stations in the station registration file
// "users.lst" of a database's TRANS folder (station_file_format.h).
//
// A station that starts the engine on a shared database takes a slot of the
// file and holds a one-byte lock on it (an OFD lock, platform/os/lock.h)
// until it stops; the system releases the lock of a station that dies, and
// a slot is free exactly when its lock byte can be locked. Whoever finds the
// file open by nobody initialises it afresh (head with this station's path,
// project identifier and time zone, one empty slot). The file refuses a
// second station under a working name (letter case ignored), a station in
// another time zone than the working ones, and a TRANS folder reached under
// another path than the one the file was made for. Registrations are
// serialised by a lock of the head's bytes.
#pragma once

#include <cstdint>
#include <string>

#include "dblayer/startup/station_file_format.h"
#include "lib/objects/sobject.h"
#include "platform/os/handle.h"

// A station name becomes the name of a folder that the engine creates and
// empties, and fills a slot of the registration file: it must be one plain
// folder name of 1 to 12 characters, without "/" or "\", not "." or "..",
// without control characters. Raises EError naming the station otherwise.
void CheckStationName(const std::string& name);

// The registration of this process in one file.
class TLockFileData : public objlib::tSObject {
  KALO_CLASS(TLockFileData, objlib::tSObject)
 public:
  // Takes the current time zone as the station's own.
  TLockFileData();
  // Releases the slot's lock byte and closes the file.
  ~TLockFileData() override;

  // Initialises the file when nobody has it open, then opens it shared.
  // `folder` is the TRANS folder; `projectId` the installation's
  // identifier, written into a head made afresh.
  void OpenStationFile(const std::string& folder, uint16_t projectId);
  // Takes the first free slot (appending one when none is free) for `name`
  // and keeps its lock byte. Raises when the head's path or time zone
  // differs from this station's, or when a working station has the same
  // name (then `nameBusy` is set).
  void TakeStationSlot(const std::string& name, bool& nameBusy);
  // The time zone is still the one this station registered under.
  bool HeadBiasMatches() const;

  int16_t Slot() const { return slot_; }  // 1-based; 0 = none

 private:
  void ResetStationFile(uint16_t projectId);
  [[noreturn]] void RaiseReadError() const;
  [[noreturn]] void RaiseRegisterError() const;
  // Reads `size` bytes at `offset`; a short read is the read error.
  std::string ReadAt(uint64_t offset, size_t size) const;
  // Writes the bytes at `offset`; failing, the registration error.
  void WriteAt(uint64_t offset, const std::string& bytes) const;
  // Compares the head's path with this station's, as the head stores it.
  bool SamePath(const tStationFileHead& head) const;
  void Flush() const;

  int32_t ownBias_;
  os::FileHandle handle_ = os::kInvalidHandle;
  int16_t slot_ = 0;
  std::string folderPath_;
  std::string fileName_;
};

// Registers this station in the registration file of the TRANS folder
// `folder` under `stationName` (checked first, before anything on disk is
// touched). On success the previous registration of the process, if any,
// ends and the new one is current; on failure the previous one stays and
// the error passes on, with `nameBusy` set when the name is working
// elsewhere. `projectId` is the installation's identifier for a head made
// afresh.
void LogInKs(const std::string& folder, const std::string& stationName, uint16_t projectId,
             bool& nameBusy);
// Ends the current registration.
void LogOutKS();
bool IsLoggedInKs();
// True when no station is registered or the time zone has not changed since
// the registration.
bool IsLockHeaderBiasActual();
// The current registration, or nullptr.
TLockFileData* CurrentStationRegistration();
