/*
 * Answers requests for a row command's form with two application handlers. MakeStoredCard serves
 * two tables by name and leaves other requests untouched, and MakeAutomaticCard builds a card
 * without a layout for what is left. Each puts its form in the event's data and claims the request
 * through Handled.
 */
#include "uiframework/forms/cards/default_card_handlers.h"

#include "core/bus/bus.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

void MakeAutomaticCard(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(event.Data);
  // The two builders return unrelated pointer types, so one is cast to give the conditional a
  // common type.
  data->Form = data->Command == ROW_VIEW
                   ? static_cast<TForm*>(CreateDataViewForm(data->DataSet, data->NewDataSet, ""))
                   : CreateDataChangeForm(data->DataSet, data->NewDataSet, "");
  event.Handled = true;
}

void MakeStoredCard(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(event.Data);
  std::string table;
  // Returning with Handled untouched passes the request on to the automatic card.
  if (!TryGetTableName(data->NewDataSet, table)) return;
  const char* layout = SameText(table, "STATIONS")  ? kStationCardLayout
                       : SameText(table, "TAB_RTS") ? kTableRightsCardLayout
                                                    : nullptr;
  if (layout == nullptr) return;
  data->Form = CreateFormByCommand(data->DataSet, data->NewDataSet, layout, data->Command);
  event.Handled = data->Form != nullptr;
}

const TComEventHandler kAutomatic = ProcToEventHandler(&MakeAutomaticCard);
const TComEventHandler kStored = ProcToEventHandler(&MakeStoredCard);

}  // namespace

void InstallDefaultCardHandlers(bool Install) {
  // The newest handler runs first: the automatic card answers last.
  if (Install) {
    InstallAppEventHandler(kEvCreateRowCommandForm, kAutomatic);
    InstallAppEventHandler(kEvCreateRowCommandForm, kStored);
  } else {
    // Removed by the same constants that were installed, in the reverse order.
    RemoveAppEventHandler(kEvCreateRowCommandForm, kStored);
    RemoveAppEventHandler(kEvCreateRowCommandForm, kAutomatic);
  }
}
