/*
 * Gives the application, forms and controls their idle managers and drives the root one from
 * application events. CreateVisualController answers the creation event with the fitting
 * controller, whose manager takes the parent's manager as its provider. TAppIdleDriver runs a pass
 * on the idle event and then decides by the next due time whether the step timer runs and when the
 * loop should wake.
 */
#include "uiframework/forms/idle_controllers.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "platform/os/ticks.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/timers.h"

namespace {

// The pause between two passes when work is left, and the fallback step
// while the application's idle event does not come.
constexpr uint64_t kPauseMs = 10;
constexpr uint32_t kStepMs = 100;

TComponent* TheApplication() { return Application(); }
TComponent* TheMainForm() { return Application()->MainForm(); }

// A control without a parent, such as a free-standing form, passes nil here and so lands in the
// application's manager.
TIdleManager* ParentManager(TControl* Control) { return GetIdleManager(Control->Parent()); }

void CreateVisualController(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateIdleController*>(event.Data);
  TIdleController* controller;
  if (data->Component == nullptr || data->Component == Application()) {
    auto* root = new TAppIdleController(Application());
    new TAppIdleDriver(root, Application());  // dies with the controller
    controller = root;
  } else if (auto* form = As<TForm>(data->Component)) {
    // Tested before TControl, because a form is a control too and would otherwise get the plain
    // controller without the modal rules.
    controller = new TFormIdleController(form);
  } else if (auto* control = As<TControl>(data->Component)) {
    controller = new TControlIdleController(control);
  } else {
    return;  // the default: a component's controller
  }
  data->Manager = controller->Manager();
  event.Handled = true;
}

}  // namespace

// --- TControlIdleController ---

TControlIdleController::TControlIdleController(TControl* Control)
    : TIdleController(Control, Control) {
  Manager()->SetProvider(ParentManager(Control));
  InstallEventHandler(Control, kEvControlParentChange,
                      TComEventHandler::Bind<&TControlIdleController::hnd_ParentChange>(this));
}

TControl* TControlIdleController::Control() const { return static_cast<TControl*>(Component()); }

bool TControlIdleController::DoGetActive() {
  // Always-active and design mode stand in for visibility only; the base class's own condition
  // must hold in every case.
  return TIdleController::DoGetActive() && (Control()->Visible() || FAlwaysActive ||
                                            (Control()->ComponentState() & csDesigning) != 0);
}

void TControlIdleController::SetAlwaysActive(bool Value) {
  if (FAlwaysActive == Value) return;
  FAlwaysActive = Value;
  Manager()->SetProvider(Value ? GetIdleManager(nullptr) : ParentManager(Control()));
}

void TControlIdleController::hnd_ParentChange(TComEvent& event) {
  PassEvent(event);  // the parent changes here
  // An always-active manager hangs under the application's manager and must not follow the parent.
  if (FAlwaysActive) return;
  auto* data = static_cast<TEvent_Control_ParentChange*>(event.Data);
  Manager()->SetProvider(GetIdleManager(data->NewParent));
}

// --- TFormIdleController ---

bool TFormIdleController::DoGetActive() {
  if (!TControlIdleController::DoGetActive()) return false;
  auto* form = static_cast<TCustomForm*>(Control());
  TCustomForm* focused = Screen()->FocusedForm();
  // When one modal dialog opens another, the first is still modal but no longer focused, so its
  // idle work stops too.
  if (form->Modal()) return form == focused;
  if (Screen()->ModalLevel() == 0) return true;
  // Reached by a non-modal form while some dialog is modal. A form embedded in a panel of the
  // focused dialog is found through the panel's parent and stays active; one inside a dialog that
  // lies behind another does not.
  for (TWinControl* parent = form->Parent(); parent != nullptr; parent = parent->Parent()) {
    auto* parentForm = As<TCustomForm>(parent);
    if (parentForm != nullptr && parentForm->Modal() && parentForm == focused) return true;
  }
  return false;
}

// --- TAppIdleDriver ---

TAppIdleDriver::TAppIdleDriver(TAppIdleController* Controller, TApplication* Application)
    : FController(Controller), FApplication(Application) {
  // The driver closes itself before the controller is freed, so no later tick or idle event
  // reaches FController after its end.
  InstallEventHandler(Controller, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  FStepTimer = new TTimer;
  // Starts switched off; hnd_AppIdle turns it on once a pass leaves work that is due.
  FStepTimer->SetEnabled(false);
  FStepTimer->SetInterval(kStepMs);
  FStepTimer->SetOnTimer(TNotifyEvent::Bind<&TAppIdleDriver::StepTick>(this));
  InstallEventHandler(Application, kEvAppIdle,
                      TComEventHandler::Bind<&TAppIdleDriver::hnd_AppIdle>(this));
  InstallEventHandler(Application, kEvAppControlMessage,
                      TComEventHandler::Bind<&TAppIdleDriver::hnd_AppMessage>(this));
}

TAppIdleDriver::~TAppIdleDriver() { FreeObject(FStepTimer); }

void TAppIdleDriver::hnd_AppIdle(TComEvent& event) {
  PassEvent(event);  // the application's own OnIdle first
  auto* data = static_cast<TEvent_App_Idle*>(event.Data);
  FController->ApplicationIdle(data->Done);
  if (!FController->Enabled()) {
    FStepTimer->SetEnabled(false);
    return;  // unlocking comes from code that returns to the loop
  }
  // At tick 1000 soonest is 1010. Work due at 1005 starts the timer and asks for a wake at 1010,
  // not earlier; work due at 1500 stops the timer and asks for 1500. The minimum keeps an earlier
  // wake that another handler has asked for, and kIdleNoDue leaves WakeTick alone.
  uint64_t due = FController->Manager()->NextDue();
  uint64_t soonest = os::TickCount() + kPauseMs;
  FStepTimer->SetEnabled(due <= soonest);
  if (due != kIdleNoDue) data->WakeTick = std::min(data->WakeTick, std::max(due, soonest));
}

void TAppIdleDriver::hnd_AppMessage(TComEvent& event) {
  TAppIdleController::UserMessage(
      static_cast<TEvent_App_ControlMessage*>(event.Data)->Message->Msg);
}

void TAppIdleDriver::StepTick(TObject*) { FController->TimerStep(); }

// --- Installation ---

void InstallVisualIdleControllers(bool Install) {
  // Built once for both branches, since removal has to name the same procedure and instance as the
  // installation.
  TComEventHandler create = ProcToEventHandler(nullptr, &CreateVisualController);
  if (Install) {
    IdleApplicationProc = &TheApplication;
    IdleMainFormProc = &TheMainForm;
    InstallAppEventHandler(kEvCreateIdleController, create);
  } else {
    RemoveAppEventHandler(kEvCreateIdleController, create);
    IdleApplicationProc = nullptr;
    IdleMainFormProc = nullptr;
  }
}
