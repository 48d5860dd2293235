#include "core/registry/reg_file_write.h"

#include "core/registry/bfreg_node.h"
#include "core/registry/bfreg_storage.h"
#include "core/registry/reg_utils.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/file.h"
#include "platform/rtl/logging.h"

std::string RegistryWorkFileName(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? fileName.substr(0, dot) : fileName) + ".~nf";
}

tRegistryDiscard::~tRegistryDiscard() {
  LogFailureOf("Конфигурационный файл: реестр не освобождён", [&] { DiscardBFReg(stream_); });
}

void WriteRegistryFile(const std::string& fileName, const std::function<void(tRegNode*)>& Write) {
  const std::string work = RegistryWorkFileName(fileName);
  const bool existed = SFileExistsE(fileName);
  if (existed) CopyFileE(fileName, work, false);
  {
    TFileStream stream(work, existed ? fmOpenReadWrite | fmShareExclusive : fmCreate);
    tRegistryDiscard discard(&stream);  // only when the commit is not reached
    {
      Owned<tBFRegNode> root(CreateBFReg(&stream));
      Write(root.get());
    }
    CloseBFReg(&stream);
    stream.Close();
  }
  Pack(work);
  os::FileSystem* fs = os::CurrentFileSystem();
  if (int err = fs->Rename(work, fileName, true)) RaiseLastOSError(err);
  if (int err = fs->SyncDir(ParentOf(fileName))) RaiseLastOSError(err);
}
