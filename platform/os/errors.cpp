// Busy-error classification and error texts.
#include "platform/os/errors.h"

#include <locale.h>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace os {

bool IsBusyError(int err) {
  switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have one value, a second case label would not compile, hence the guard.
    case EWOULDBLOCK:
#endif
    case EACCES:
    case EBUSY:
    case ETXTBSY:
    case ESTALE:
    case EIO:
      return true;
    default:
      return false;
  }
}

int LastError() { return errno; }

void SetLastError(int err) { errno = err; }

std::string ErrorText(int err) {
  // Created once, on the first call, and kept for the life of the process, so later calls only
  // reuse it.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (cLocale == static_cast<locale_t>(0)) return "error " + std::to_string(err);
  return strerror_l(err, cLocale);
}

}  // namespace os
