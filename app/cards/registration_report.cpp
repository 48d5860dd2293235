#include "app/cards/registration_report.h"

#include "app/cards/registry_field_rules.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/controls.h"
#include "uiframework/input/record_control.h"

TFHExecuteRegistrationReport::TFHExecuteRegistrationReport(tCommonViewEditForm* Form,
                                                           std::string TemplateName,
                                                           std::string ReportName, TControl* Button)
    : TFHExecuteReportByTemplate(Form, Button, std::move(ReportName), std::move(TemplateName)) {
  InstallEventHandler(
      GetRecordController(), kEvPrepareRecord,
      TComEventHandler::Bind<&TFHExecuteRegistrationReport::hnd_PrepareRecord>(this));
  this->Button()->SetEnabled(TFHExecuteRegistrationReport::CanExecute());
}

bool TFHExecuteRegistrationReport::CanExecute() { return !GetRecordController()->ViewOnly(); }

void TFHExecuteRegistrationReport::UpdateButton() { Button()->SetEnabled(CanExecute()); }

void TFHExecuteRegistrationReport::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateButton();
}

void TFHExecuteRegistrationReport::Execute() {
  TDataSet* ds = GetDataSet();
  ds->AddAttr(kCommandPostAttr);
  try {
    TFHExecuteReportByTemplate::Execute();
  } catch (...) {
    ds->DeleteAttr(kCommandPostAttr);
    throw;
  }
  ds->DeleteAttr(kCommandPostAttr);
}
