#include "uiframework/forms/shell/authorization_forms.h"

#include <string>

#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "descriptions/db_const.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/shell/right_object_card.h"
#include "uiframework/forms/shell/role_card.h"

namespace {

// The card of each rights table that has one of its own, with its
// handler (none for the plain cards).
struct TRightsCard {
  const char* Table;
  const char* Layout;
  void (*Handle)(tCommonViewEditForm* Card);
};
const TRightsCard kRightsCards[] = {
    {"RTROLES", kRoleCardLayout, [](tCommonViewEditForm* card) { new TFHRole(card); }},
    {"RTRTOBJ", kRightObjectCardLayout,
     [](tCommonViewEditForm* card) { new TFHRightObject(card); }},
    {"RTELRIGT", kElemRightCardLayout, nullptr},
    {"RTATTR", kAttributeCardLayout, nullptr},
};

void hnd_CreateRightsCard(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(event.Data);
  std::string table;
  if (!TryGetTableName(data->NewDataSet, table)) return;
  for (const TRightsCard& rights : kRightsCards) {
    if (table != rights.Table) continue;
    Owned<tCommonViewEditForm> card(
        CreateFormByCommand(data->DataSet, data->NewDataSet, rights.Layout, data->Command));
    if (rights.Handle != nullptr) rights.Handle(card.get());  // dies with the card
    data->Form = card.release();
    event.Handled = true;
    return;
  }
}

}  // namespace

void InstallAuthorizationForms(bool Install) {
  if (OldAuthorization(kMainModule)) return;
  SetupAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&hnd_CreateRightsCard), Install);
}
