#include "dbui/forms/layouts/choice_presentation_ks.h"

#include "core/bus/bus.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/requests.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/layouts/ks_layouts.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_dataset.h"
#include "platform/os/codepage.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_choice.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/requests/req_factories.h"

namespace {

void hnd_CreateForm(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateChoicePresentationForm*>(Event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  // Without LAYOUTS there is nothing to choose from.
  if (connection == nullptr || !LayoutManagementSupported(connection)) return;
  data->Form = new TChoicePresentationFormKS(connection);
  Event.Handled = true;
}

}  // namespace

TChoicePresentationFormKS::TChoicePresentationFormKS(TCustomConnection* Connection)
    : TCommonChoicePresentationForm(Connection) {
  // The frame's browser keeps its request as stored factories.
  RegisterRequestFactoryClasses();
  Prepare();
  // The frame's browser stays closed until the layouts of the first table
  // are asked for, at idle time once the form is up.
  IdleClient()->Enabled = true;
}

TStringList* TChoicePresentationFormKS::CreateTablesWithLayouts() {
  return CreateTablesWithStoredLayouts(Connection());
}

tRootReq* TChoicePresentationFormKS::Request() const {
  auto* table = As<TMeridDB_Table>(LayoutBrowser()->GetDataSet());
  if (table == nullptr) return nullptr;
  const int index = table->GetRequests()->IndexOf(kLayoutBrowserRequest);
  return index < 0 ? nullptr : static_cast<tRootReq*>(table->GetRequests()->GetObject(index));
}

void TChoicePresentationFormKS::ApplyName(const std::string& Name) {
  tRootReq* request = Request();
  if (request == nullptr) return;
  request->ParamRec()->SetAsStringByNumber(1, os::AnsiToOem(Name));
  auto* table = As<TMeridDB_Table>(LayoutBrowser()->GetDataSet());
  if (!table->Active())
    table->Open();
  else
    table->ApplyNewInfo(dslsRequest);
}

void TChoicePresentationFormKS::RequeryLayouts() {
  TDataSet* list = TableList();
  ApplyName(list != nullptr && !list->IsEmpty() ? list->Fields()->Fields(0)->AsString()
                                                : std::string());
}

TModalResult TChoicePresentationFormKS::ShowModal() {
  const TModalResult result = TCommonChoicePresentationForm::ShowModal();
  if (result != mrOk) return result;
  TDataSet* layouts = LayoutBrowser()->GetDataSet();
  if (!layouts->Active() || layouts->IsEmpty()) return mrCancel;
  TDataSet* list = TableList();
  ChosenTableName = list->Fields()->Fields(0)->AsString();
  ChosenTableTitle = list->Fields()->Fields(1)->AsString();
  ChosenPresentationName = layouts->FieldByName("Name")->AsString();
  return mrOk;
}

void InstallChoicePresentationKS(bool Install) {
  SetupAppEventHandler(kEvCreateChoicePresentationForm, ProcToEventHandler(&hnd_CreateForm),
                       Install);
}
