// The visual side of the idle controllers (uiframework/input/idle_vcl.h):
// controls and forms get managers that run only while they are worth
// serving, and the application's idle time and timers drive the root.
//
// A control's manager runs in its parent's manager and follows it when the
// parent changes; it is active while the control is visible (or always, on
// request). A form's is active while no modal dialog runs, or while it is
// the focused modal dialog, or while it stands inside that dialog: the idle
// work of windows behind a modal dialog stops until the dialog closes.
//
// InstallVisualIdleControllers(true) makes the visual layer answer the
// controller-making event for the application, controls and forms; the
// program's start calls it after StartWidgets, its end with false.
#pragma once

#include "uiframework/input/idle_vcl.h"

class TControl;
class TApplication;
class TTimer;

class TControlIdleController : public TIdleController {
  KALO_CLASS(TControlIdleController, TIdleController)
 public:
  explicit TControlIdleController(TControl* Control);
  TControl* Control() const;
  // Visible, or always active, or being designed.
  bool DoGetActive() override;
  bool AlwaysActive() const { return FAlwaysActive; }
  // True runs the manager in the application's manager, whatever the
  // parent; false back in the parent's.
  void SetAlwaysActive(bool Value);

 private:
  void hnd_ParentChange(TComEvent& event);
  bool FAlwaysActive = false;
};

class TFormIdleController : public TControlIdleController {
  KALO_CLASS(TFormIdleController, TControlIdleController)
 public:
  using TControlIdleController::TControlIdleController;
  bool DoGetActive() override;
};

// Drives the application's controller: the application's idle event runs a
// pass, a 10 ms timer wakes the event loop between passes, a 100 ms timer
// keeps idle work going while the idle event does not come, and the
// application's control messages mark the user's activity. Dies with the
// controller.
class TAppIdleDriver : public TSBaseClass {
  KALO_CLASS(TAppIdleDriver, TSBaseClass)
 public:
  TAppIdleDriver(TAppIdleController* Controller, TApplication* Application);
  TTimer* StepTimer() const { return FStepTimer; }

 protected:
  ~TAppIdleDriver() override;

 private:
  void hnd_AppIdle(TComEvent& event);
  void hnd_AppMessage(TComEvent& event);
  void WakeTick(TObject* Sender);
  void StepTick(TObject* Sender);

  TAppIdleController* FController;
  TApplication* FApplication;
  TTimer* FWakeTimer;  // owned
  TTimer* FStepTimer;  // owned
};

void InstallVisualIdleControllers(bool Install);
