#include "app/cards/registry_printing.h"

#include <cmath>
#include <filesystem>

#include "app/cards/registry_field_rules.h"
#include "app/records/record_locks.h"
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/record_control.h"
#include "uiframework/reports/report_by_template.h"

namespace {

constexpr char kReportFolder[] = "WRW";

int32_t RegistrationOf(TDataSet* DataSet) {
  TField* key = DataSet->FieldByName("КодРегистр");
  return key->IsNull() ? 0 : key->AsInteger();
}

}  // namespace

TFHPrintUVEDOML::TFHPrintUVEDOML(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      button_(As<TButton>(FindComponentByName(Form, "Button_PrintUVEDOML", true))) {
  button_->SetOnClick(TNotifyEvent::Bind<&TFHPrintUVEDOML::ButtonClick>(this));
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHPrintUVEDOML::hnd_PrepareRecord>(this));
  UpdateState();
}

void TFHPrintUVEDOML::UpdateState() {
  TDataSet* data = GetDataSet();
  if (!data->Active()) return;
  button_->SetEnabled(!GetRecordController()->ViewOnly() &&
                      !IsRegistrationUserLocked(GetConnection(), RegistrationOf(data)));
}

void TFHPrintUVEDOML::ButtonClick(TObject*) { Print(); }

void TFHPrintUVEDOML::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateState();
}

void TFHPrintUVEDOML::Print() {
  TCustomConnection* connection = GetConnection();
  std::string folder = GetStorageDir(kReportFolder, connection);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  for (const char* name : {kNotificationReport, kNotificationTemplate}) {
    if (!std::filesystem::exists(folder + name)) throw EError(Format(_SReportFileMissing, name));
  }
  TDataSet* data = GetDataSet();
  if (!GetRecordController()->RecordReadOnly()) SetDataSetForceModified(data);
  if (data->Modified()) {
    data->AddAttr(kCommandPostAttr);
    try {
      WrappedPost(data);
    } catch (...) {
      data->DeleteAttr(kCommandPostAttr);
      throw;
    }
    data->DeleteAttr(kCommandPostAttr);
  }
  // The date and the time of the print come from one moment.
  const TDateTime now = Now();
  const Owned<TDataSet> record(CreateDataSet(connection, "REGISTRY", nullptr, false));
  SyncByRecId(record.get(), GetDataSetRecId(data));
  Contract(record->Active() && !record->IsEmpty(), "The printed registration exists");
  record->Edit();
  record->FieldByName("ДатаПечати")->SetAsDateTime(std::floor(now));
  record->FieldByName("ВремяПечат")->SetAsDateTime(now - std::floor(now));
  WrappedPost(record.get());
  RequeryDataSet(data);
  // The notice of this registration alone: the report runs over a dataset
  // that holds only its record.
  const Owned<TDataSet> printed(OpenEmptyTable(connection, "REGISTRY"));
  SyncByRecId(printed.get(), GetDataSetRecId(data));
  if (ExecuteRWFReportByTemplate(connection, Form, printed.get(), folder + kNotificationReport,
                                 kNotificationTemplate)) {
    Form->Close();
  }
}

bool TFHExecuteUnregNotification::CanExecute() {
  return TFHExecuteRegistrationReport::CanExecute() &&
         !IsRegistrationUserLocked(GetConnection(), RegistrationOf(GetDataSet()));
}
