// The collector of this system's stations: the program's start folder is
// collected, the archive goes into the station-local folder "LOGS", the
// copies into "TEMP/<yyyymmddhhnnss>/", the program log is the open log
// file; packing shows a progress window, and the final question offers to
// open the archive's folder. The main program derives its collector from
// this one and names the masks.
#pragma once

#include <string>

#include "guestdomain/tools/log_collector.h"

inline constexpr char _SCollectLogsCaption[] = "Получение протоколов";
inline constexpr char _SCollectLogsText[] = "Архивация файлов...";
inline constexpr char _SLogsArchiveReady[] =
    "Архив с протоколами успешно сформирован и находится здесь:\r\n%s\r\nПередайте указанный "
    "архив разработчику на адрес - ";
inline constexpr char _SOpenLogsFolder[] = ".\r\n\r\nОткрыть каталог с архивом?";

// The program parameter with the support service's e-mail address, and the
// address used while it is not set.
inline constexpr char kSupportMailParam[] = "SupportMail";
inline constexpr char kDefaultSupportMail[] = "support@kalo.example";

// Shows the archive selected in its folder in the desktop's file manager
// (default os::ShowInFileManager); tests replace it.
using TOpenLogsFolderProc = int (*)(const std::string& Archive);
extern TOpenLogsFolderProc OpenLogsFolderProc;

class TQRNLogCollector : public TAbstractLogCollector {
  KALO_CLASS(TQRNLogCollector, TAbstractLogCollector)
 public:
  TQRNLogCollector();

  void PrintToLog(const std::string& Text) override;
  Owned<TSevenZipOutArchive> CreateArchiveInterface() override;
  void ShowFinalMessage() override;
  void DoCreateArchive(TSevenZipOutArchive* Archive) override;
};
