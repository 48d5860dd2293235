// Waiting byte-range locks of the binary-data store (store_lock.h).
#include "dblayer/bindata/store_lock.h"

#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/errors.h"
#include "platform/os/ticks.h"
#include "platform/rtl/exception.h"

namespace {

int32_t gLockWaitMs = 60000;
// Short, like the engine's head locks: locks are held briefly but often.
constexpr unsigned kLockPollMs = 5;

THandleStream* FileUnder(TStream* stream) {
  return As<THandleStream>(
      FindInWrapperChain(stream, [](TStream* s) { return As<THandleStream>(s) != nullptr; }));
}

}  // namespace

int32_t BinDataLockWaitMs() { return gLockWaitMs; }
void SetBinDataLockWaitMs(int32_t ms) { gLockWaitMs = ms < 0 ? 0 : ms; }

void LockStoreRange(TStream* stream, int64_t offset, int64_t count) {
  THandleStream* file = FileUnder(stream);
  if (file == nullptr) return;
  const uint64_t start = os::TickCount();
  for (;;) {
    const int err = FileLock(file->Handle(), offset, count);
    if (err == 0) return;
    if (!os::IsBusyError(err) || os::TickCount() - start >= static_cast<uint64_t>(gLockWaitMs)) {
      RaiseLastOSError(err);
    }
    os::SleepMs(kLockPollMs);
  }
}

void UnlockStoreRange(TStream* stream, int64_t offset, int64_t count) {
  if (THandleStream* file = FileUnder(stream)) {
    if (int err = FileUnLock(file->Handle(), offset, count)) RaiseLastOSError(err);
  }
}
