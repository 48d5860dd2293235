#include "uiframework/forms/closers/modal_post_on_close.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"

tfhFormModalPostOnCloseHelper::tfhFormModalPostOnCloseHelper(TCustomForm* Form,
                                                             TDataSource* DataSource)
    : dataSource_(DataSource) {
  Contract(Form != nullptr && DataSource != nullptr,
           "Помощнику закрытия модальной формы нужны форма и источник данных");
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Form, kEvFormClose,
                      TComEventHandler::Bind<&tfhFormModalPostOnCloseHelper::hnd_Close>(this));
  InstallEventHandler(
      DataSource, kEvBeforeFree,
      TComEventHandler::Bind<&tfhFormModalPostOnCloseHelper::hnd_DataSourceFree>(this));
}

void tfhFormModalPostOnCloseHelper::hnd_DataSourceFree(TComEvent&) { dataSource_ = nullptr; }

void tfhFormModalPostOnCloseHelper::hnd_Close(TComEvent& event) {
  PassEvent(event);  // the form's own close handling first
  auto* close = static_cast<TEvent_Form_Close*>(event.Data);
  if (dataSource_ == nullptr || close->Action == caNone) return;
  TDataSet* dataSet = dataSource_->DataSet();
  if (dataSet == nullptr || !dataSet->Active()) return;
  TDataSetState state = dataSource_->State();
  if (state != dsEdit && state != dsInsert && state != dsSetKey) return;
  switch (close->Form->ModalResult()) {
    case mrOk:
      dataSet->Post();
      break;
    case mrCancel:
      dataSet->Cancel();
      break;
    default:
      break;
  }
}
