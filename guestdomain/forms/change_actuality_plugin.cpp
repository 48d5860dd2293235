#include "guestdomain/forms/change_actuality_plugin.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/persistent.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/input/compound_keys.h"

namespace {
constexpr int32_t kActual = 1;
constexpr int32_t kNotActual = 2;
constexpr char kActualityField[] = "КодАктЗап";
}  // namespace

TChangeActualityPlugin::TChangeActualityPlugin(TTableBrowserConnector* Connector)
    : TTableBrowserPlugIn(Connector) {
  TTableBrowser* browser = get_Browser();
  TComponent* frame = LoadComponent(nullptr, kChangeActualityFrame);
  browser->InsertComponent(frame);
  As<TTBXJoiner>(FindComponentByName(frame, "Joiner_ChangeActuality", false))
      ->SetTarget(browser->Menu());
  action_ = As<TAction>(FindComponentByName(frame, "Action_ChangeActuality", true));
  InstallEventHandler(action_, kEvActionExecute,
                      TComEventHandler::Bind<&TChangeActualityPlugin::hnd_Execute>(this));
  InstallEventHandler(action_, kEvActionUpdate,
                      TComEventHandler::Bind<&TChangeActualityPlugin::hnd_Update>(this));
}

int32_t TChangeActualityPlugin::CheckGetNewActualityCode(TDataSet* DataSet) {
  TField* field = DataSet->FieldByName(FActualityFieldName);
  return !field->IsNull() && field->AsInteger() == kActual ? kNotActual : kActual;
}

bool TChangeActualityPlugin::BrowserEmpty() const {
  TDataSet* shown = get_Browser()->GetDataSet();
  return shown == nullptr || !shown->Active() || shown->IsEmpty();
}

void TChangeActualityPlugin::hnd_Update(TComEvent& Event) {
  action_->SetEnabled(!BrowserEmpty());
  Event.Handled = true;
}

void TChangeActualityPlugin::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  if (BrowserEmpty()) return;
  Contract(!FActualityFieldName.empty(), "Не задано поле актуальности");
  TTableBrowser* browser = get_Browser();
  TDataSet* shown = browser->GetDataSet();
  std::string table;
  TryGetTableName(shown, table);
  const Owned<TDataSet> record(CreateDataSet(browser->Connection(), table, nullptr, false));
  SyncByRecId(record.get(), GetIDataSetRecId(shown)->GetRecId());
  const int32_t code = CheckGetNewActualityCode(record.get());
  record->Edit();
  record->FieldByName(FActualityFieldName)->SetAsInteger(code);
  record->set_Attr(kNoDuplicateControlAttr, true);
  ForcePostData(record.get(), false, false);
  MessageBox(os::AnsiToOem(_SActualityChanged), kMbKindInformation | kMbOk);
}

THostSide_ChangeActualityPlugin::THostSide_ChangeActualityPlugin(TTableBrowserConnector* Connector)
    : TChangeActualityPlugin(Connector) {
  FActualityFieldName = kActualityField;
}

TCompany_ChangeActualityPlugin::TCompany_ChangeActualityPlugin(TTableBrowserConnector* Connector)
    : TChangeActualityPlugin(Connector) {
  FActualityFieldName = kActualityField;
}
