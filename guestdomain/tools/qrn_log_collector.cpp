#include "guestdomain/tools/qrn_log_collector.h"

#include <functional>

#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "lib/log/log_print.h"
#include "lib/progress/progress.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/shell/program_params.h"
#include "uiframework/shell/seven_zip.h"

TOpenLogsFolderProc OpenLogsFolderProc = &os::ShowInFileManager;

TQRNLogCollector::TQRNLogCollector() {
  SourceDir = AddBackSlash(StartDirectory);
  ArchiveDir = AddBackSlash(GetLocalDirName("LOGS"));
  CollectDir = AddBackSlash(GetLocalDirName("TEMP")) + StartDateTimeString() + "/";
  LogFileName = GetLogFileName();
}

void TQRNLogCollector::PrintToLog(const std::string& Text) { LogMessage(Text); }

Owned<TSevenZipOutArchive> TQRNLogCollector::CreateArchiveInterface() {
  return CreateOutArchiveWrapper(kSevenZipFormatClass);
}

void TQRNLogCollector::ShowFinalMessage() {
  const std::string text = Format(_SLogsArchiveReady, ArchiveFileName.c_str()) +
                           GetParamString(kSupportMailParam, kDefaultSupportMail) +
                           _SOpenLogsFolder;
  if (MessageBox(os::AnsiToOem(text), kMbKindConfirmation | kMbYesNo) != kMbResultYes) return;
  OpenLogsFolderProc(ArchiveFileName);
}

void TQRNLogCollector::DoCreateArchive(TSevenZipOutArchive* Archive) {
  Owned<tProgress> progress =
      CreateProgressWindowDef(_SCollectLogsCaption, _SCollectLogsText, true, 0);
  struct Detach {
    std::function<void(size_t, size_t)>& step;
    ~Detach() { step = nullptr; }
  } detach{OnArchiveStep};
  if (progress) {
    OnArchiveStep = [p = progress.get()](size_t Done, size_t Total) {
      p->SetMax(static_cast<int>(Total));
      p->UpdateCurrent(static_cast<int>(Done));
    };
  }
  TAbstractLogCollector::DoCreateArchive(Archive);
}
