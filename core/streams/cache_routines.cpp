// Cache construction and removal, cached file and temporary-file streams.
#include "core/streams/cache_routines.h"

#include "core/streams/stream_routines.h"
#include "core/streams/temp_file_stream.h"
#include "core/sys/files.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"

TStream* CreateCache(TStream* Stream, int32_t Count, int32_t PageSize, bool KeepBase,
                     bool WriteThrough) {
  TVAStream::CheckGeometry(Count, PageSize);
  auto* store = new TMemoryStream();
  try {
    store->SetSize(static_cast<int64_t>(Count) * PageSize);
  } catch (...) {
    FreeObject(store);
    throw;
  }
  auto* cache = new TVAStream(Stream, store, PageSize, Count);
  cache->SetKeepBase(KeepBase);
  cache->SetWriteThrough(WriteThrough);
  return cache;
}

TStream* DestroyCache(TStream* Stream) {
  TStreamWrapper* above = nullptr;
  TStream* found = FindInWrapperChain(Stream, [&above](TStream* s) {
    if (s->Is<TVAStream>()) return true;
    above = As<TStreamWrapper>(s);
    return false;
  });
  auto* cache = static_cast<TVAStream*>(found);
  if (cache == nullptr) return Stream;
  Flush(Stream);
  TStream* slow = cache->BaseStream();
  cache->SetKeepBase(true);
  FreeObject(cache);
  if (above != nullptr) {
    above->SetBaseStream(slow);
    return Stream;
  }
  return slow;
}

bool IsCachePresent(TStream* Stream) {
  return FindInWrapperChain(Stream, [](TStream* s) { return s->Is<TVAStream>(); }) != nullptr;
}

TStream* CreateFileStream(const std::string& FileName, uint16_t Mode, bool CreateIfMissing) {
  if (CreateIfMissing && !SFileExistsE(FileName)) Mode = fmCreate;
  auto* file = new TFileStream(FileName, Mode);
  try {
    return CreateCache(file, 16, 2048, false, false);
  } catch (...) {
    FreeObject(file);
    throw;
  }
}

TStream* CreateTempFileStream(int32_t Count, int32_t PageSize) {
  auto* temp = new TTempFileStream();
  if (Count <= 0) return temp;
  try {
    auto* cache = static_cast<TVAStream*>(CreateCache(temp, Count, PageSize, false, false));
    cache->SetDiscardBaseOnFree(true);
    return cache;
  } catch (...) {
    FreeObject(temp);
    throw;
  }
}
