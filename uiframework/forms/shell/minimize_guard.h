// The minimize guard: while a modal window is open the application's main
// window is not minimized (a minimized owner would hide the dialog the user
// must answer). Without a modal window minimizing works as usual.
#pragma once

#include "core/bus/sbase_class.h"

class TApplicationMinimizeHook : public TSBaseClass {
  KALO_CLASS(TApplicationMinimizeHook, TSBaseClass)
 public:
  TApplicationMinimizeHook();
  ~TApplicationMinimizeHook() override;

 private:
  void hnd_Message(TComEvent& event);
  void hnd_AppFree(TComEvent& event);
};

// Creates the guard; it is freed with the application, or earlier by the
// caller.
TApplicationMinimizeHook* InstallApplicationMinimizeHook();
