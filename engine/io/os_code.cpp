// errno values and the error record's system codes.
#include "engine/io/os_code.h"

#include <cerrno>

#include "engine/base/ks_records.h"
#include "platform/os/errors.h"

namespace {

struct tCodePair {
  int err;
  int16_t code;
};

// The first pair of a code gives its errno back. The busy errnos of the file
// layer (os::IsBusyError) map onto the four busy codes, so the engine
// retries exactly what the rest of the system retries.
constexpr tCodePair kCodes[] = {
    {ENOENT, kOsCodeFileNotFound},
    {ENOTDIR, 3},  // path not found
    {EMFILE, 4},   // too many open files
    {ENFILE, 4},
    {EACCES, kOsCodeAccessDenied},
    {EPERM, kOsCodeAccessDenied},
    {EISDIR, kOsCodeAccessDenied},
    {EBADF, kOsCodeInvalidHandle},
    {ENOMEM, 8},  // not enough memory
    {EROFS, 19},  // write protected
    {EBUSY, kOsCodeSharingViolation},
    {ETXTBSY, kOsCodeSharingViolation},
    {EAGAIN, kOsCodeLockViolation},
    {ESTALE, kOsCodeNetworkError},
    {EIO, kOsCodeNetworkError},
    {EEXIST, 80},   // file exists
    {EINVAL, 87},   // invalid parameter
    {ENOSPC, 112},  // disk full
    {EDQUOT, 112},
    {EFBIG, 112},
    {ENAMETOOLONG, 206},
};

}  // namespace

int16_t OsCodeOfErrno(int err) {
  if (err == 0) return 0;
  for (const tCodePair& p : kCodes) {
    if (p.err == err) return p.code;
  }
  return static_cast<int16_t>(kOsCodeErrnoBase + err);
}

int ErrnoOfOsCode(int16_t code) {
  if (code == 0) return 0;
  if (code > kOsCodeErrnoBase) return code - kOsCodeErrnoBase;
  for (const tCodePair& p : kCodes) {
    if (p.code == code) return p.err;
  }
  return EIO;
}

bool IsBusyOsCode(int16_t code) {
  return code == kOsCodeAccessDenied || code == kOsCodeSharingViolation ||
         code == kOsCodeLockViolation || code == kOsCodeNetworkError;
}

std::string OsCodeText(int16_t code) {
  if (code == kOsCodeUserBreak) return "Прервано пользователем";
  if (code == kOsCodeEndOfFile) return "Неожиданный конец файла";
  std::string text = os::ErrorText(ErrnoOfOsCode(code));
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}
