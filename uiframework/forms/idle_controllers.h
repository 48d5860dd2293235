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
// pass and tells the application when the root's earliest client is due
// (10 ms after a pass that left work, so two passes in a row never both run
// at once), a 100 ms timer keeps idle work going while work is left and the
// idle event does not come (an endless stream of events), and the
// application's control messages mark the user's activity. While nothing is
// due the loop sleeps. Dies with the controller.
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
  void StepTick(TObject* Sender);

  TAppIdleController* FController;
  TApplication* FApplication;
  TTimer* FStepTimer;  // owned; runs only while work is left
};

void InstallVisualIdleControllers(bool Install);
