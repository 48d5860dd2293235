#include "uiframework/forms/cards/form_rec_notify.h"

#include "core/bus/bus.h"
#include "uiframework/input/record_control.h"

TFHOpenRecInFormNotifier::TFHOpenRecInFormNotifier(TForm* Form, TDataSet* DataSet)
    : Form(Form), Controller(GetRecordController(DataSet)) {
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Controller, kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHOpenRecInFormNotifier::hnd_PrepareRecord>(this));
  Notify();
}

void TFHOpenRecInFormNotifier::hnd_PrepareRecord(TComEvent& event) {
  PassEvent(event);
  Notify();
}

void TFHOpenRecInFormNotifier::Notify() {
  TDataSet* dataSet = Controller->DataSet();
  if (!dataSet->Active() || dataSet->IsEmpty() || dataSet->State() == dsInsert) return;
  TEvent_RecordInForm data{Form, Controller};
  SendEvent(GetAppEventList(), kEvRecordInForm, &data);
}
