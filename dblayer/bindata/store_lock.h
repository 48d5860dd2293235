// The byte-range locks of the binary-data store: the lock file's 1038 bytes
// for a whole operation and the 14-byte head of each volume it touches.
//
// A range held by another open is waited for like the engine's head locks:
// retried every few milliseconds until the store's wait time has passed, so
// a waiter does not starve behind a busy writer. A killed holder's locks go
// with its descriptors.
#pragma once

#include <cstdint>

class TStream;

// The store's wait for a busy range, in milliseconds (default 60000).
int32_t BinDataLockWaitMs();
void SetBinDataLockWaitMs(int32_t ms);

// Locks [offset, offset + count) of the file under `stream` (a file stream,
// or a page cache over one: stacks without windows). Raises EOSError with the
// system's error when the wait time passes or the system refuses otherwise.
// Without a file under the stack nothing is locked.
void LockStoreRange(TStream* stream, int64_t offset, int64_t count);
// Releases the range; raises EOSError on failure.
void UnlockStoreRange(TStream* stream, int64_t offset, int64_t count);
