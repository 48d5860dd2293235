// The exceptions of the engine's inner layers. They never leave the engine:
// the API boundary turns them back into status codes (tDBErrorInfo::
// SaveException), so callers of the API see only statuses.
#pragma once

#include <cstdint>
#include <string>

#include "core/exceptions/exceptions.h"
#include "engine/base/status.h"
#include "lib/streams/stream_errors.h"

// A failure with a status code, raised deep inside a call chain (1 for an I/O
// failure, 12 for a damaged permanent part, 80 for a damaged journal, ...).
// The code is kept positive: code 5 means status -5. The message is empty.
class EKSCException : public ESException {
  KALO_EXCEPTION(EKSCException, ESException)
 public:
  // Takes the status or its absolute value alike.
  explicit EKSCException(int32_t code) : code_(code < 0 ? -code : code) {}
  int32_t Code() const { return code_; }
  tKsStatus Status() const { return static_cast<tKsStatus>(-code_); }

 private:
  int32_t code_;
};

// A caller's callback (or the break request) asked to stop. Unlike a plain
// abort it is logged and its message shown: the engine's work it stops may
// have been long, and the user is told it ended unfinished.
class EDBUserBreak : public EAbort {
  KALO_EXCEPTION(EDBUserBreak, EAbort)
 public:
  explicit EDBUserBreak(std::string message = std::string()) : EAbort(std::move(message)) {
    SetExceptionFlag(0, true);
  }
};

// A failure of an engine file stream; the error record was filled before the
// raise.
class EDBFileStream : public EStreamError {
  KALO_EXCEPTION(EDBFileStream, EStreamError)
 public:
  using EStreamError::EStreamError;
};
