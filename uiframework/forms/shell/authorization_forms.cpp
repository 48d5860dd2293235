#include "uiframework/forms/shell/authorization_forms.h"

#include <algorithm>
#include <string>

#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/tech_data_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/shell/attribute_cards.h"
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
    {"RTATOBSB", kAttributeBindingCardLayout,
     [](tCommonViewEditForm* card) { new TFHAttributesToSubjectsAndObjects(card); }},
};

// The frame that shows which developer made a record of the rights model.
constexpr char kDeveloperFrameLayout[] = "{AE5DF693-DF51-47CF-BDE0-F557DAD4F6B5}";
constexpr char kDeveloperField[] = "РазрабРоли";

void hnd_CreateRightsCard(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(event.Data);
  std::string table;
  if (!TryGetTableName(data->NewDataSet, table)) return;
  if (table == "RTRTOBAT") {
    data->Form =
        CreateAttributeInRightObjectFormByCommand(data->DataSet, data->NewDataSet, data->Command);
    event.Handled = true;
    return;
  }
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

// The developer of a rights record (but of the developers' own catalogue)
// is shown below the card's other technical data, once the rest of the
// chain has placed them.
void hnd_PrepareTechDataFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_PrepareTechDataFrame*>(event.Data);
  PassEvent(event);
  TDataSet* record = data->Form != nullptr ? data->Form->MainDataSet() : nullptr;
  std::string table;
  if (record == nullptr || data->Frame == nullptr || !TryGetTableName(record, table) ||
      table == "RTROLDEV" || record->FindField(kDeveloperField) == nullptr)
    return;
  // A frame without technical data to show goes again, so it takes nothing.
  auto* tech = As<TTechDataFrame>(data->Frame);
  if (tech != nullptr && !tech->IsValid()) return;
  TWinControl* host = data->Frame;
  int32_t bottom = 0;
  for (int i = 0; i < host->ControlCount(); ++i) {
    TControl* control = host->Controls(i);
    if (control->Visible()) bottom = std::max(bottom, control->Top() + control->Height());
  }
  Owned<TFrame> frame(new TFrame(nullptr));
  LoadComponent(frame.get(), kDeveloperFrameLayout);
  frame->SetTop(bottom);
  frame->SetParent(host);
  host->SetHeight(bottom + frame->Height());
  data->Form->InsertComponent(frame.release());
}

}  // namespace

void InstallAuthorizationForms(bool Install) {
  if (OldAuthorization(kMainModule)) return;
  SetupAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&hnd_CreateRightsCard), Install);
  SetupAppEventHandler(kEvPrepareTechDataFrame, ProcToEventHandler(&hnd_PrepareTechDataFrame),
                       Install);
}
