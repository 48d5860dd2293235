#include "uiframework/forms/shell/authorization_forms.h"

#include <string>

#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "descriptions/db_const.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/shell/role_card.h"

namespace {

void hnd_CreateRightsCard(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(event.Data);
  std::string table;
  if (!TryGetTableName(data->NewDataSet, table) || table != "RTROLES") return;
  Owned<tCommonViewEditForm> card(
      CreateFormByCommand(data->DataSet, data->NewDataSet, kRoleCardLayout, data->Command));
  new TFHRole(card.get());  // dies with the card
  data->Form = card.release();
  event.Handled = true;
}

}  // namespace

void InstallAuthorizationForms(bool Install) {
  if (OldAuthorization(kMainModule)) return;
  SetupAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&hnd_CreateRightsCard), Install);
}
