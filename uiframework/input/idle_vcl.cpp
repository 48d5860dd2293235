/*
 * Finds or makes the idle manager of a component and measures how long the user has been inactive.
 * GetIdleManager asks the component by event and, when nobody answers, has a controller made,
 * which hangs itself on the component and links its manager to the owner's. The root controller
 * turns application idle time and timer steps into passes of the root manager. User messages stamp
 * one shared tick, from which the background-time functions tell an idle client whether to work or
 * until when to wait.
 */
#include "uiframework/input/idle_vcl.h"

#include <algorithm>
#include <limits>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/dataset.h"
#include "platform/os/ticks.h"

TIdleComponentProc IdleApplicationProc = nullptr;
TIdleComponentProc IdleMainFormProc = nullptr;

namespace {

// os::TickCount of the last activity; 0: none since start or since
// SetComeBackgroundTime. A monotonic clock, so setting the system time
// neither ends nor starts background time.
uint64_t gLastActivity = 0;

// The cut to 32 bits wraps, but unsigned differences survive it: from 0xFFFFFFFB to 5 is still 10
// ms.
uint32_t Tick32() { return static_cast<uint32_t>(os::TickCount()); }

TComponent* ApplicationComponent() {
  return IdleApplicationProc != nullptr ? IdleApplicationProc() : nullptr;
}

bool IsApplication(TComponent* Component) {
  return Component == nullptr || Component == ApplicationComponent();
}

TSBaseClass* TargetOf(TComponent* Component) {
  return IsApplication(Component) ? IdleApplicationObject() : Component;
}

void DefaultCreateController(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateIdleController*>(event.Data);
  TIdleController* controller;
  if (IsApplication(data->Component)) {
    controller = new TAppIdleController(ApplicationComponent());
  } else {
    controller = new TComponentIdleController(data->Component);
  }
  // The controller itself is not handed back: it stays reachable through its handlers on the
  // target and closes when the target is destroyed.
  data->Manager = controller->Manager();
}

}  // namespace

TSBaseClass* IdleApplicationObject() {
  TComponent* application = ApplicationComponent();
  if (application != nullptr) return application;
  return GetAppEventList();
}

// --- TIdleController ---

TIdleController::TIdleController(TComponent* Component, TSBaseClass* Target)
    : FComponent(Component) {
  InstallEventHandler(Target, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Target, kEvFindIdleManager,
                      TComEventHandler::Bind<&TIdleController::hnd_FindManager>(this));
  InstallEventHandler(Target, kEvFindIdleController,
                      TComEventHandler::Bind<&TIdleController::hnd_FindController>(this));
  FManager = new TIdleManager;
  // Must be in place before a derived constructor calls SetProvider, or that first change would go
  // unnoticed.
  InstallEventHandler(FManager, kEvIdleSetProvider,
                      TComEventHandler::Bind<&TIdleController::hnd_ProviderChange>(this));
  AttachToProvider();
}

TIdleController::~TIdleController() { FreeObject(FManager); }

void TIdleController::hnd_FindManager(TComEvent& event) {
  *static_cast<TIdleManager**>(event.Data) = FManager;
  event.Handled = true;
}

void TIdleController::hnd_FindController(TComEvent& event) {
  *static_cast<TIdleController**>(event.Data) = this;
  event.Handled = true;
}

void TIdleController::hnd_ProviderChange(TComEvent& event) {
  // Passed on first, because ProviderClient is read afterwards and must be the client that the
  // change leaves behind.
  PassEvent(event);  // makes or moves the manager's client in the provider
  AttachToProvider();
}

void TIdleController::AttachToProvider() {
  if (TIdleClient* client = FManager->ProviderClient())
    InstallEventHandler(client, kEvIdleIsActive,
                        TComEventHandler::Bind<&TIdleController::hnd_IsActive>(this));
}

void TIdleController::hnd_IsActive(TComEvent& event) {
  *static_cast<bool*>(event.Data) = DoGetActive();
}

// --- TAppIdleController ---

TAppIdleController::TAppIdleController(TComponent* Application)
    : TIdleController(Application, Application != nullptr ? static_cast<TSBaseClass*>(Application)
                                                          : GetAppEventList()) {}

void TAppIdleController::ApplicationIdle(bool& Done) {
  if (!Enabled()) return;
  FLastIdleTick = Tick32();
  Done = IdlePass();
}

// Does not note the tick itself, so while no application idle arrives, each step after the first
// 100 ms runs a pass.
void TAppIdleController::TimerStep() {
  if (!Enabled()) return;
  if (static_cast<uint32_t>(Tick32() - FLastIdleTick) > 100) IdlePass();
}

bool TAppIdleController::IdlePass() {
  uint32_t start = Tick32();
  bool alternate = FAlternate;
  // Flipped before Perform, so a raising client cannot upset the rhythm. With short passes that do
  // work, the results run false, true, false, true: every second one lets the application rest.
  FAlternate = !FAlternate;
  uint8_t result = Manager()->Perform();
  return result == kIdleNothingDone || static_cast<uint32_t>(Tick32() - start) > 10 || alternate;
}

