#include "dbui/forms/choice_positioning.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/db_object_choice.h"

namespace {

void hnd_PrepareChoiceBrowser(void*, TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(Event.Data);
  Contract(data->Browser != nullptr && data->Browser->GetDataSet() != nullptr,
           "Окно выбора без списка или набора данных");
  auto* table = As<TMeridDB_Table>(data->Browser->GetDataSet());
  if (data->IsMultiChoice || table == nullptr) return;
  new TDataSetPositionAfterOpenHandler(data->Choice, table);
}

}  // namespace

TDataSetPositionAfterOpenHandler::TDataSetPositionAfterOpenHandler(TDBObjectChoice* Choice,
                                                                   TMeridDB_Table* DataSet)
    : choice_(Choice), dataSet_(DataSet) {
  InstallEventHandler(
      DataSet, kEvAfterOpen,
      TComEventHandler::Bind<&TDataSetPositionAfterOpenHandler::hnd_AfterOpen>(this));
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TDataSetPositionAfterOpenHandler::hnd_AfterOpen(TComEvent& Event) {
  PassEvent(Event);
  TField* field = choice_->Field();
  if (field == nullptr || field->IsNull()) return;
  dataSet_->PositionOnMainkeyvalue(field->Value());
}

void InstallChoicePositioning(bool Install) {
  SetupAppEventHandler(kEvAppPrepareChoiceBrowser, ProcToEventHandler(&hnd_PrepareChoiceBrowser),
                       Install);
}
