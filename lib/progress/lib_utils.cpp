// The unit's start and end: status hooks and the exception pre-raise hook.
#include "lib/progress/lib_utils.h"

#include <thread>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/ui_hooks.h"
#include "lib/progress/progress_events.h"
#include "lib/progress/status_line.h"
#include "platform/rtl/logging.h"

namespace {

int gStarts = 0;
TExceptionPreRaiseProc gPrevPreRaise = nullptr;
TStatusMessageProc gPrevStatusMessage = nullptr;
TEnableStatusProc gPrevEnableStatus = nullptr;
// The chain of kEvExceptionPreRaise on the application list, kept current.
TEventInfo* gPreRaiseChain = nullptr;
TSBaseClass* gWatchedList = nullptr;
// The bus serves the thread that started the unit alone.
std::thread::id gBusThread;
// Set while an exception is being announced on this thread: one raised
// while reporting another is not announced again.
thread_local bool tGuard = false;

void StatusMessageHook(TObject* /*obj*/, const std::string& text, bool /*flag*/) {
  if (!StatusLineLocked()) SendStatusText(" " + text);
}

void EnableStatusHook(TObject* /*obj*/) {
  if (!StatusLineLocked()) SendEnableStatus();
}

void PreRaiseHook(Exception* e, uint32_t value) {
  if (tGuard) return;
  tGuard = true;
  // Reporting must never replace the exception being raised.
  LogFailureOf("Ошибка в обработчике возбуждения исключения", [&] {
    if (std::this_thread::get_id() == gBusThread) {
      tEvent_ExceptionPreRaise data{e, value};
      SendEventDirectly(gPreRaiseChain, &data);
    }
    if (gPrevPreRaise != nullptr) gPrevPreRaise(e, value);
  });
  tGuard = false;
}

void OnListChange(void* /*data*/, TComEvent& event) {
  auto* change = static_cast<TEvent_EventListChange*>(event.Data);
  if (change->EventId == kEvExceptionPreRaise) gPreRaiseChain = change->Info;
}

void OnListFree(void* /*data*/, TComEvent& /*event*/) {
  gPreRaiseChain = nullptr;
  gWatchedList = nullptr;
}

}  // namespace

void StartLibUtils() {
  if (gStarts++ > 0) return;
  gPrevPreRaise = ExceptionPreRaise;
  ExceptionPreRaise = &PreRaiseHook;
  gBusThread = std::this_thread::get_id();
  gWatchedList = GetAppEventList();
  gPreRaiseChain = GetEventInfo(gWatchedList, kEvExceptionPreRaise);
  InstallEventHandler(gWatchedList, kEvEventListChange, ProcToEventHandler(&OnListChange));
  InstallEventHandler(gWatchedList, kEvBeforeFree, ProcToEventHandler(&OnListFree));
  gPrevStatusMessage = fStatusMessage;
  fStatusMessage = &StatusMessageHook;
  gPrevEnableStatus = fEnableStatus;
  fEnableStatus = &EnableStatusHook;
}

void StopLibUtils() {
  if (gStarts == 0 || --gStarts > 0) return;
  fEnableStatus = gPrevEnableStatus;
  fStatusMessage = gPrevStatusMessage;
  FreeStatusLineLocks();
  if (gWatchedList != nullptr) {
    RemoveEventHandler(gWatchedList, kEvBeforeFree, ProcToEventHandler(&OnListFree));
    RemoveEventHandler(gWatchedList, kEvEventListChange, ProcToEventHandler(&OnListChange));
  }
  gWatchedList = nullptr;
  gPreRaiseChain = nullptr;
  ExceptionPreRaise = gPrevPreRaise;
}

bool GetUppercaseFlag() {
  tEvent_UppercaseFlag data;
  SendEvent(GetAppEventList(), kEvUppercaseFlag, &data);
  return data.UpperCase;
}

void ShutDownApp() { throw EAppShutDown(std::string()); }
