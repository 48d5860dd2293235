// Idle controllers: every component of the running program gets an idle
// manager that belongs to it and runs only while the component is worth
// serving, and the user's inactivity ("background time").
//
// The managers form a tree that follows the user interface: the
// application's manager is the root; a control's runs as a client of its
// parent's, a non-visual component's as a client of its owner's (the root's
// when it has none). Managers along the chain are made on demand. A
// component's controller is found through bus events sent on the component
// ("GOSZV7LPY" for the manager, "2X61XQGH5" for the controller) and made
// through the application event "FB1CZWMGM", whose default makes the root
// controller for nil (or the application object) and a component controller
// otherwise. The visual layer answers "FB1CZWMGM" for controls and forms
// (their managers run while they are visible and not behind a modal dialog)
// and drives the root from the application's idle time and its timers
// (uiframework/forms/idle). Without it the root stands on the thread's
// application event list, and tests call Perform of GetIdleManager(nullptr).
//
// Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "core/dates/sdate.h"
#include "core/idle/idle.h"
#include "platform/classes/persistent.h"

// On a component (the application object for nil): its idle manager (data:
// TIdleManager**, preset nil; the controller answers, handled).
inline constexpr std::string_view kEvFindIdleManager = "GOSZV7LPY";
// On a component: its idle controller (data: TIdleController**, preset nil).
inline constexpr std::string_view kEvFindIdleController = "2X61XQGH5";
// Application-wide: make the controller of a component (data:
// TEvent_CreateIdleController; default: the root controller for nil or the
// application object, else a TComponentIdleController). A package that
// wants its own controller makes it, writes its manager and sets Handled.
inline constexpr std::string_view kEvCreateIdleController = "FB1CZWMGM";

struct TEvent_CreateIdleController {
  TComponent* Component = nullptr;
  TIdleManager* Manager = nullptr;
};

// Set by the visual layer; nil without it.
using TIdleComponentProc = TComponent* (*)();
// The application object.
extern TIdleComponentProc IdleApplicationProc;
// The application's main form (nil while there is none).
extern TIdleComponentProc IdleMainFormProc;

// The object that stands for the application: the application object, or
// the thread's application event list without a visual layer.
TSBaseClass* IdleApplicationObject();

// One controller at most a component; it lives as long as the component
// ("B2EVF3XIE") and frees its manager with itself.
class TIdleController : public TSBaseClass {
  KALO_CLASS(TIdleController, TSBaseClass)
 public:
  // Nil for the application's controller.
  TComponent* Component() const { return FComponent; }
  TIdleManager* Manager() const { return FManager; }
  // Whether the manager is worth running now; asked by the is-active query
  // of the manager's client in its provider, whose answer it replaces.
  virtual bool DoGetActive() { return true; }

 protected:
  // Answers the find events on Target (the component, or the application
  // object) and dies with it.
  TIdleController(TComponent* Component, TSBaseClass* Target);
  ~TIdleController() override;

 private:
  void hnd_FindManager(TComEvent& event);
  void hnd_FindController(TComEvent& event);
  void hnd_ProviderChange(TComEvent& event);
  void hnd_IsActive(TComEvent& event);
  void AttachToProvider();

  TComponent* FComponent;
  TIdleManager* FManager;  // owned
};

// The root: run by the application's idle time and timers. Idle work is
// off while the lock count is above 0 (EnableApplicationIdle).
class TAppIdleController : public TIdleController {
  KALO_CLASS(TAppIdleController, TIdleController)
 public:
  // Application: nil without a visual layer.
  explicit TAppIdleController(TComponent* Application);

  bool Enabled() const { return FLockCount == 0; }
  // Application idle: when enabled, notes the tick and runs one pass whose
  // result goes into Done; when locked Done stays as it is.
  void ApplicationIdle(bool& Done);
  // The fallback timer (every 100 ms): one pass when enabled and more than
  // 100 ms passed since the last application idle.
  void TimerStep();
  // One pass of the root manager; Done (the result) is true when nothing was
  // done, the pass took more than 10 ms, or the previous pass asked to be
  // called again. The alternation is kept also when a client raises.
  bool IdlePass();
  // A window message reaches the application: keys, mouse buttons and the
  // wheel, the end of moving or sizing and a close request are the user's
  // activity.
  static void UserMessage(uint32_t Msg);

 private:
  friend void EnableApplicationIdle(bool Enable);
  bool FAlternate = false;
  uint32_t FLastIdleTick = 0;
  int32_t FLockCount = 0;
};

// A component that is not a control: runs in its owner's manager; removed
// from its owner it stops until it is inserted into another.
class TComponentIdleController : public TIdleController {
  KALO_CLASS(TComponentIdleController, TIdleController)
 public:
  explicit TComponentIdleController(TComponent* Component);

 private:
  void hnd_Notification(TComEvent& event);
};

// Never nil; nil stands for the application.
TIdleManager* GetIdleManager(TComponent* Component);
// Nil when the component has no controller yet.
TIdleManager* FindIdleManager(TComponent* Component);
TIdleController* FindIdleController(TComponent* Component);

// False locks the application's idle work, True unlocks it; calls nest and
// must pair (an unlock without a lock is a contract violation). Nothing
// without an application controller.
void EnableApplicationIdle(bool Enable);

// The time since the user's last activity as whole days and milliseconds;
// "always" (the largest day count) before the first activity and after
// SetComeBackgroundTime.
tSDateTime UserInactivityTime();
// True when the user has been inactive for more than Ms milliseconds.
bool IsComeBackgroundTime(int32_t Ms);
// The os::TickCount at which IsComeBackgroundTime(Ms) turns true unless
// the user acts again (a past tick when it is true already): what an idle
// client that waits for the user's pause hands to TIdleClient::Wait.
uint64_t ComeBackgroundTimeDue(int32_t Ms);
// The user typed or clicked now.
void NoteUserActivity();
// Forgets the last activity: background time has come at once.
void SetComeBackgroundTime();

class TDataSet;
// The turn of an idle client that refreshes what controls show of DataSet:
// true when DataSet exists, its controls are enabled and the user has paused
// for more than 100 ms; otherwise Client waits (for an outside event, or for
// that pause) and the answer is false.
bool DataSetRefreshDue(TIdleClient* Client, TDataSet* DataSet);
