// System error numbers as the rest of the system sees them.
//
// The platform layer reports failures as errno values (0 = success). The
// "busy" set is decided here once: the errors that another process's open,
// lock or a passing network fault can cause and that a short retry may clear.
// Every retry loop of the system asks IsBusyError and nothing else.
#pragma once

#include <string>

namespace os {

// True for EAGAIN/EWOULDBLOCK and EACCES (a conflicting lock or share mode),
// EBUSY (a share-mode conflict, see lock.h), ETXTBSY, and ESTALE and EIO (the
// transient failures of files on network file systems).
bool IsBusyError(int err);

// The error number a failed call of this layer left for the calling thread
// (errno), the thread's "last system error"; SetLastError sets it.
int LastError();
void SetLastError(int err);

// The C library's text of an error number in the "C" locale (plain ASCII, so
// valid code page 1251 text whatever the user's locale); "Unknown error N"
// for numbers the library does not know.
std::string ErrorText(int err);

}  // namespace os
