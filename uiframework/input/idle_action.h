// The one-shot idle action that avoids nested message processing, and the
// per-thread flag of being inside one.
#pragma once

#include "core/bus/sbase_class.h"
#include "core/idle/idle.h"
#include "platform/rtl/delegate.h"

// A one-shot action for the next suitable idle pass, never inside a nested
// message-processing call nor inside another such action: its client runs
// in the main form's manager (the application's while there is none); a
// pass that finds the application inside ProcessMessages ends silently
// (EAbort) with the action still waiting. The action frees itself after the
// callback, and the object it owns with it, also when the callback raises;
// it dies with the application too. The caller keeps no reference.
class TIdleAvoidProcessMessages : public TSBaseClass {
  KALO_CLASS(TIdleAvoidProcessMessages, TSBaseClass)
 public:
  using TCallback = Delegate<void()>;
  using TProc = void (*)(void* Data);
  // Owned (may be nil) is freed with the action.
  TIdleAvoidProcessMessages(TCallback Method, TObject* Owned);
  // Proc is called with nil.
  TIdleAvoidProcessMessages(TProc Proc, TObject* Owned);
  // Public so that a caller can attach further conditions to it.
  TIdleClient* IdleClient() const { return FIdleClient; }

 protected:
  ~TIdleAvoidProcessMessages() override;

 private:
  void IdleStep();

  TIdleClient* FIdleClient = nullptr;  // owned
  TCallback FMethod;
  TObject* FOwned;
};

// True on this thread while a TIdleAvoidProcessMessages callback runs.
bool IsInIdleAvoidProcessMessages();
