// tMappedFileStream.
#include "lib/streams/mapped_file_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/os/mapping.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

// Replaces backslashes only: "a\b.dat" becomes "a_b.dat", and forward slashes stay.
std::string MappingNameOf(const std::string& fileName) {
  std::string name = fileName;
  std::replace(name.begin(), name.end(), '\\', '_');
  return name;
}

}  // namespace

tMappedFileStream::tMappedFileStream(const std::string& fileName, const std::string& mapName,
                                     uint32_t mode, uint32_t viewSize)
    : fileName_(fileName), mapName_(mapName), mode_(mode) {
  // Exactly one of backing_ and file_ is set from here on, and Fd, FileSize and CreateMapping
  // choose between them by testing file_. The map name is used for opening only in the branch
  // without a file.
  if (fileName_.empty()) {
    const int err = os::OpenMappingBacking(mapName_, &backing_);
    if (err != 0) {
      EReSizeError error(_SReSizeError);
      error.SetSystemError(err);
      IOError(error);
    }
  } else {
    file_ = MakeOwned<tFileStream>(fileName_, mode_);
  }
  // Taken before the file is sized or mapped, so a last user that is
  // emptying the file finishes first.
  const int err = os::HoldMappingUse(Fd());
  if (err != 0) {
    EReSizeError error(_SReSizeError);
    error.SetSystemError(err);
    IOError(error);
  }
  SetViewSize(viewSize);
}

tMappedFileStream::tMappedFileStream(const std::string& fileName, uint32_t viewSize,
                                     bool persistent)
    : tMappedFileStream(fileName, MappingNameOf(fileName),
                        kStreamReadWrite | kStreamShareDenyNone | kStreamOpenOrCreate |
                            (persistent ? 0 : kStreamTemporary),
                        viewSize) {}

tMappedFileStream::~tMappedFileStream() {
  // The own view goes first, since the file may be emptied below. file_ and backing_ are still
  // open here, because members are destroyed after this body.
  Unmap();
  mappingOpen_ = false;
  // A mapping without a file is emptied whatever its mode bits say about being temporary; a named
  // file only with kStreamTemporary.
  const bool empties = backing_ != nullptr || (mode_ & kStreamTemporary) != 0;
  if (empties && Writes()) {
    bool alone = false;
    if (os::TryLastMappingUse(Fd(), &alone) == 0 && alone) {
      const int err = file_ ? os::HandleTruncate(file_->Handle(), 0) : backing_->Truncate(0);
      if (err != 0) {
        LogMessage(
            Format(_SMappedFileError, SysErrorMessage(err).c_str(), fileName_.c_str(), 0u, 0u, 0u));
      }
    }
  }
}

int tMappedFileStream::Fd() const { return file_ ? os::HandleFd(file_->Handle()) : backing_->Fd(); }

uint64_t tMappedFileStream::FileSize() const {
  uint64_t size = 0;
  if (file_) {
    os::HandleSize(file_->Handle(), &size);
  } else {
    backing_->Size(&size);
  }
  return size;
}

void tMappedFileStream::Unmap() {
  // Relies on fragmentSize_ still being the length of the mapped view, which is why MapFragment
  // changes it only after this call.
  if (memory_ != nullptr) os::UnmapView(memory_, fragmentSize_);
  SetPointer(nullptr, 0);
  position_ = 0;
}

// Only makes the file long enough and records the size; the memory itself is mapped by
// MapFragment. Size 0 is refused.
bool tMappedFileStream::CreateMapping(uint64_t size) {
  if (size == 0) return false;
  if (FileSize() < size) {
    // As a Windows mapping of a writable file, the file grows to the
    // mapping's size; a read-only one cannot.
    if (!Writes()) return false;
    const int err = file_ ? os::HandleTruncate(file_->Handle(), size) : backing_->Truncate(size);
    if (err != 0) return false;
  }
  mappingOpen_ = true;
  mappingSize_ = size;
  return true;
}