void TAppIdleController::UserMessage(uint32_t Msg) {
  constexpr uint32_t kKeyFirst = 256, kKeyLast = 265;
  constexpr uint32_t kMouseMove = 512, kMouseLast = 522;
  constexpr uint32_t kExitSizeMove = 562, kClose = 16;
  // The strict comparison leaves out kMouseMove itself: moving the mouse alone does not end
  // background time.
  if ((Msg >= kKeyFirst && Msg <= kKeyLast) || (Msg > kMouseMove && Msg <= kMouseLast) ||
      Msg == kExitSizeMove || Msg == kClose)
    NoteUserActivity();
}

// --- TComponentIdleController ---

TComponentIdleController::TComponentIdleController(TComponent* Component)
    : TIdleController(Component, Component) {
  // Climbs the owner chain: an owner without a manager gets its controller made here, whose
  // constructor does the same, until an ownerless component asks for the application's.
  Manager()->SetProvider(GetIdleManager(Component->Owner()));
  InstallEventHandler(Component, kEvComponentNotification,
                      TComEventHandler::Bind<&TComponentIdleController::hnd_Notification>(this));
}

void TComponentIdleController::hnd_Notification(TComEvent& event) {
  auto* data = static_cast<TEvent_Component_Notification*>(event.Data);
  // Notifications about other components arrive here too and must not move this manager.
  if (data->AComponent != Component()) return;
  if (data->Operation == opInsert) {
    Manager()->SetProvider(GetIdleManager(Component()->Owner()));
  } else {
    Manager()->SetProvider(nullptr);
  }
}

// --- Routines ---

TIdleManager* FindIdleManager(TComponent* Component) {
  // Stays nil when no controller answers; GetIdleManager relies on that to know that one must be
  // made.
  TIdleManager* manager = nullptr;
  SendEvent(TargetOf(Component), kEvFindIdleManager, &manager);
  return manager;
}

TIdleController* FindIdleController(TComponent* Component) {
  TIdleController* controller = nullptr;
  SendEvent(TargetOf(Component), kEvFindIdleController, &controller);
  return controller;
}

TIdleManager* GetIdleManager(TComponent* Component) {
  if (TIdleManager* manager = FindIdleManager(Component)) return manager;
  TEvent_CreateIdleController data{Component, nullptr};
  SendEventEx(GetAppEventList(), kEvCreateIdleController, &data,
              ProcToEventHandler(nullptr, &DefaultCreateController));
  // Catches a handler that claimed the event without writing a manager.
  Contract(data.Manager != nullptr);
  return data.Manager;
}

void EnableApplicationIdle(bool Enable) {
  auto* root = As<TAppIdleController>(FindIdleController(nullptr));
  if (root == nullptr) return;
  if (Enable) {
    Contract(root->FLockCount > 0);
    --root->FLockCount;
  } else {
    ++root->FLockCount;
  }
}

tSDateTime UserInactivityTime() {
  tSDateTime result;
  // Only Date is set here, so callers have to look at it before Time.
  if (gLastActivity == 0) {
    result.Date = std::numeric_limits<decltype(result.Date)>::max();
    return result;
  }
  // 90,000,000 ms, for example, becomes Date 1 and Time 3,600,000.
  uint64_t elapsed = os::TickCount() - gLastActivity;
  result.Date = static_cast<decltype(result.Date)>(
      std::min<uint64_t>(elapsed / kMsPerDay, std::numeric_limits<decltype(result.Date)>::max()));
  result.Time = static_cast<int32_t>(elapsed % kMsPerDay);
  return result;
}

bool IsComeBackgroundTime(int32_t Ms) {
  tSDateTime inactive = UserInactivityTime();
  // Strict: after exactly 100 ms the answer for 100 is still false, at 101 ms it is true.
  return inactive.Date != 0 || Ms < inactive.Time;
}

uint64_t ComeBackgroundTimeDue(int32_t Ms) {
  // Zero is a tick already past, so a client waiting for it is due at once.
  if (gLastActivity == 0) return 0;
  // True once strictly more than Ms milliseconds have passed.
  return gLastActivity + static_cast<uint64_t>(std::max(Ms, 0)) + 1;
}

void NoteUserActivity() {
  gLastActivity = os::TickCount();
  // 0 is reserved for "no activity", so a real tick of 0 is stored as 1.
  if (gLastActivity == 0) gLastActivity = 1;
}

void SetComeBackgroundTime() { gLastActivity = 0; }

bool DataSetRefreshDue(TIdleClient* Client, TDataSet* DataSet) {
  if (DataSet == nullptr || DataSet->ControlsDisabled()) {
    Client->Wait();
    return false;
  }
  // Shown values are read once the user pauses, not on every move.
  if (!IsComeBackgroundTime(100)) {
    // The wait is not extended by later input; the client checks again on waking. With activity at
    // 5000 it waits for 5101; a key at 5060 makes that check fail, and the next wait is for 5161.
    Client->Wait(ComeBackgroundTimeDue(100));
    return false;
  }
  return true;
}
