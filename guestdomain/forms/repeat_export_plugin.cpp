#include "guestdomain/forms/repeat_export_plugin.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "guestdomain/export/export_types.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/persistent.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"

namespace {

bool IsRegisteredExportType(int32_t Id) {
  return std::any_of(ExportTerritoryTypes.begin(), ExportTerritoryTypes.end(),
                     [&](const TExportTerriroryType& type) { return type.Id == Id; });
}

// A row of the send's protocol table already processed: the send was
// repeated or answered.
bool SendProcessed(TCustomConnection* Connection, const TExportTerritoryDBConst& DBConst,
                   int32_t ProtocolKey) {
  Owned<TDataSet> rows(SelectByReqStr(Connection, DBConst.ProtocolTable,
                                      GetSelectStr("КодПроток", slEqual, ProtocolKey)));
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (!rows->FieldByName("ДатаОбраб")->IsNull()) return true;
  }
  return false;
}

}  // namespace

TRepeatExportToTerritoryPlugIn::TRepeatExportToTerritoryPlugIn(TTableBrowserConnector* Connector)
    : TTableBrowserPlugIn(Connector) {
  TTableBrowser* browser = get_Browser();
  TComponent* frame = LoadComponent(nullptr, kRepeatExportFrame);
  browser->InsertComponent(frame);
  As<TTBXJoiner>(FindComponentByName(frame, "Joiner_CreateAnswer", false))
      ->SetTarget(browser->Menu());
  action_ = As<TAction>(FindComponentByName(frame, "Action_RepeatExportToTerritory", true));
  InstallEventHandler(
      action_, kEvActionUpdate,
      TComEventHandler::Bind<&TRepeatExportToTerritoryPlugIn::hnd_Action_Update>(this));
  InstallEventHandler(
      action_, kEvActionExecute,
      TComEventHandler::Bind<
          &TRepeatExportToTerritoryPlugIn::hnd_ActionExecute_RepeatExportToTerritory>(this));
}

bool TRepeatExportToTerritoryPlugIn::IsMenuItemActive() const {
  if (UserAccessLevel != 0) return false;
  TDataSet* shown = get_Browser()->GetDataSet();
  if (shown == nullptr || !shown->Active() || shown->IsEmpty()) return false;
  return IsRegisteredExportType(shown->FieldByName("ТипВыгруз")->AsInteger());
}

void TRepeatExportToTerritoryPlugIn::hnd_Action_Update(TComEvent& Event) {
  action_->SetEnabled(IsMenuItemActive());
  Event.Handled = true;
}

void TRepeatExportToTerritoryPlugIn::hnd_ActionExecute_RepeatExportToTerritory(TComEvent& Event) {
  Event.Handled = true;
  if (!IsMenuItemActive() || !CanRepeatExport()) return;
  TTableBrowser* browser = get_Browser();
  TDataSet* shown = browser->GetDataSet();
  std::string table;
  TryGetTableName(shown, table);
  const Owned<TDataSet> send(CreateDataSet(browser->Connection(), table, nullptr, false));
  SyncByRecId(send.get(), GetIDataSetRecId(shown)->GetRecId());
  if (send->IsEmpty()) return;
  const int32_t type = send->FieldByName("ТипВыгруз")->AsInteger();
  const int32_t key = send->FieldByName("КодПроток")->AsInteger();
  if (SendProcessed(browser->Connection(), GetDBConstantsByExportTerritoryType(type), key)) {
    MessageBox(os::AnsiToOem(_SSendCannotBeRepeated), kMbKindWarning | kMbOk);
    return;
  }
  TExportToTerritoryParams params;
  params.Dates.LoDate = DatePartOf(send->FieldByName("НачалДата")->AsDateTime());
  params.Dates.HiDate = DatePartOf(send->FieldByName("КонечДата")->AsDateTime());
  params.Dates.LoTime = TimePartOf(send->FieldByName("НачВремя")->AsDateTime());
  params.Dates.HiTime = TimePartOf(send->FieldByName("КонечВремя")->AsDateTime());
  params.ProtocolIdToRepeat = key;
  params.ExportTypeToRepeat = type;
  RepeatExport(params);
}
