// Streams over engine files with the table cipher.
#include "engine/io/db_file_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/base/exceptions.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "platform/os/file.h"
#include "platform/rtl/logging.h"

namespace {

// Presents a tDBFile as a stream whose position 0 lies at a base offset. Read fetches raw bytes
// and then deciphers them in place, while Write enciphers a copy and passes it to WriteRaw. Both
// run Cipher first and then the virtual CipherPage, where a subclass adds its own XOR. The stream
// keeps no position of its own, so whatever moves the file's position moves the stream too.
constexpr int32_t kCipherBlock = 4096;
constexpr int32_t kWritePiece = 65536;

}  // namespace

tDBFileStream::tDBFileStream(tDBFile* file, bool ownsFile, int32_t baseOffset,
                             const tPSWD* password)
    : file_(file), ownsFile_(ownsFile), baseOffset_(baseOffset), password_(amPswdAddr(password)) {}

tDBFileStream::~tDBFileStream() {
  if (ownsFile_ && file_ != nullptr) FreeObject(file_);
}

void tDBFileStream::Cipher(void* data, int32_t pos, int32_t count) const {
  if (password_ == nullptr) return;
  auto* p = static_cast<char*>(data);
  while (count > 0) {
    // A run ends at the block border because each block has its own state. For pos 4090 and count
    // 10, the first run is 6 bytes in block 0 with key offset 2, the second 4 bytes in block 1
    // with key offset 0.
    const int32_t run = std::min(count, kCipherBlock - pos % kCipherBlock);
    PASS state;
    amInitPswd(*password_, pos / kCipherBlock, kCipherBlock, state);
    amCryptData(p, static_cast<uint8_t>(pos % 8), static_cast<uint32_t>(run), state);
    p += run;
    pos += run;
    count -= run;
  }
}

void tDBFileStream::CipherPage(void*, int32_t) {}

void tDBFileStream::ReadRaw(void* buffer, int32_t count) {
  if (file_->FileRead(buffer, count, true) < 0) IOError(EDBFileStream(_SReadError));
}

int32_t tDBFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  // Taken before the read moves the file, since the cipher depends on where the bytes start.
  const int32_t pos = file_->Position() - baseOffset_;
  ReadRaw(buffer, count);
  Cipher(buffer, pos, count);
  CipherPage(buffer, count);
  return count;
}

bool tDBFileStream::WriteRaw(const void* data, int32_t count) {
  const int32_t start = file_->Position();
  // The start is remembered because a failed write may leave the file position elsewhere, and the
  // pieces must begin at the same place. 150000 bytes go out as 65536, 65536 and 18928.
  if (file_->FileWrite(data, count) >= 0) return true;
  // Some network file systems refuse one large write; pieces may pass.
  file_->FFileSeek(start, 0);
  const auto* p = static_cast<const char*>(data);
  for (int32_t done = 0; done < count;) {
    const int32_t n = std::min(kWritePiece, count - done);
    if (file_->FileWrite(p + done, n) < 0) return false;
    done += n;
  }
  return true;
}

int32_t tDBFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int32_t pos = file_->Position() - baseOffset_;
  const void* data = buffer;
  if (Ciphered()) {
    scratch_.assign(static_cast<const char*>(buffer), static_cast<const char*>(buffer) + count);
    Cipher(scratch_.data(), pos, count);
    CipherPage(scratch_.data(), count);
    data = scratch_.data();
  }
  if (!WriteRaw(data, count)) IOError(EDBFileStream(_SWriteError));
  return count;
}

int32_t tDBFileStream::Seek(int32_t offset, int16_t origin) {
  int32_t result;
  switch (origin) {
    case soFromBeginning:
      result = file_->FFileSeek(offset + baseOffset_, 0);
      break;
    case soFromCurrent:
      result = file_->FFileSeek(offset, 1);
      break;
    default:
      // The file counts back from its end; a stream counts forward.
      result = file_->FFileSeek(-offset, 2);
  }
  // A negative result is a failure code and passes through unshifted, so it cannot be mistaken for
  // a position.
  return result >= 0 ? result - baseOffset_ : result;
}

void tDBFileStream::SetSize(int32_t size) {
  if (file_->SetFileLength(baseOffset_ + size) != 0) IOError(EDBFileStream(_SWriteError));
}

void tDBFileStream::Truncate() {
  if (file_->SetFileLength(file_->Position()) != 0) IOError(EDBFileStream(_SCantTruncate));
}

void tDBFileStream::Flush() {
  if (file_->FileFlush() != 0) IOError(EDBFileStream(_SCantFlush));
}

void tKASFileStream::CipherPage(void* data, int32_t count) {
  // Needs no position, as one byte serves the whole buffer. Being an XOR, the same call both
  // enciphers and deciphers.
  if (pageByte_ != 0) {
    amCryptAsso(data, static_cast<uint32_t>(count), static_cast<uint8_t>(pageByte_));
  }
}

// Static because it runs before the base class is constructed.
tDBFile* tDBTempFileStream::CreateTemp() {
  std::string name;
  tDBFile* file = nullptr;
  if (amCreateTmp(name, file) != 0) throw EDBFileStream(_SFCreateError);
  return file;
}

tDBTempFileStream::tDBTempFileStream() : tDBFileStream(CreateTemp(), false) {}

tDBTempFileStream::tDBTempFileStream(tDBFile* file) : tDBFileStream(file, false) {}

tDBTempFileStream::~tDBTempFileStream() {
  // The name is copied first, as it is still needed after the file object is gone. The base got
  // ownsFile false, so it does not free the file again.
  const std::string name = File()->FileName();
  FreeObject(File());
  const int err = os::CurrentFileSystem()->Unlink(name);
  if (err != 0) LogMessage("Не удалось удалить временный файл " + name);
}
