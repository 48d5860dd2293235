#include "app/demo_standins.h"

#include <memory>

#include "app/update/global_install_parameters.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "guestdomain/forms/signer_check.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"

namespace {

// The stand-in signer: the demo has no signing keys, so it signs nothing.
constexpr char kSignerScript[] =
    "#!/bin/sh\n"
    "# Демонстрационная база данных: подписывающая программа здесь не установлена.\n"
    "echo 'Демонстрационная база данных: файлы не подписываются.' >&2\n"
    "exit 1\n";
constexpr char kLibraryNote[] =
    "Демонстрационная база данных: библиотека архиватора не установлена.\n";

void WriteIfMissing(const std::string& Path, const std::string& Bytes, unsigned Mode) {
  if (SFileExistsE(Path)) return;
  os::FileSystem& fs = *os::CurrentFileSystem();
  std::unique_ptr<os::File> file;
  int err = fs.Open(Path, os::kOpenWrite | os::kOpenCreate | os::kOpenTruncate, Mode, &file);
  if (err == 0) err = os::WriteAll(*file, 0, Bytes.data(), Bytes.size());
  if (err == 0) err = file->Close();
  if (err == 0) err = fs.Chmod(Path, Mode);
  if (err != 0)
    throw EError(
        Format("Не удалось записать файл \"%s\" (%s).", Path.c_str(), os::ErrorText(err).c_str()));
}

}  // namespace

std::string DemoSignerFolder(const std::string& Folder) { return AddBackSlash(Folder) + "SIGNER"; }

void InstallDemoStandIns(const std::string& Folder) {
  const std::string signer = DemoSignerFolder(Folder);
  SCreateDirE(signer);
  WriteIfMissing(AddBackSlash(signer) + kDefaultSignerExecutable, os::Cp1251ToUtf8(kSignerScript),
                 0755);
  WriteIfMissing(AddBackSlash(signer) + kDefaultSignerLibrary, os::Cp1251ToUtf8(kLibraryNote),
                 0644);
  const std::string now = UpdateTimeText(Now());
  WriteGlobalParam(Folder, kGlobalCheckDateTime, now);
  WriteGlobalParam(Folder, kGlobalSuccessCheckDateTime, now);
}
