// Keeps this station's clock in step with the database's file server every
// few hours (the network configuration's "SyncInterval" in minutes) and
// ends the program when that keeps failing, since the stations of one
// database compare the times they write.
//
// The clock is set only through the data layer's synchronisation
// (SyncTime, "9YUR3QSH8": a probe file in the server folder); nothing is
// started from configured text. A station without the right to set the
// clock logs the difference and counts as synchronised, so it never shuts
// itself down for want of that right. A database folder that is not on a
// network file system is local and never synchronised.
//
// States: 0 normal; 4 waiting for a started time command (never entered:
// no command is started); 1 the end announced; 2 ending. Three failures in a
// row lock the status line with the moment of the end, announce it 300000
// ms later (beep, exit code 8) and end the program 5000 ms after that.
#pragma once

#include <cstdint>
#include <string>

#include "dbui/periodic/periodic_action.h"

inline constexpr char _STimeSyncFailedStatus[] =
    "Не удалось установить время, программа будет прервана в ";
inline constexpr char _STimeSyncExitLog[] =
    "Выход из программы из-за ошибки установки времени.\r\nДоступные методы синхронизации - "
    "%s.\r\nТип синхронизации - %s.";
inline constexpr char _STimeSyncFatal[] = "%s\r\n\r\n%s\r\n\r\n%s\r\n\r\n%s";
inline constexpr char _STimeSyncFatal1[] =
    "Программа будет закрыта. Для продолжения работы требуется задать одинаковые настройки "
    "системного времени на всех компьютерах, работающих с базой данных, и перезапустить "
    "программу.";
inline constexpr char _STimeSyncFatal2[] =
    "Откорректируйте настройки системного времени на рабочей станции средствами операционной "
    "системы, либо укажите другой сервер синхронизации времени, если он задан некорректно. Как "
    "правило, сервер синхронизации времени совпадает с сервером базы данных.";
inline constexpr char _STimeSyncFatal3[] =
    "Диалог настроек соединения с базой данных можно будет открыть после перезапуска программы, "
    "выбрав пункт главного меню Сервис > Конфигурация > Параметры работы с БД...";
// The one method this system has, as the log names it.
inline constexpr char _STimeSyncMethods[] = "файл-проба в папке сервера";
inline constexpr char _STimeSyncKind[] = "средствами файла-пробы в папке сервера";

inline constexpr int kTimeSyncExitCode = 8;

// The beep and the error box of the synchroniser; the beep is the system's
// warning tone unless replaced (nil: silent), the box the core's message box
// unless the visual layer installs one.
using TBeepProc = void (*)(int Hz, int Ms);
using TErrorBoxProc = void (*)(const std::string& Text);
TBeepProc SetTimeSyncBeepProc(TBeepProc Proc);
TErrorBoxProc SetTimeSyncErrorBoxProc(TErrorBoxProc Proc);

class TTimeSynchronizer : public TAbstractPeriodicAction {
  KALO_CLASS(TTimeSynchronizer, TAbstractPeriodicAction)
 public:
  static constexpr int32_t kRetryMs = 60000;
  static constexpr int32_t kAnnounceMs = 300000;
  static constexpr int32_t kShutdownMs = 5000;

  // Period: the configured interval; after the database parameters are read
  // again ("AAQ9FYUKW") it follows them while no failure sequence runs.
  explicit TTimeSynchronizer(TObject* Owner);

  uint8_t State = 0;
  int32_t FailCount = 0;
  bool Started = false;

 protected:
  ~TTimeSynchronizer() override;
  void IdleAction() override;

 private:
  void SetPeriodFromConfig();
  // True on success.
  bool Attempt();
  void SuccessStep();
  void FailureStep();
  void hnd_ReadDBParameters(TComEvent& event);

  const void* statusLock_ = nullptr;
};

// Creates the time synchroniser and the time-zone checker of the program
// with `Application` as their owner; the library's start-up calls it before
// the application runs.
void CreateTimeChecks(TObject* Application);
