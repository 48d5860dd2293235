/*
 * Adds or removes a handler that filters the row-command checkers for the rights model's tables,
 * matching the dataset's table name without regard to case.
 */
#include "uiframework/shell/admin_rights_tables.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "descriptions/db_const.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

bool IsRightsModelTable(const std::string& Table) {
  const std::vector<std::string> tables = Split(kEditedRightsTables, ";", true);
  return std::any_of(tables.begin(), tables.end(),
                     [&](const std::string& t) { return SameText(t, Table); });
}

void hnd_CollectCheckers(void*, TComEvent& Event) {
  // The other handlers must run first: checkers they added after the erase would stay in the list.
  PassEvent(Event);
  auto* data = static_cast<TEvent_CollectRowCommandCheckers*>(Event.Data);
  if (UserAccessLevel != 0 || data->DataSet == nullptr ||
      !IsRightsModelTable(GetTableName(data->DataSet)))
    return;
  // InheritsFrom takes descendants of the class too; checkers of other classes stay in the list.
  std::erase_if(data->Checkers, [](const Owned<TRowCommandAccessChecker>& c) {
    return c->InheritsFrom(TRowCommandProtectLevelAccessChecker::StaticClass());
  });
}

}  // namespace

void InstallNoAuthTablesPortectionLevelForAdmin(bool Install) {
  SetupAppEventHandler(kEvCollectRowCommandCheckers, ProcToEventHandler(&hnd_CollectCheckers),
                       Install);
}
