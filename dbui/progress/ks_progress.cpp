// A stopped wait loses the work that waited, so the confirmation defaults to
// going on (Yes) and a stop leaves its trace in the log.
#include "dbui/progress/ks_progress.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/startup/wait_procs.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "platform/os/codepage.h"
#include "platform/os/local_clock.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

void ConfirmWaitCancel(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressConfirmCancel*>(event.Data);
  if (!IsWaitPIProgress(data->Progress)) return;
  bool stop =
      MessageBox(os::AnsiToOem(data->Question), kMbKindConfirmation | kMbYesNo) == kMbResultNo;
  data->Confirmed = stop;
  if (stop) LogMessage(WaitCancelledLogText(data->Question));
  event.Handled = true;
}

void AddWaitConfirmation(void*, TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<tEvent_CreateProgress*>(event.Data);
  if (data->Result)
    InstallEventHandler(data->Result, kEvProgressConfirmCancel,
                        ProcToEventHandler(ConfirmWaitCancel));
}

}  // namespace

std::string WaitCancelledLogText(const std::string& question) {
  os::LocalDateTime now = os::LocalNow();
  std::string when = Format("%02d.%02d.%04d %02d:%02d:%02d", now.day, now.month, now.year, now.hour,
                            now.minute, now.second);
  return Format("\r\n%s\r\nОжидание отменено пользователем. Текст сообщения: \"%s\".", when.c_str(),
                question.c_str());
}

void InstallKSProgress(bool Install) {
  SetupAppEventHandler(kEvCreateProgress, ProcToEventHandler(AddWaitConfirmation), Install);
}
