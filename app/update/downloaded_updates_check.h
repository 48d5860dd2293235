// The check after every login whether the update downloader has fetched an
// update that the database has not taken yet: a local installation hands it
// to the update or set-up program and closes, any other installation closes
// with the request to see whoever runs the downloader; a download that
// cannot be used is warned about, and from the day after the first warning
// each login closes the program after it.
#pragma once

#include <string>

class TMeridDB_Connection;

inline constexpr char kLocalInstallType[] = "local";
// The packages of a download folder, whatever the caller's own mask.
inline constexpr char kDownloadedPackagesMask[] = "*.upd";
inline constexpr char kUpdateTempFolder[] = "UpdateTmp";

inline constexpr char _SBadGlobalsKey[] = "Некорректно задан ключ %s в файле globals.db: %s";
inline constexpr char _SDownloadDirKeyMissing[] = "не задан параметр %s в файле globals.db.";
inline constexpr char _SFirstWarningNoted[] = "Записываем время первого сообщения: ";
inline constexpr char _SFirstWarningTime[] = "Время первого сообщения о проблеме: ";
inline constexpr char _SClosingAfterADay[] = "Выходим из программы.";
inline constexpr char _SBadFirstWarningKey[] = "Некорректно задан ключ %s в globals.db: %s";
// The project name at both %s.
inline constexpr char _SMandatoryUpdateLocal[] =
    "Обязательное обновление %s готово к установке. По кнопке «Продолжить» программа будет "
    "закрыта и выполнится обновление %s.";
inline constexpr char _SMandatoryUpdateOther[] =
    "Обязательное обновление %s готово к  установке. Обратитесь к сотруднику, у которого "
    "настроена утилита автоматического обновления %s.";
inline constexpr char _SDownloadedUpdateUnusable[] =
    "Обновление программы загружено некорректно или удалено. Запустите утилиту "
    "автоматического обновления еще раз вручную - с помощью ярлыка \"Утилита автоматического "
    "обновления\" по кнопке \"Запустить немедленно\" и обновите программу.";

// Malformed dates in globals.db or the database are logged and nothing
// happens. A local installation without the download folder's key raises
// Exception (_SDownloadDirKeyMissing); an inconsistent package raises its
// EError (update_analysis.h).
void CheckDownloadedUpdates(TMeridDB_Connection* Connection, const std::string& Library,
                            const std::string& Mask);
