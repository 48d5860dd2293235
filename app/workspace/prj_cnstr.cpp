#include "app/workspace/prj_cnstr.h"

#include "app/workspace/card_layouts.h"
#include "app/workspace/kalo_triggers.h"
#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/record_doubling.h"

namespace {

template <size_t N>
void ClearFields(TDataSet* DataSet, const char* const (&Names)[N]) {
  for (const char* name : Names) {
    if (TField* field = DataSet->FindField(name)) field->Clear();
  }
}

}  // namespace

void hnd_CreateCardForm(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  std::string table, layout;
  if (data->NewDataSet == nullptr || !TryGetTableName(data->NewDataSet, table) ||
      !TryGetCardLayout(table, layout)) {
    return;
  }
  data->Form = CreateFormByCommand(data->DataSet, data->NewDataSet, layout, data->Command);
  Event.Handled = data->Form != nullptr;
}

void hnd_RecordDoubling(void*, TComEvent& Event) {
  PassEvent(Event);
  TDataSet* copy = static_cast<TEvent_RecordDoubling*>(Event.Data)->Target;
  std::string table;
  TryGetTableName(copy, table);
  const bool rf = AnsiSameText(table, "REG_RF");
  if (rf) ClearFields(copy, kRegRFDoublingClearedFields);
  if (rf || AnsiSameText(table, "REGISTRY")) {
    ClearFields(copy, kRegistrationDoublingClearedFields);
  }
}

void hnd_PrepareDBFeature(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(Event.Data);
  auto* feature = static_cast<TDBFeature*>(data->Object);
  if (feature->Name() == kAppTriggersFeature) RegisterKaloTriggers(feature);
}

const std::vector<std::pair<std::string_view, TComEventHandler>>& PrjCnstrHandlers() {
  static const std::vector<std::pair<std::string_view, TComEventHandler>> handlers = {
      {kEvCreateRowCommandForm, ProcToEventHandler(&hnd_CreateCardForm)},
      {kEvRecordDoubling, ProcToEventHandler(&hnd_RecordDoubling)},
      {kEvPrepareDBFeature, ProcToEventHandler(&hnd_PrepareDBFeature)},
  };
  return handlers;
}

void InstallPrjCnstr() {
  for (const auto& [id, handler] : PrjCnstrHandlers()) InstallAppEventHandler(id, handler);
}

void RemovePrjCnstr() {
  for (const auto& [id, handler] : PrjCnstrHandlers()) RemoveAppEventHandler(id, handler);
}
