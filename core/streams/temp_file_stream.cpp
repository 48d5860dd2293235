// The temporary-file stream.
#include "core/streams/temp_file_stream.h"

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/errors.h"
#include "platform/rtl/format.h"

TTempFileStream::~TTempFileStream() {
  TStream* base = BaseStream();
  SetBaseStream(nullptr);
  FreeObject(base);
  if (!fileName_.empty()) SDeleteFile(fileName_);
}

int64_t TTempFileStream::GetSize() {
  return BaseStream() == nullptr ? 0 : TStreamWrapper::GetSize();
}

void TTempFileStream::SetSize(int64_t NewSize) {
  if (BaseStream() != nullptr) TStreamWrapper::SetSize(NewSize);
}

int32_t TTempFileStream::Write(const void* Buffer, int32_t Count) {
  if (BaseStream() == nullptr) {
    std::string name = GetTempFileName("", "");
    if (name.empty()) {
      throw EFCreateError(
          Format("Не удается создать временный файл. %s", os::ErrorText(os::LastError()).c_str()));
    }
    fileName_ = name;
    SetBaseStream(new TFileStream(name, fmCreate));
  }
  return TStreamWrapper::Write(Buffer, Count);
}
