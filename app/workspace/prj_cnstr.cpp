#include "app/workspace/prj_cnstr.h"

#include "app/update/startup_info.h"
#include "app/workspace/card_layouts.h"
#include "app/workspace/duplicate_numbers.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/kalo_triggers.h"
#include "app/workspace/login_chain.h"
#include "app/workspace/pre_registration_description.h"
#include "app/workspace/workspace_attach.h"
#include "app/workspace/workspace_rules.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "guestdomain/import/answer_importer.h"
#include "guestdomain/wiring/guestcore_app_handlers.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/tech_data_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/date_preset.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/record_doubling.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/row_command_access.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

template <size_t N>
void ClearFields(TDataSet* DataSet, const char* const (&Names)[N]) {
  for (const char* name : Names) {
    if (TField* field = DataSet->FindField(name)) field->Clear();
  }
}

// A handler that passes its event to the slot routine of that name (one
// function per name, so that installing and removing find the same one).
template <const char* Name>
void hnd_Slot(void*, TComEvent& Event) {
  CallEventSlot(Name, Event);
}

}  // namespace

void hnd_CreateCardForm(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  std::string table, layout, stored;
  // A layout that is not built in yet leaves the card to the next answer
  // (the guest domain's card or the automatic one).
  if (data->NewDataSet == nullptr || !TryGetTableName(data->NewDataSet, table) ||
      !TryGetCardLayout(table, layout) || !FindAnyModuleResource("RCDATA", layout, &stored)) {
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
      {kEvPrepareRowCommandForm, ProcToEventHandler(&hnd_PrepareCardForm)},
      {kEvAppNeedPresetDefaultDate, ProcToEventHandler(&workspace::hnd_NeedPresetDefaultDate)},
      {kEvCheckSchemaRowCommand, ProcToEventHandler(&hnd_CheckSchemaRowCommand)},
      {kEvCollectAppPresets, ProcToEventHandler(&workspace::hnd_CollectAppPresets)},
      {kEvTableBrowserPrepare, ProcToEventHandler(&hnd_TableBrowserPrepare)},
      {kEvCollectRowCommandCheckers, ProcToEventHandler(&hnd_CollectRowCommandCheckers)},
      {kEvCreateTableBrowserForm, ProcToEventHandler(&hnd_CreateTableBrowserForm)},
      {kEvPrepareRecordController, ProcToEventHandler(&workspace::hnd_PrepareRecordController)},
      {kEvUserLoggedIn, ProcToEventHandler(&hnd_UserLoggedIn)},
      {kEvRecordDoubling, ProcToEventHandler(&hnd_RecordDoubling)},
      {kEvPrepareDBFeature, ProcToEventHandler(&hnd_PrepareDBFeature)},
      {kEvPrepareDBLink, ProcToEventHandler(&hnd_PrepareDBLink_RegistrationNumbers)},
      {kEvPrepareTechDataFrame, ProcToEventHandler(&hnd_PrepareTechDataFrame)},
      {kEvConfigDefine, ProcToEventHandler(&hnd_Slot<kSlotDefineKaloConfigFields>)},
      {kEvConfigDefaults, ProcToEventHandler(&hnd_Slot<kSlotSetKaloConfigDefaults>)},
      {kEvConfigureDialog, ProcToEventHandler(&hnd_Slot<kSlotKaloConfigureDialog>)},
      {kEvImportAnswers, ProcToEventHandler(&hnd_Slot<kAnswerImporterClassSlot>)},
      {kEvGetLogCollectorClass, ProcToEventHandler(&hnd_Slot<kLogCollectorClassSlot>)},
      {kEvGetObjectDescription, ProcToEventHandler(&hnd_DescribePreRegistration)},
  };
  return handlers;
}

void InstallPrjCnstr() {
  for (const auto& [id, handler] : PrjCnstrHandlers()) InstallAppEventHandler(id, handler);
  ReadStartupInfo();
}

void RemovePrjCnstr() {
  const auto& handlers = PrjCnstrHandlers();
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
    RemoveAppEventHandler(it->first, it->second);
}
