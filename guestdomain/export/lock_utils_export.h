// The locks that this system takes on the shared export lock file (see
// lock_utils_common.h), and whether the outside signer and web sender are
// running (each holds its own lock file open while it runs).
#pragma once

#include <string>

#include "platform/os/handle.h"

// "signer.lck" in the start directory is held.
bool IsSignerRunning();
// "websender.lck" in the folder "TEMP" of "EXP_OUT" of the start directory
// is held.
bool IsWebSenderRunning();

// Takes the export lock (the caller checks IsExportLockEnabled first:
// contract). Held elsewhere: logs the holder's record, shows the error box
// naming the holder and gives false. Taken but left by a holder that failed:
// asks whether to go on (No gives false). On success the file holds the
// "Экспорт" record; the caller empties it (UnLockExport with Clear) when the
// export ends normally and only closes it when the export fails.
bool GetExporterLock(os::FileHandle& Handle);

// Takes the lock for packaging, which the signer hands over by leaving its
// "Подписывание" record in the file; any other content (none included) or a
// holder elsewhere gives false with the reason in ErrorText (no box is
// shown). On success the file holds the "Упаковка посылок" record.
bool GetPackagerLock(os::FileHandle& Handle, std::string& ErrorText);
