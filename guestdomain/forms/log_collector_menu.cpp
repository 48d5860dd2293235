#include "guestdomain/forms/log_collector_menu.h"

#include "core/sys/identity.h"
#include "guestdomain/forms/guestcore_forms_module.h"
#include "guestdomain/tools/log_collector.h"
#include "platform/classes/actions.h"
#include "platform/rtl/format.h"

namespace {
constexpr char kCollectLogs[] = "CollectLogs";
}  // namespace

TLogCollectorMenu::TLogCollectorMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, GuestcoreFormsModule(), kLogCollectorMenuLayout, "\rCollectLogs\r",
                      "TLogCollectorMenu") {
  if (TAction* action = ActionOf(kCollectLogs))
    action->SetCaption(Format(_SCollectLogsCommand, ProjectVersionInfo().ProjectTitle.c_str()));
}

bool TLogCollectorMenu::DoActionExecute(const std::string& Name) {
  if (Name != kCollectLogs) return false;
  ExecuteLogsCollector(GetLogCollectorClass());
  return true;
}

namespace {
const bool kRegistered = RegisterClass(TLogCollectorMenu::StaticClass());
}  // namespace
