// `TTempFileStream`: a stream over a temporary file that exists from the
// stream's first write until the stream is freed. Until then the stream is
// empty (seeking to offset 0 answers 0, as every wrapper without a base
// does), and reading raises "Базовый поток не установлен.".
#pragma once

#include <cstdint>
#include <string>

#include "core/streams/stream_wrapper.h"

class TTempFileStream : public TStreamWrapper {
  KALO_CLASS(TTempFileStream, TStreamWrapper)
 public:
  TTempFileStream() = default;
  // Closes and deletes the file; failures are not reported.
  ~TTempFileStream() override;

  // The temporary file's name; empty before the first write.
  const std::string& FileName() const { return fileName_; }

  // 0 while there is no file.
  int64_t GetSize() override;
  // Ignored while there is no file.
  void SetSize(int64_t NewSize) override;
  // Creates the file (a unique name in the program's local "TEMP" folder,
  // readable and writable by the owner only) on the first call. Raises
  // EFCreateError when it cannot be created.
  int32_t Write(const void* Buffer, int32_t Count) override;

 private:
  std::string fileName_;
};
