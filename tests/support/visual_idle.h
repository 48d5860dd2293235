// The visual idle layer for a test: installed over a fresh root and taken
// out together with the root it made. Windows built without the layer (a
// card is owned by the application) leave a plain component controller on
// the application object, which would stand in for the layer's root and
// keep the idle work of every window away from the application's idle
// time; and the layer's root, left behind, would drive later tests' work
// from the application's idle event.
#pragma once

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/idle_controllers.h"

// Frees the controllers that stand on the application: the one on the
// application object, of whichever kind, and the root on the thread's
// application event list. Clients of their managers stay alive unserved.
inline void FreeApplicationIdleControllers() {
  for (TSBaseClass* target :
       {static_cast<TSBaseClass*>(Application()), static_cast<TSBaseClass*>(GetAppEventList())}) {
    TIdleController* controller = nullptr;
    SendEvent(target, kEvFindIdleController, &controller);
    if (controller != nullptr) FreeObject(controller);
  }
}

// Call after StartWidgets.
inline void InstallVisualIdleLayer() {
  FreeApplicationIdleControllers();
  InstallVisualIdleControllers(true);
}

inline void RemoveVisualIdleLayer() {
  InstallVisualIdleControllers(false);
  FreeApplicationIdleControllers();
}
