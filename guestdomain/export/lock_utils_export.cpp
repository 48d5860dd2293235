#include "guestdomain/export/lock_utils_export.h"

#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/export/lock_utils_common.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

constexpr char kTryAgain[] =
    "\r\n\r\nДождитесь завершения операции (это может занять несколько минут) и запустите "
    "экспорт снова. Если ошибка повторяется, обратитесь к администратору.";

std::string FailedBefore(const std::string& Content) {
  return "Предыдущая операция завершилась некорректно:\r\n" + ParseLockData(Content) +
         "\r\n\r\nПричиной может быть неправильная настройка программы или ошибка при обработке "
         "данных. При запуске экспорта файлы будут сформированы и обработаны заново. Если ошибка "
         "повторяется, обратитесь к администратору.";
}

// Takes the lock file for writing and reads what it holds; a refusal is
// logged with the holder's record.
bool TakeAndRead(const std::string& FileName, os::FileHandle& Handle, std::string& Content) {
  const bool taken = TryGetFileLockForWrite(FileName, Handle);
  TryReadLockFileData(FileName, Content);
  if (!taken) SaveLockErrorLog(Content);
  return taken;
}

}  // namespace

bool IsSignerRunning() { return IsLockFileHeld(ExchangeRoot() + "signer.lck"); }

bool IsWebSenderRunning() { return IsLockFileHeld(ExchangeRoot() + "EXP_OUT/TEMP/websender.lck"); }

bool GetExporterLock(os::FileHandle& Handle) {
  Contract(IsExportLockEnabled(), "GetExporterLock: блокировка экспорта не настроена");
  const std::string fileName = ReadIniExportLockFileName();
  bool asked = false;
  for (;;) {
    std::string content;
    if (!TakeAndRead(fileName, Handle, content)) {
      MessageBox(os::AnsiToOem("Запуск экспорта в данный момент невозможен.\r\n" +
                               ParseLockData(content) + kTryAgain),
                 kMbKindError | kMbOk);
      return false;
    }
    if (!asked && !content.empty()) {
      UnLockExport(Handle, false);
      Handle = os::kInvalidHandle;
      const int answer =
          MessageBox(os::AnsiToOem(FailedBefore(content) + "\r\n\r\nПродолжить экспорт?"),
                     kMbKindConfirmation | kMbYesNo);
      if (answer != kMbResultYes) return false;
      asked = true;
      continue;
    }
    WriteLockFileData(Handle, GetRawLockData(kExportOperation));
    return true;
  }
}

bool GetPackagerLock(os::FileHandle& Handle, std::string& ErrorText) {
  ErrorText.clear();
  std::string content;
  if (!TakeAndRead(ReadIniExportLockFileName(), Handle, content)) {
    ErrorText = "Запуск упаковки посылок в данный момент невозможен.\r\n" + ParseLockData(content) +
                kTryAgain;
    return false;
  }
  std::string operation, dateTime, station, startDir;
  if (!TryParseLockData(content, operation, dateTime, station, startDir) ||
      operation != kSignerOperation) {
    ErrorText = FailedBefore(content);
    UnLockExport(Handle, false);
    Handle = os::kInvalidHandle;
    return false;
  }
  WriteLockFileData(Handle, GetRawLockData(kPackagerOperation));
  return true;
}
