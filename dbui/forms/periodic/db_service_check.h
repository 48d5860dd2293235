// The maintenance watch of a shared database. The administrator announces
// maintenance by holding the database's schema description file (.KST)
// open with a share mode that denies the others; the watch opens it once a
// minute with a share mode that denies nothing. After FileCountRepeat
// refused opens in a row (one second apart once the first was refused) it
// counts 60 seconds down on the countdown panel of the main form and then
// ends the program; once begun, the countdown always ends in the shutdown.
// Only a shared engine of this thread is watched, on the first connected
// main-database connection.
//
// It also shows the engine's start-up progress in a progress window.
//
// Runs at idle time on the UI thread, held back while the connection runs
// an asynchronous request.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"

class TAppAutoCloseProgress;
class TIdleClient;
class ThIdleClient_TimeOut;
class tProgress;

inline constexpr int32_t kServiceCheckPeriodMs = 60000;
inline constexpr int32_t kServiceCheckBusyPeriodMs = 1000;
inline constexpr int64_t kServiceCountdownMs = 60000;
inline constexpr char _SServiceCheckError[] = "Ошибка проверки начала регламентных работ: %s";
inline constexpr char _SKsStartCaption[] = "Подождите ...";

class tDBServiceCheck : public TSBaseClass {
  KALO_CLASS(tDBServiceCheck, TSBaseClass)
 public:
  // Frees itself when `Application` is destroyed.
  explicit tDBServiceCheck(TObject* Application);
  ~tDBServiceCheck() override;

  // One idle step (public for the tests' clock).
  void IdleStep();
  int32_t CheckCount() const { return checkCount_; }
  int32_t Period() const;
  TAppAutoCloseProgress* Countdown() const { return countdown_; }
  TIdleClient* IdleClient() const { return idleClient_; }
  tProgress* StartProgress() const { return startProgress_; }

 private:
  // Whether the .KST opens with a share mode that denies nothing; a busy
  // refusal answers false, any other failure raises.
  static bool LockFileFree(const std::string& Path);
  void hnd_AppGone(TComEvent& Event);
  void hnd_KsInstallProgress(TComEvent& Event);

  TObject* application_;
  uint64_t startTick_ = 0;
  TAppAutoCloseProgress* countdown_;  // owned
  tProgress* startProgress_ = nullptr;  // owned
  TIdleClient* idleClient_;  // owned
  ThIdleClient_TimeOut* timeOut_;
  int32_t checkCount_ = 0;
};

// Creates the watch for the application (it lives as long as that).
tDBServiceCheck* InstallDBServiceCheck(TObject* Application);
