// Which update packages of a folder the database may take, and in which
// order: the first half of installing updates, shared by the program's
// command, its check after login and the update downloader.
//
// An update package is a 7z archive named by the caller's mask (the program
// uses "*kal.upd") or "region*.7z". Its "params.ini", section "PARAMETERS",
// tells "MinVersion" (the lowest program version that may take it, four
// numbers joined by "."; may be empty), "update.date_time" (the update's
// date) and "prev_update.date_time" (the update that must come before it;
// empty for none). The database keeps the date of the last update it took
// in its setting "general.update.date_time".
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/date_time.h"
#include "platform/rtl/object.h"

class TCustomConnection;

inline constexpr char kUpdateParamsFile[] = "params.ini";
inline constexpr char kUpdateParamsSection[] = "PARAMETERS";
inline constexpr char kRegionPackageMask[] = "region*.7z";
inline constexpr char kDatabaseUpdateDateSetting[] = "general.update.date_time";

inline constexpr char _SAnalyseUpdatesStatus[] = "Анализ версии обновления";
inline constexpr char _SBadSettingDate[] = "Некорректно задан ключ %s в SETTINGS: %s";
inline constexpr char _SNoParamsInPackage[] =
    "Обновление не будет выполнено так как в файле обновлений %s отсутствует файл %s.";
inline constexpr char _SProgramTooOld[] =
    "Обновление не будет выполнено так как для приема файла %s необходима версия программы не "
    "ниже версии %s. Версия вашей программы %d.%d.%d.%d.";
inline constexpr char _SBadMinVersion[] =
    "Некорректно задана минимальная версия (%s) в файле параметров. Ошибка:\r";
inline constexpr char _SNoUpdateDate[] =
    "Обновление не будет выполнено так как в файле обновлений %s отсутствуют сведения о дате "
    "обновления.";
inline constexpr char _SBadUpdateDate[] =
    "Обновление не будет выполнено так как в файле обновлений %s дата-время обновления указаны "
    "некорректно: %s.";
inline constexpr char _SBadPrevUpdateDate[] =
    "Обновление не будет выполнено так как в файле обновлений %s дата-время предыдущего "
    "обновления указаны некорректно: %s.";
inline constexpr char _SOldUpdateSkipped[] =
    "Пропущено старое обновление %s, дата в файле %s, дата в БД %s";
inline constexpr char _SNoNewUpdates[] =
    "В выбранном каталоге (%s)\rотсутствуют новые файлы обновлений, которые еще не принимались в "
    "БД.";
inline constexpr char _SNoUpdates[] = "В выбраном каталоге (%s)\rотсутствуют файлы обновлений.";
inline constexpr char _SUpdateChainBroken[] =
    "Невозможно принять файл обновлений %s, так как рядом с ним отсутствуют нужные файлы "
    "обновлений, либо обновляемая БД слишком старой версии и требует обновления с помощью "
    "полного установочного комплекта.";

// One package the database may take.
class TUpdateFile : public TObject {
  KALO_CLASS(TUpdateFile, TObject)
 public:
  TUpdateFile(std::string FileName, TDateTime UpdateDateTime, TDateTime PrevUpdateDateTime)
      : FileName(std::move(FileName)),
        UpdateDateTime(UpdateDateTime),
        PrevUpdateDateTime(PrevUpdateDateTime) {}
  std::string FileName;          // the package's name in its folder
  TDateTime UpdateDateTime;      // its update's date
  TDateTime PrevUpdateDateTime;  // the update it needs first; 0 for none
};
using TUpdateFiles = std::vector<Owned<TUpdateFile>>;

// The packages of Folder (Mask and "region*.7z") that are newer than the
// database, oldest first, each of whose predecessors is in the list or is
// the database's own last update. The program's version (for "MinVersion")
// is that of ProgramFile when given, else the running program's.
//   - A database date that is set but no date is logged; the answer is empty.
//   - Packages older than the database are logged and left out; an empty
//     answer raises EError (_SNoNewUpdates or _SNoUpdates) when RaiseWhenNone.
//   - Under a pinned publisher's key, a package whose signature does not
//     verify raises EError naming it before anything is read from it.
//   - A package without "params.ini", with a missing or unreadable date, for
//     a newer program, or whose predecessor is missing raises EError naming
//     it; a damaged package raises the archive's error.
TUpdateFiles AnalyseUpdates(TCustomConnection* Connection, const std::string& Folder,
                            const std::string& Mask, bool RaiseWhenNone,
                            const std::string& ProgramFile = "");
// AnalyseUpdates without raising for an empty answer finds a package.
bool HasAcceptableUpdates(TCustomConnection* Connection, const std::string& Folder,
                          const std::string& Mask, const std::string& ProgramFile = "");

// True when the program version is lower than MinVersion ("a.b.c.d"); a
// word that is missing or no number raises EConvertError whose message is
// _SBadMinVersion followed by the conversion's own.
bool IsProgramVersionLower(const std::string& MinVersion, int Major, int Minor, int Release,
                           int Build);
