// Shows a text protocol ("EXP_TER.TXT", "IMP_TER.TXT") in the framework's
// file viewer from the byte where a run began writing, so that the user
// sees what this run added. The viewer opens at the next idle moment, as
// imports and exports end inside commands and database requests.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"

class TIdleLogOpener : public TSBaseClass {
  KALO_CLASS(TIdleLogOpener, TSBaseClass)
 public:
  // Made with new; the caller keeps no reference. It opens once at the next
  // idle pass (also while an asynchronous request runs) and is freed then,
  // also when opening raises.
  TIdleLogOpener(const std::string& FileName, int64_t Position);

  // Closes the desktop windows titled FileName, then opens the file in a
  // new dockable viewer on a new desktop, scrolled to Position. A file that
  // cannot be read raises EFOpenError and leaves no viewer.
  void Open();

  std::string FileName;
  int64_t Position;
};

// Schedules a TIdleLogOpener.
void OpenLogOnPosition(const std::string& FileName, int64_t Position);

// Makes the exports and the answer imports show their logs through
// OpenLogOnPosition (Install false: show nothing again).
void InstallLogOpener(bool Install);
