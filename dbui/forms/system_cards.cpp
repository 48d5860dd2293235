#include "dbui/forms/system_cards.h"

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

constexpr TSystemCardFrame kFrames[] = {
    {"RIGHTS", "{25E3D3F5-5DF9-4421-9D0D-17EB4E221D6A}"},
};

void MakeCard(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  auto* table = As<TMeridDB_Table>(data->NewDataSet);
  if (table == nullptr) return;
  for (const TSystemCardFrame& frame : kFrames) {
    if (!SameText(table->GetTableName(), frame.TableName)) continue;
    data->Form = CreateFormByCommand(data->DataSet, data->NewDataSet, std::string(frame.FrameId),
                                     data->Command);
    Event.Handled = data->Form != nullptr;
    return;
  }
}

}  // namespace

std::span<const TSystemCardFrame> SystemCardFrames() { return kFrames; }

void InstallSystemCards(bool Install) {
  SetupAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&MakeCard), Install);
}
