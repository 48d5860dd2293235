// tMappedFileStream: a memory stream over a view of a mapped file, shared by
// every process that maps the same file (platform/os/mapping.h). The engine's
// shared page cache lives in such streams, guarded by named mutexes.
//
// Exactly one view is mapped after construction and after each SetViewSize,
// SetResSize and MapFragment; each first unmaps the previous view, so an
// address obtained earlier is invalid afterwards. Size and position describe
// the current fragment only. The mapping spans max(view size, reserve size)
// bytes; creating it grows the file to that size, never shrinks it.
//
// A non-persistent stream (mode bit 0x1000) empties its file when it is freed,
// but only when no other process uses the file: a process that still maps it
// keeps it whole (shrinking under it would crash it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/streams/file_stream.h"
#include "lib/streams/memory_stream.h"
#include "platform/os/file.h"

class tMappedFileStream : public tCustomMemoryStream {
  KALO_CLASS(tMappedFileStream, tCustomMemoryStream)
 public:
  // Opens `fileName` with `mode` (an empty name: a mapping without a file,
  // shared between processes under `mapName` when that is not empty) and
  // maps `viewSize` bytes. Raises the file stream's open errors, EReSizeError
  // when the mapping cannot be made, EStreamError when the view cannot be
  // mapped.
  tMappedFileStream(const std::string& fileName, const std::string& mapName, uint32_t mode,
                    uint32_t viewSize);
  // The engine's form: mode 0x342 (open or create, read and write, shared),
  // plus 0x1000 when not persistent; the mapping is named after the file.
  tMappedFileStream(const std::string& fileName, uint32_t viewSize, bool persistent);
  ~tMappedFileStream() override;

  // Maps `viewSize` bytes from offset 0, growing the file (zero bytes) and
  // the mapping when needed.
  void SetViewSize(uint32_t viewSize);
  // Changes the reserve beyond the view; keeps the old reserve when the
  // larger mapping cannot be made.
  void SetResSize(uint32_t resSize);
  // Maps `count` bytes at `offset` (a multiple of 64 KiB); a zero count maps
  // to the end of the mapping.
  void MapFragment(uint32_t offset, uint32_t count);

  // Writes nothing (returns 0) when the mode has no write access: the view
  // is read-only then.
  int32_t Write(const void* buffer, int32_t count) override;
  // Cuts the count to what lies beyond `offset` (0 stays 0) and maps that
  // fragment; always true.
  bool GetAddrParam(int32_t offset, void*& addr, int32_t& count) override;
  [[noreturn]] void IOError(const Exception& error) override;

  const std::string& FileName() const { return fileName_; }
  const std::string& MapName() const { return mapName_; }
  uint32_t ViewSize() const { return viewSize_; }
  uint32_t ResSize() const { return resSize_; }
  uint32_t FragmentPosition() const { return fragmentPos_; }

 private:
  bool Writes() const { return StreamModeWrites(mode_); }
  int Fd() const;
  uint64_t FileSize() const;
  void Unmap();
  // Makes the mapping span `size` bytes; false when it cannot.
  bool CreateMapping(uint64_t size);

  std::string fileName_;
  std::string mapName_;
  uint32_t mode_;
  uint32_t viewSize_ = 0;
  uint32_t resSize_ = 0;
  Owned<tFileStream> file_;
  std::unique_ptr<os::File> backing_;  // the file of a mapping without a file
  bool mappingOpen_ = false;
  uint64_t mappingSize_ = 0;
  uint32_t fragmentPos_ = 0;
  uint32_t fragmentSize_ = 0;
};
