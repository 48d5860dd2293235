#include "guestdomain/forms/report_by_template_button.h"

#include <filesystem>

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/widgets/controls.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/record_control.h"
#include "uiframework/reports/report_by_template.h"

namespace {

constexpr char kReportFolder[] = "WRW";

void PostCard(void*, TComEvent& Event) {
  TFHExecuteReportByTemplate* handler = static_cast<TEvent_ReportByTemplate*>(Event.Data)->Handler;
  TDataSet* ds = handler->GetDataSet();
  const TDataSetState state = ds->State();
  if ((state == dsEdit || state == dsInsert) && handler->GetRecordController()->CanChangeRecord()) {
    WrappedPost(ds);
  }
}

void CloseCard(void*, TComEvent& Event) {
  static_cast<TEvent_ReportByTemplate*>(Event.Data)->Handler->Form->Close();
}

}  // namespace

TFHExecuteReportByTemplate::TFHExecuteReportByTemplate(tCommonViewEditForm* Form,
                                                       std::string TemplateName,
                                                       std::string ReportName, TControl* Button)
    : TCommonViewEditFormHandler(Form),
      templateName_(std::move(TemplateName)),
      reportName_(std::move(ReportName)),
      button_(Button) {
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TFHExecuteReportByTemplate::hnd_Click>(this));
}

void TFHExecuteReportByTemplate::hnd_Click(TComEvent& Event) {
  PassEvent(Event);
  Execute();
}

void TFHExecuteReportByTemplate::Execute() {
  TCustomConnection* connection = GetConnection();
  std::string folder = GetStorageDir(kReportFolder, connection);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string missing;
  for (const std::string& name : {templateName_, reportName_}) {
    if (std::filesystem::exists(folder + name)) continue;
    missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) throw EError(Format(_SReportFilesMissing, missing.c_str()));
  TEvent_ReportByTemplate data{this};
  SendEventEx(GetAppEventList(), kEvBeforeReportByTemplate, &data, ProcToEventHandler(&PostCard));
  {
    Owned<TDataSet> record(OpenEmptyTable(connection, GetTableName(GetDataSet())));
    SyncByRecId(record.get(), GetDataSetRecId(GetDataSet()));
    ExecuteRWFReportByTemplate(connection, Form, record.get(), folder + reportName_, templateName_);
  }
  SendEventEx(GetAppEventList(), kEvAfterReportByTemplate, &data, ProcToEventHandler(&CloseCard));
}
