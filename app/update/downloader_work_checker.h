// The program's watch on the update downloader: after login, and then at
// idle time once a period, it reads what the downloader wrote into
// globals.db of the database folder and warns when the downloader has not
// run, or has not reached the update source, for a day.
#pragma once

#include <cstdint>
#include <string>

#include "dbui/periodic/periodic_action.h"

class TMeridDB_Connection;

inline constexpr char kCheckDownloaderPeriodSetting[] = "general.check_downloader_period";
inline constexpr int32_t kDefaultDownloaderCheckPeriodMs = 3600000;

inline constexpr char _SDownloaderNotStarted[] =
    "Внимание! Утилита автоматического обновления %s не запускалась с \r%s по %s!\rВозможно, "
    "повреждены настройки автоматической проверки обновлений.\rДля исправления ошибки "
    "запустите утилиту автоматического обновления и\rнажмите кнопку \"Запустить "
    "автопроверку\".\rЕсли после этих действий сообщение появится снова, то обратитесь к "
    "разработчику.";
inline constexpr char _SDownloaderNotInstalled[] =
    "Внимание! Обнаружено, что утилита автоматического обновления %s не была установлена, либо "
    "установлена некорректно. Обратитесь к разработчику.";
// The publisher's site (a build setting) stands at both %s of the first
// part; the downloader's computer name in the second.
inline constexpr char _SSourceUnreachable[] =
    "Внимание! Утилита автоматического обновления не смогла выйти на сайт разработчика "
    "%s\rдля проверки наличия обновлений. \rЭто могло произойти следующим причинам: \r- На "
    "компьютере, где установлена утилита обновления (Имя компьютера \"%s\") отсутствует "
    "доступ к Интернету. \r- Антивирусная программа или сетевой экран (\"Фаервол\") "
    "блокируют выход на сайт разработчика %s. \rОбратитесь к администратору для устранения "
    "вышеуказанных проблем.";
inline constexpr char _SLastCheck[] = "Дата время последней проверки: ";
inline constexpr char _SLastSuccessfulCheck[] = "Дата время последней успешной проверки: ";

// The publisher's site: the build setting KALO_PUBLISHER_SITE.
const char* PublisherSite();

class THUpdateDownloaderWorkChecker : public TAbstractPeriodicAction {
  KALO_CLASS(THUpdateDownloaderWorkChecker, TAbstractPeriodicAction)
 public:
  // Checks once now, then at most once a period: the database's setting
  // "general.check_downloader_period" in minutes, an hour when it is no
  // integer. Frees itself when the connection goes; the connection is not
  // owned.
  explicit THUpdateDownloaderWorkChecker(TMeridDB_Connection* Connection);
  TMeridDB_Connection* Connection() const { return connection_; }

  // Warns (log and warning box) unless the downloader was installed, or
  // last listed the source, less than a day ago (in either direction). Its
  // idle client is held meanwhile, so the box cannot ask again from within.
  void CheckDownloaderWork();

 protected:
  void IdleAction() override { CheckDownloaderWork(); }

 private:
  TMeridDB_Connection* connection_;
};

// The checker of Connection after login; it owns itself.
THUpdateDownloaderWorkChecker* StartDownloaderWorkCheck(TMeridDB_Connection* Connection);