void tMappedFileStream::SetViewSize(uint32_t viewSize) {
  Unmap();
  // Compares with the old viewSize_, so it must precede the assignment below. With a view of 128
  // KiB and a reserve of 256 KiB, a new view of 200 KiB keeps the mapping, while 512 KiB has it
  // made anew.
  if (mappingOpen_ && std::max(viewSize, resSize_) > std::max(viewSize_, resSize_)) {
    mappingOpen_ = false;
  }
  if (file_ && FileSize() < viewSize) {
    static const char kZeros[4096] = {};
    file_->Seek(0, soFromEnd);
    // Writes zeros in pieces of at most 4096 bytes: growing from 10000 to 20000 takes 4096, 4096
    // and 1808. A reserve beyond the view is added by CreateMapping, which only sets the length.
    for (uint64_t size = FileSize(); size < viewSize;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(viewSize - size, 4096));
      file_->WriteBuffer(kZeros, static_cast<int32_t>(n));
      size += n;
    }
  }
  viewSize_ = viewSize;
  if (!mappingOpen_ && !CreateMapping(std::max(viewSize_, resSize_))) {
    IOError(EReSizeError(_SReSizeError));
  }
  // The fragment takes in the reserve too, so the stream's size is the larger of the two values.
  MapFragment(0, std::max(viewSize_, resSize_));
}

void tMappedFileStream::SetResSize(uint32_t resSize) {
  Unmap();
  // Marks the mapping closed so that it is made anew for either a larger or a smaller reserve.
  // resSize_ changes only on success; otherwise the mapping is made again with the old value.
  mappingOpen_ = false;
  if (CreateMapping(std::max(viewSize_, resSize))) {
    resSize_ = resSize;
  } else if (!CreateMapping(std::max(viewSize_, resSize_))) {
    IOError(EReSizeError(_SReSizeError));
  }
  SetViewSize(viewSize_);
}

void tMappedFileStream::MapFragment(uint32_t offset, uint32_t count) {
  Unmap();
  const uint64_t end = mappingOpen_ ? mappingSize_ : 0;
  // With a mapping of 192 KiB, offset 64 KiB and count 0 give 128 KiB. An offset at or past the
  // end gives length 0, which is refused as EINVAL. The sums are 64-bit, so offset + length cannot
  // wrap.
  const uint64_t length = count != 0 ? count : (end > offset ? end - offset : 0);
  void* view = nullptr;
  const int err = !mappingOpen_ || length == 0 || offset + length > end
                      ? EINVAL
                      : os::MapView(Fd(), offset, static_cast<size_t>(length), Writes(), &view);
  // The previous view is already gone here, so after a failure the stream has no memory until
  // another fragment is mapped.
  if (err != 0) {
    EStreamError error(Format(_SMapViewOfFile, static_cast<int>(offset), static_cast<int>(count)));
    error.SetSystemError(err);
    IOError(error);
  }
  fragmentPos_ = offset;
  fragmentSize_ = static_cast<uint32_t>(length);
  SetPointer(view, static_cast<int32_t>(length));
  position_ = 0;
}

int32_t tMappedFileStream::Write(const void* buffer, int32_t count) {
  return Writes() ? tCustomMemoryStream::Write(buffer, count) : 0;
}

bool tMappedFileStream::GetAddrParam(int32_t offset, void*& addr, int32_t& count) {
  count = std::min(count, std::max(size_ - offset, 0));
  addr = nullptr;
  // A count of 0 must not reach MapFragment, which would take it as "to the end of the mapping".
  // In that case the current view stays mapped and addr is null.
  if (count > 0) {
    MapFragment(static_cast<uint32_t>(offset), static_cast<uint32_t>(count));
    addr = memory_;
  }
  return true;
}

void tMappedFileStream::IOError(const Exception& error) {
  std::unique_ptr<Exception> decorated = error.Clone();
  // Fd is asked only while a mapping is open: when opening the backing fails in the constructor,
  // both file_ and backing_ are null.
  const unsigned handle = mappingOpen_ ? static_cast<unsigned>(Fd()) : 0u;
  decorated->SetMessage(Format(_SMappedFileError, error.Message().c_str(), fileName_.c_str(),
                               handle, fragmentPos_, fragmentSize_));
  tCustomMemoryStream::IOError(*decorated);
}
