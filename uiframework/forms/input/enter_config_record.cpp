#include "uiframework/forms/input/enter_config_record.h"

#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/input/contexts.h"

TEnterConfigRecord::TEnterConfigRecord(TCustomConnection* Connection, std::string Layout,
                                       tIARecord* Record)
    : TEnterRecordHandler(Connection, Record), layout_(std::move(Layout)) {}

void TEnterConfigRecord::CreateForm(const std::string& Caption) {
  DataSource()->SetName(kConfigDataSourceName);
  auto* layout = As<TControl>(LoadComponent(nullptr, layout_, {DataSource()}));
  if (layout == nullptr) throw EInvalidCast();
  TCustomForm* form = nullptr;
  try {
    form = BuildSimpleDialogWithFrame(layout, Caption);
  } catch (...) {
    FreeObject(layout);
    throw;
  }
  SetForm(form);
  AddContext(form, kConfigDialogContext);
}
