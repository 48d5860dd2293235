#include "guestdomain/forms/report_on_button.h"

#include <filesystem>
#include <utility>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/record_control.h"
#include "uiframework/reports/report_by_template.h"
#include "uiframework/reports/rwf_executor.h"

namespace {

constexpr char kReportFolder[] = "WRW";
constexpr int32_t kButtonTextPadding = 20;

// The report reads the record from the database: what the card shows is
// saved first, as far as the card may change it.
void PostCard(void*, TComEvent& Event) {
  TFHExecuteReport* handler = static_cast<TEvent_ReportByTemplate*>(Event.Data)->Handler;
  TDataSet* ds = handler->GetDataSet();
  if (handler->GetRecordController()->CanChangeRecord()) SetDataSetForceModified(ds);
  const TDataSetState state = ds->State();
  if ((state == dsEdit || state == dsInsert || state == dsSetKey) && ds->Modified())
    WrappedPost(ds);
}

void CloseCard(void*, TComEvent& Event) {
  TFHExecuteReport* handler = static_cast<TEvent_ReportByTemplate*>(Event.Data)->Handler;
  if (!handler->KeepFormOpen) handler->Form->Close();
}

TControl* NewButton(tCommonViewEditForm* Form, const std::string& Caption) {
  auto* panel = As<TFlowPanel>(TryFindComponentByName(Form, kButtonsPanel, true));
  Contract(panel != nullptr, std::string("Нет панели кнопок ") + kButtonsPanel);
  auto* button = new TButton(Form);
  button->SetCaption(Caption);
  button->SetWidth(GetTextWidth(Form, Caption) + kButtonTextPadding);
  // No margin above or below: the button is as high as the panel.
  button->SetHeight(panel->ClientHeight());
  button->SetParent(panel);
  return button;
}

}  // namespace

TFHExecuteReport::TFHExecuteReport(tCommonViewEditForm* Form, TControl* Button,
                                   std::string ReportFileName)
    : TCommonViewEditFormHandler(Form), ReportFileName(std::move(ReportFileName)), button_(Button) {
  Setup();
}

TFHExecuteReport::TFHExecuteReport(tCommonViewEditForm* Form, const std::string& ButtonCaption,
                                   std::string ReportFileName)
    : TFHExecuteReport(Form, NewButton(Form, ButtonCaption), std::move(ReportFileName)) {}

void TFHExecuteReport::Setup() {
  EnableButton(true);
  ReportDir = AddBackSlash(GetStorageDir(kReportFolder, GetConnection()));
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TFHExecuteReport::hnd_Click>(this));
}

void TFHExecuteReport::EnableButton(bool Enabled) { button_->SetEnabled(Enabled); }

void TFHExecuteReport::hnd_Click(TComEvent& Event) {
  PassEvent(Event);
  Execute();
}

void TFHExecuteReport::CheckFilesExist(std::initializer_list<const std::string*> Names) const {
  std::string missing;
  for (const std::string* name : Names) {
    if (std::filesystem::exists(ReportDir + *name)) continue;
    missing += (missing.empty() ? "" : ", ") + *name;
  }
  if (!missing.empty()) throw EError(Format(_SReportFilesMissing, missing.c_str()));
}

void TFHExecuteReport::CheckReportFileExists() { CheckFilesExist({&ReportFileName}); }

void TFHExecuteReport::UpdateRecordIfNeeded() {
  TDataSet* ds = GetDataSet();
  const TDataSetState state = ds->State();
  if (state == dsEdit || state == dsInsert || state == dsSetKey) ds->UpdateRecord();
}

TDataSet* TFHExecuteReport::GetDataSetWithCurrentRecord() {
  Owned<TDataSet> record(OpenEmptyTable(GetConnection(), GetTableName(GetDataSet())));
  SyncByRecId(record.get(), GetDataSetRecId(GetDataSet()));
  return record.release();
}

void TFHExecuteReport::DoGetRecordAndExecute() {
  Owned<TDataSet> record(GetDataSetWithCurrentRecord());
  DoExecute(record.get());
}

void TFHExecuteReport::DoExecute(TDataSet* DataSet) {
  ExecuteRWFReport(GetConnection(), Form, DataSet, ReportDir + ReportFileName, nullptr);
}

void TFHExecuteReport::Execute() {
  PrepareFileNames();
  CheckReportFileExists();
  TEvent_ReportByTemplate data{this};
  SendEventEx(GetAppEventList(), kEvBeforeReportByTemplate, &data, ProcToEventHandler(&PostCard));
  DoGetRecordAndExecute();
  SendEventEx(GetAppEventList(), kEvAfterReportByTemplate, &data, ProcToEventHandler(&CloseCard));
}

TFHExecuteReportByTemplate::TFHExecuteReportByTemplate(tCommonViewEditForm* Form, TControl* Button,
                                                       std::string ReportFileName,
                                                       std::string TemplateFileName)
    : TFHExecuteReport(Form, Button, std::move(ReportFileName)),
      TemplateFileName(std::move(TemplateFileName)) {
  KeepFormOpen = true;
}

TFHExecuteReportByTemplate::TFHExecuteReportByTemplate(tCommonViewEditForm* Form,
                                                       const std::string& ButtonCaption,
                                                       std::string ReportFileName,
                                                       std::string TemplateFileName)
    : TFHExecuteReport(Form, ButtonCaption, std::move(ReportFileName)),
      TemplateFileName(std::move(TemplateFileName)) {
  KeepFormOpen = true;
}

void TFHExecuteReportByTemplate::CheckReportFileExists() {
  CheckFilesExist({&ReportFileName, &TemplateFileName});
}

void TFHExecuteReportByTemplate::DoExecute(TDataSet* DataSet) {
  ExecuteRWFReportByTemplate(GetConnection(), Form, DataSet, ReportDir + ReportFileName,
                             TemplateFileName);
}
