// One run of the export packager as its program performs it: under the
// export lock that the signer handed over (when the lock is configured),
// its own connection to the database as the utility station " PACKAGER",
// the folder checks before and after, the packager itself, and the summary
// text for the signer.
#pragma once

#include <string>

#include "guestdomain/export/packager.h"

// The summary text for the signer (empty: nothing to tell). A refused lock
// gives the framed lock error and packs nothing. Exceptions of the run pass
// on after the lock file was closed (not emptied) and the packager had
// marked the old sends processed.
std::string RunExportPackaging(const TPackagerClass& PackagerClass, const std::string& DatabaseFile,
                               const std::string& SourceDir, tProgress* Progress);
