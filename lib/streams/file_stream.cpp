// tFileStream and tTempFileStream.
#include "lib/streams/file_stream.h"

#include <cerrno>
#include <memory>

#include "core/sys/paths.h"
#include "platform/os/file.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

// The full name: a relative name is taken from the current folder.
std::string ExpandName(const std::string& fileName) {
  std::string dir;
  // An empty or absolute name, or a failure to get the current folder, leaves the name as given.
  if (fileName.empty() || fileName[0] == '/' || os::CurrentDirectory(&dir) != 0) return fileName;
  return AddBackSlash(dir) + fileName;
}

}  // namespace

tFileStream::tFileStream(const std::string& fileName, uint32_t mode)
    : tHandleStream(os::kInvalidHandle), fileName_(ExpandName(fileName)), mode_(mode) {
  const int err = os::OpenWithMode(fileName_, mode_, &handle_);
  if (err != 0) {
    std::unique_ptr<Exception> error;
    // Compares the whole mode word, not the creation bits: 0x100 raises EFCreateError, while 0x112
    // (create always, read and write, exclusive) raises EFOpenError.
    if (mode_ == kStreamCreate) {
      error = std::make_unique<EFCreateError>(_SFCreateError);
    } else {
      error = std::make_unique<EFOpenError>(_SFOpenError);
    }
    error->SetSystemError(err);
    IOError(*error);
  }
}

tFileStream::~tFileStream() {
  if (handle_ == os::kInvalidHandle) return;
  const int err = os::CloseFileHandle(handle_);
  if (err != 0) {
    LogMessage(Format(_SFileStreamIOError, SysErrorMessage(err).c_str(), fileName_.c_str()));
  }
}

void tFileStream::Flush() {
  if (!StreamModeWrites(mode_)) return;
  const int err = os::HandleSync(handle_);
  if (err != 0) {
    EFlushError error(_SCantFlush);
    error.SetSystemError(err);
    IOError(error);
  }
}

void tFileStream::Truncate() {
  if (!StreamModeWrites(mode_)) return;
  const int32_t position = GetPosition();
  const int err =
      position < 0 ? EINVAL : os::HandleTruncate(handle_, static_cast<uint64_t>(position));
  if (err != 0) {
    ETruncateError error(_SCantTruncate);
    error.SetSystemError(err);
    IOError(error);
  }
}

void tFileStream::Close() {
  if (handle_ == os::kInvalidHandle) return;
  const int err = os::CloseFileHandle(handle_);
  // Cleared before the error is raised, so that neither the destructor nor a second Close closes
  // the same handle again.
  handle_ = os::kInvalidHandle;
  if (err != 0) {
    EStreamError error(_SWriteError);
    error.SetSystemError(err);
    IOError(error);
  }
}

void tFileStream::IOError(const Exception& error) {
  // The error passed in is const, so the file name is put into the message of a clone, which then
  // goes to the base class.
  std::unique_ptr<Exception> decorated = error.Clone();
  decorated->SetMessage(Format(_SFileStreamIOError, error.Message().c_str(), fileName_.c_str()));
  tHandleStream::IOError(*decorated);
}

namespace {

// The unique empty file's name, made by the core (the local TEMP folder when
// `dir` is empty).
std::string NewTempFile(const std::string& dir, const std::string& prefix) {
  std::string path = GetTempFileName(dir, prefix);
  // An empty path is the sign of failure. No stream exists yet at this point, so there is no file
  // to delete.
  if (path.empty()) {
    throw EFCreateError(
        Format(_SFileStreamIOError, _SFCreateError, (AddBackSlash(dir) + prefix).c_str()));
  }
  return path;
}

}  // namespace

// NewTempFile has already created the file when the private constructor opens it, so a failed open
// leaves a file behind that has to be deleted there.
tTempFileStream::tTempFileStream(const std::string& dir, const std::string& prefix, uint32_t mode)
    : tTempFileStream(NewTempFile(dir, prefix), mode, 0) {}

tTempFileStream::tTempFileStream(const std::string& path, uint32_t mode, int) try
    : tFileStream(path, mode) {
} catch (...) {
  // Uses the parameter because fileName_ is already destroyed when this handler runs. The handler
  // of a constructor rethrows at its end by itself, so the open error still reaches the caller.
  os::CurrentFileSystem()->Unlink(path);
}

tTempFileStream::~tTempFileStream() {
  // The file is closed here, before it is deleted, and the handle is reset because the base
  // destructor runs next and would close it again. After an explicit Close only the deletion
  // remains.
  if (handle_ != os::kInvalidHandle) {
    os::CloseFileHandle(handle_);
    handle_ = os::kInvalidHandle;
  }
  os::CurrentFileSystem()->Unlink(fileName_);
}
