// Building and removing page caches (cache_stream.h) in stream stacks, and
// the system's cached file streams: CreateFileStream opens every cached file
// of the system (16 pages of 2048 bytes, write-back).
#pragma once

#include <cstdint>
#include <string>

#include "core/streams/cache_stream.h"
#include "platform/classes/handle_stream.h"  // the open-mode words of CreateFileStream

// A cache of Count pages of PageSize bytes (a memory page store allocated at
// once) over Stream. Count must be 1 .. 8190 (else EError, marked for the
// log). On failure the page store is freed and Stream stays the caller's;
// on success the cache owns Stream unless KeepBase.
TStream* CreateCache(TStream* Stream, int32_t Count, int32_t PageSize, bool KeepBase,
                     bool WriteThrough);

// Removes the first cache of the stack that begins with Stream: flushes the
// whole stack (dirty pages written, file made durable; failures raise and
// leave the stack as it was), frees the cache and returns the stream to use
// from now on (Stream when a wrapper stood above the cache, else the cache's
// base). Without a cache, Stream itself.
TStream* DestroyCache(TStream* Stream);

// A cache lies in the stack that begins with Stream.
bool IsCachePresent(TStream* Stream);

// Opens FileName with Mode (handle_stream.h) under a cache of 16 pages of
// 2048 bytes that owns the file stream. With CreateIfMissing a missing file
// is created (fmCreate). Raises EFOpenError / EFCreateError, or EError when
// the existence test fails. Flush before freeing to see write failures.
TStream* CreateFileStream(const std::string& FileName, uint16_t Mode, bool CreateIfMissing);

// A temporary-file stream (temp_file_stream.h); with Count > 0 under a cache
// of Count pages of PageSize bytes that, when freed, drops the file without
// writing a page back.
TStream* CreateTempFileStream(int32_t Count, int32_t PageSize);
