// Keeps a missing help viewer or help file quiet: the help system's
// exception is marked handled on its way to the application, so no error
// box appears.
#pragma once

#include "core/exceptions/exceptions.h"

// What the help system raises when it has no viewer or file for a request.
class EHelpSystemException : public Exception {
  KALO_EXCEPTION(EHelpSystemException, Exception)
 public:
  using Exception::Exception;
};

// Installs (true) or removes (false) the application's handler that swallows
// EHelpSystemException.
void InstallHelpViewerDummy(bool Install);
