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

// Whether an update waits comes from globals.db and the database; whether
// this station installs it, and from which folder, from the station's
// installation settings (installation_settings.h), never from globals.db.
// Malformed dates in globals.db or the database are logged and nothing
// happens. A local installation without a pinned publisher's key installs
// nothing: _SAutoUpdateOff is logged, and shown when an administrator logs
// in. A local installation without the download folder raises Exception
// (_SInstallSettingMissing); a download folder that is not absolute, not a
// folder, a link or writable by others, and such a "setup.exe" in it, are
// logged and warned about as an unusable download; an inconsistent or
// unsigned package raises its EError (update_analysis.h).
void CheckDownloadedUpdates(TMeridDB_Connection* Connection, const std::string& Library,
                            const std::string& Mask);
