#include "guestdomain/forms/records_required_validator.h"

#include "core/bus/bus.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/widgets/controls.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/shell/hint_message.h"

namespace {

// The name under which a browser's dataset keeps its current request.
constexpr char kDesignerRequest[] = "DesignerRequest";

}  // namespace

TFVTableBrowserRecordsRequired::TFVTableBrowserRecordsRequired(TDataSetRecordController* Controller,
                                                               TTableBrowser* Browser,
                                                               std::string Message)
    : TFieldValidator(Controller), FBrowser(Browser), FMessage(std::move(Message)) {
  InstallEventHandler(FBrowser->Grid(), kEvControlExit,
                      TComEventHandler::Bind<&TFVTableBrowserRecordsRequired::hnd_GridExit>(this));
}

bool TFVTableBrowserRecordsRequired::IsValidationFailed(std::string& Message) {
  Message.clear();
  TStringList* requests = GetIRequests(FBrowser->GetDataSet())->GetRequests();
  const int index = requests->IndexOf(kDesignerRequest);
  // Without a request of its own the browser lists the whole table.
  Owned<TDataSet> rows(index >= 0 ? SelectByRequest(FBrowser->Connection(), FBrowser->TableName(),
                                                    As<tRootReq>(requests->GetObject(index)))
                                  : OpenTable(FBrowser->Connection(), FBrowser->TableName()));
  if (!rows->IsEmpty()) return false;
  Message = FMessage;
  return true;
}

void TFVTableBrowserRecordsRequired::DoValidateBrowser(bool Focus) {
  std::string message;
  if (!IsValidationFailed(message)) return;
  if (Focus && FBrowser->Grid()->CanFocus()) FBrowser->Grid()->SetFocus();
  throw EAbortValidation(message);
}

void TFVTableBrowserRecordsRequired::DoValidateRecord(TDataSet*) { DoValidateBrowser(true); }

void TFVTableBrowserRecordsRequired::hnd_GridExit(TComEvent&) {
  try {
    DoValidateBrowser(false);
  } catch (EAbortValidation& e) {
    ShowHintMessage(FBrowser, e.Message());
  }
}
