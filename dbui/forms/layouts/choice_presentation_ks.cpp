#include "dbui/forms/layouts/choice_presentation_ks.h"

#include "core/bus/bus.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/startup/subd.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/layouts/layout_manager.h"

namespace {

// Create the presentation-choice form (application; data:
// TEvent_CreateChoicePresentationForm).
constexpr std::string_view kEvCreateChoicePresentationForm = "CW9C9O7R1";
struct TEvent_CreateChoicePresentationForm {
  TCustomConnection* Connection = nullptr;
  TCustomForm* Result = nullptr;
};

constexpr uint16_t kNameParamLength = 30;

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm",   "TChoicePresentationFormKS", "TPanel", "TLabel",
                                         "TListBox", "TButton"};
  return classes;
}

// The rows whose parent row's Name is the parameter Name.
tRootReq* NewLayoutsRequest(TMeridDB_Connection* Connection) {
  TObject* schema = Connection->DBMS()->Schema();
  TObject* layouts = mdbapi::GetTableDescr(schema, kLayoutsTable);
  tRootReq* root = NewRootReq(layouts, rqAnd);
  auto params = MakeOwned<tMemRecord>(0, "", "");
  params->AddField(indASCII, kNameParamLength, "Name", "", "");
  params->AllocateRecord();
  root->SetParamRec(params.release());
  try {
    PTransferInfo toParent =
        CreateTransInfo(schema, kLayoutsTable, "ParentId", kLayoutsTable, "Id", nullptr);
    NewRequest(root, slEqual, toParent, static_cast<int16_t>(mdbapi::FieldNum(layouts, "Name")),
               NewPLimit(0, "Name"), nullptr);
    root->SetUp();
  } catch (...) {
    TObject* node = root;
    FreeReqHandle(node);
    throw;
  }
  return root;
}

void hnd_CreateForm(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateChoicePresentationForm*>(Event.Data);
  if (As<TMeridDB_Connection>(data->Connection) == nullptr) return;
  data->Result = new TChoicePresentationFormKS(nullptr, data->Connection);
  Event.Handled = true;
}

}  // namespace

TChoicePresentationFormKS::TChoicePresentationFormKS(TComponent* AOwner,
                                                     TCustomConnection* Connection)
    : TForm(AOwner), connection_(Connection) {
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), kChoicePresentationLayout,
                                   FormClasses());
  list_ = As<TListBox>(FindComponentByName(this, "NameList", true));
  list_->SetOnClick(TNotifyEvent::Bind<&TChoicePresentationFormKS::on_NameClick>(this));
  auto* place = As<TWinControl>(FindComponentByName(this, "BrowserPanel", true));
  browser_ = new TTableBrowser(this);
  browser_->SetName("LayoutBrowser");
  browser_->SetParent(place);
  browser_->SetAlign(alClient);
  browser_->SetConnection(connection_);
  browser_->SetTableName(kLayoutsTable);
  TDataSet* layouts = browser_->GetDataSet();
  AddDataSetRequest(layouts, kLayoutBrowserRequest,
                    NewLayoutsRequest(As<TMeridDB_Connection>(connection_)));
  auto* table = As<TMeridDB_Table>(layouts);
  auto* sort = new TSortInfo(table);
  auto* byName = new tSortItem(sort);
  byName->SetField("Name");
  byName->SetOrder(stAscend);
  table->SetSortInfo(sort);
  TColumn* column = browser_->Grid()->Columns()->Add();
  column->SetFieldName("Name");
  column->Title()->SetCaption("Имя представления");
  column->SetWidth(300);
  Owned<TStringList> names(GetNames());
  for (int i = 0; i < names->Count(); ++i) list_->Items()->Add(names->Get(i));
}

TStringList* TChoicePresentationFormKS::GetNames() {
  auto names = MakeOwned<TStringList>();
  names->SetSorted(true);
  names->SetDuplicates(dupIgnore);
  auto* connection = As<TMeridDB_Connection>(connection_);
  Owned<TMeridDB_Table> rows(connection->OpenDataSet(kLayoutsTable, true));
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (rows->FieldByName("ParentId")->IsNull() || rows->FieldByName("ParentId")->AsInteger() == 0)
      names->Add(rows->FieldByName("Name")->AsString());
  }
  return names.release();
}

tRootReq* TChoicePresentationFormKS::Request() const {
  auto* table = As<TMeridDB_Table>(browser_->GetDataSet());
  const int index = table->GetRequests()->IndexOf(kLayoutBrowserRequest);
  return index < 0 ? nullptr : static_cast<tRootReq*>(table->GetRequests()->GetObject(index));
}

void TChoicePresentationFormKS::ApplyName(const std::string& Name) {
  tRootReq* request = Request();
  if (request == nullptr) return;
  request->ParamRec()->SetAsStringByNumber(1, os::AnsiToOem(Name));
  auto* table = As<TMeridDB_Table>(browser_->GetDataSet());
  if (!table->Active())
    table->Open();
  else
    table->ApplyNewInfo(dslsRequest);
}

void TChoicePresentationFormKS::on_NameClick(TObject*) {
  const int index = list_->ItemIndex();
  if (index >= 0) ApplyName(list_->Items()->Get(index));
}

TModalResult TChoicePresentationFormKS::ShowModal() {
  const TModalResult result = TForm::ShowModal();
  if (result != mrOk) return result;
  TDataSet* layouts = browser_->GetDataSet();
  if (!layouts->Active() || layouts->RecordCount() == 0) return mrCancel;
  const int index = list_->ItemIndex();
  section_ = index >= 0 ? list_->Items()->Get(index) : std::string();
  layoutName_ = layouts->FieldByName("Name")->AsString();
  return mrOk;
}

void InstallChoicePresentationKS(bool Install) {
  SetupAppEventHandler(kEvCreateChoicePresentationForm, ProcToEventHandler(&hnd_CreateForm),
                       Install);
}
