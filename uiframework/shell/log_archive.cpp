// The log is copied before it is packed because the program keeps writing
// it meanwhile: the archive gets the bytes as they stood at the copy.
#include "uiframework/shell/log_archive.h"

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "lib/log/log_print.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/shell/seven_zip.h"

namespace {

bool Before(const tSDateTime& a, const tSDateTime& b) {
  return a.Date < b.Date || (a.Date == b.Date && a.Time < b.Time);
}

// Removes the temporary copy however the packing ends.
struct TTempCopy {
  std::string Name;
  ~TTempCopy() {
    if (!Name.empty()) os::CurrentFileSystem()->Unlink(Name);
  }
};

}  // namespace

std::string LogArchiveFileName(const std::string& ArchiveName) {
  return PathStyle(ArchiveName) == 3 ? GetLocalDirName("") + ArchiveName : ArchiveName;
}

void ValidateLogArchiveParams(const TLogArchiveParams& Params) {
  const std::string fileName = LogArchiveFileName(Params.ArchiveName);
  if (Params.ArchiveName.empty() || !IsValidFileName(fileName))
    throw EAbortValidation(_SBadFileName);
  if (!Params.WholeFile && Before(Params.To, Params.From)) throw EAbortValidation(_SBadLogPeriod);
  os::FileStat stat;
  if (os::CurrentFileSystem()->Stat(fileName, &stat) == 0 &&
      MessageBox(os::AnsiToOem(Format(_SArchiveExists, fileName.c_str())),
                 kMbKindConfirmation | kMbYesNo) != kMbResultYes)
    throw EAbortValidation("");
}

void WriteLogArchive(const TLogArchiveParams& Params) {
  int32_t startPos = 0, endPos = 0;
  if (!Params.WholeFile && !FindLogOnDateTime(Params.From, Params.To, startPos, endPos))
    throw EError(_SNoLogRecordsForPeriod);
  TTempCopy copy;
  copy.Name = GetTempFileName("", "log");
  if (copy.Name.empty()) throw EError("Не удалось создать временный файл.");
  CopyPartLogFile(copy.Name, startPos, endPos);
  Owned<TSevenZipOutArchive> archive = CreateOutArchiveWrapper(kSevenZipFormatClass);
  std::string bytes;
  if (os::ReadWholeFile(*os::CurrentFileSystem(), copy.Name, &bytes) != 0)
    throw EError(Format("Не удалось прочитать файл \"%s\".", copy.Name.c_str()));
  archive->AddItem(ExtractFileName(GetLogFileName()), bytes);
  archive->SaveToFile(LogArchiveFileName(Params.ArchiveName));
  MessageBox(os::AnsiToOem(_SArchiveDone), kMbKindInformation | kMbOk);
}
