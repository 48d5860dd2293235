#include "dbui/forms/deskmenu/desk_menu_exec.h"

#include <QGuiApplication>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/trusted_code.h"
#include "core/text/strings.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/requests.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/deskmenu/old_auth_desk_menu.h"
#include "dbui/forms/deskmenu/list_launcher.h"
#include "dbui/reportsupp/report_file.h"
#include "descriptions/db_const.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/format.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/reports/report_by_template.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/requests/request_storage.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/desk_menu_storage.h"

TIsShiftAloneProc IsShiftAloneProc = [] {
  return QGuiApplication::queryKeyboardModifiers() == Qt::ShiftModifier;
};
TExecuteRWFReportByTemplateProc ExecuteRWFReportByTemplateProc =
    [](TCustomConnection* Connection, TObject* Object, TDataSet* DataSet,
       const std::string& ReportFile, const std::string& Template) {
      ExecuteRWFReportByTemplate(Connection, Object, DataSet, ReportFile, Template);
    };

namespace {

std::string WithCallToAdm(const std::string& text) { return text + " " + _stCallToAdm; }

TDataSet* BrowserDataSet(TTableBrowser* browser) {
  return browser != nullptr ? browser->GetDataSet() : nullptr;
}

void LogUse(TMeridDB_Connection* connection, const tDeskMenuItemRec& item) {
  if (As<TMeridDB_Connection>(GetDataBaseConnection()) == nullptr || ::Connection == 0) return;
  // The session's own log: written for the user, past the guard of the
  // session tables.
  TAuthorizationTablesWrite sessionLog;
  Owned<TMeridDB_Table> details(connection->OpenDataSet(kDeskMenuDetailsTable, true));
  details->Append();
  details->FieldByName(kDetailsSession)->SetAsInteger(::Connection);
  details->FieldByName(kDmCode)->SetValue(item.Code);
  details->Post();
}

void LoadDesktop(const tDeskMenuItemRec& item, const std::string& file) {
  auto stream = MakeOwned<TFileStream>(file, fmOpenRead | fmShareDenyWrite);
  LoadDesktopFromFileStream(GetDataBaseConnection(), stream.release(), IsShiftAloneProc(),
                            CStrToCaption(item.ItemName), file);
}

void OpenDesktop(TMeridDB_Connection* connection, const tDeskMenuItemRec& item,
                 const std::string& file, const std::string& code) {
  if (!OldAuthorization(kMainModule)) {
    LoadDesktop(item, file);
    return;
  }
  RightRecType rights;
  if (!CheckDskRight(connection, code, rights)) return;
  const RightRecType saved = ::Rights;
  ::Rights = rights;
  try {
    LoadDesktop(item, file);
  } catch (...) {
    ::Rights = saved;
    throw;
  }
}

void ApplyRequest(TTableBrowser* browser, const std::string& file) {
  if (browser == nullptr) return;
  TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
  tRootReq* request = LoadRequestFromXMLStream(browser->Connection(), stream);
  if (request == nullptr) throw EError(WithCallToAdm(Format(_SBadRequestFileOfItem, file.c_str())));
  ExecRequestForBrowser(browser->GetDataSet(), request);
}

// The report's datasets are re-read; the first over the browser's table
// shows the browser's records (only its current one unless the item works
// on the whole selection). The loader lives only for the load; the preview
// is modal whatever the file says, since the report is freed after it.
void RunDesignerReport(tEvent_ParseDeskMenuChoice* data, const std::string& file) {
  if (As<TMeridDB_Connection>(GetDataBaseConnection()) == nullptr) return;
  TDataSet* dataSet = BrowserDataSet(data->Browser);
  if (!data->Item->BySelection && dataSet != nullptr && dataSet->IsEmpty()) return;
  auto* browsed = As<TMeridDB_Table>(dataSet);
  // The designer's report carries scripts of its own.
  CheckTrustedCodeFile(file);
  Owned<TfrxReport> report(tFileReportLoader(data->Connection).LoadReportFromFile(file));
  bool given = false;
  for (int i = 0; i < report->ComponentCount(); ++i) {
    auto* table = As<TMeridDB_Table>(report->Components(i));
    if (table == nullptr) continue;
    table->Requery();
    if (given || browsed == nullptr || table->GetTableName() != browsed->GetTableName()) continue;
    given = true;
    table->GetRequests()->Clear();
    Owned<tTabSelect> records(browsed->Selection()->CopyTableFull(-1));
    if (!data->Item->BySelection) {
      const int32_t phys = posLogToPhys(browsed->Selection(), browsed->RecNo());
      records->KeySelect(opAnd, ftEqual, "", &phys);
    }
    table->SetTable(records.release());
  }
  report->PreviewOptions()->SetModal(true);
  // The report's scripts are the users' code.
  TUserCodeRun userCode;
  report->ShowReport();
}

void hnd_ParseDeskMenuChoice(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_ParseDeskMenuChoice*>(event.Data);
  const tDeskMenuItemRec& item = *data->Item;
  std::string file = item.FileName, param;
  SplitDeskMenuPathNameParam(file, param);
  if (!SFileExistsE(file))
    throw EError(WithCallToAdm(
        Format(_SDeskMenuFileNotFound, DeskMenuKindWord(item.Kind).c_str(), file.c_str())));
  LogUse(data->Connection, item);
  std::vector<char> code(256, '\0');
  GetCodeValue(item.Code, code.data(), static_cast<int>(code.size()));
  const std::string codeBytes(code.data(), code.size());
  TDataSet* dataSet = BrowserDataSet(data->Browser);
  switch (item.Kind) {
    case dmkDesktop:
      OpenDesktop(data->Connection, item, file, codeBytes);
      break;
    case dmkList:
      ExecuteListEx(file, param, data->Connection, data->Browser, &item);
      break;
    case dmkRequest:
    case dmkXmlRequest:
      ApplyRequest(data->Browser, file);
      break;
    case dmkReport:
      ExecuteRWFReport(GetDataBaseConnection(), data->Browser, dataSet, file, nullptr);
      break;
    case dmkReportTemplate:
      if (ExecuteRWFReportByTemplateProc == nullptr) throw EError(_SNoTemplateReports);
      ExecuteRWFReportByTemplateProc(GetDataBaseConnection(), data->Browser, dataSet, file, param);
      break;
    case dmkDesignerReport:
      RunDesignerReport(data, file);
      break;
    default:
      break;
  }
}

}  // namespace

void InstallDeskMenuExec(bool Install) {
  SetupAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(&hnd_ParseDeskMenuChoice),
                       Install);
}
