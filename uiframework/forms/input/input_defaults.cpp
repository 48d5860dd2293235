/*
 * Answers two application-wide events with defaults: which controller an edit frame gets, and
 * whether its field may be edited or inserted. Both handlers write their answer into the event's
 * data, and InstallInputDefaults adds or removes them together with the blob content detection and
 * document views.
 */
#include "uiframework/forms/input/input_defaults.h"

#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_intf.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/input/blob_controller.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/boolean_controller.h"
#include "uiframework/forms/input/common_controller.h"
#include "uiframework/forms/input/document_views.h"
#include "uiframework/input/record_control.h"

namespace {

void DefaultInputController(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_InputController*>(event.Data);
  // A controller made by an earlier handler is kept, and a frame without a field gets none.
  if (data->Controller != nullptr || data->Frame == nullptr || data->Frame->Field() == nullptr)
    return;
  if (data->Frame->Field()->DataType() == ftBoolean)
    data->Controller = new TBooleanController(data->Frame);
  else if (IsBLOBField(data->Frame->Field()))
    data->Controller = new TBLOBController(data->Frame);
  else
    data->Controller = new TCommonController(data->Frame);
}

// A field its schema keeps secret (a password hash) is set only by the code
// that owns it, never typed into a card or shown there.
bool IsSecretDataSetField(TField* Field) {
  // A field counts as secret only when its dataset leads to a schema that says so; without a
  // dataset or schema the answer is false.
  TSchemaDef* schema = nullptr;
  TDataSet* dataSet = Field->DataSet();
  return dataSet != nullptr && TryExtractSchemaDef(dataSet, schema) &&
         IsSecretField(schema, GetTableName(dataSet), Field->FieldName());
}

void DefaultEnableRules(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DBFieldEnableRules*>(event.Data);
  ComPtr<IFieldSpec> spec;
  if (data->Field == nullptr || !TryExtractFieldSpec(data->Field, spec)) return;
  bool canInput = spec->GetCanInput();
  // A field that allows input but no editing can thus still be filled in on an existing record
  // while it is required and null; once it has a value, Edit turns false.
  data->Edit = spec->GetCanEdit() || (canInput && spec->GetIsNotNull() && data->Field->IsNull());
  data->Insert = canInput;
  // The schema is searched only when a rule would otherwise allow typing.
  if ((data->Edit || data->Insert) && IsSecretDataSetField(data->Field)) {
    data->Edit = false;
    data->Insert = false;
  }
}

}  // namespace

void InstallInputDefaults(bool Install) {
  auto controller = ProcToEventHandler(&DefaultInputController);
  auto rules = ProcToEventHandler(&DefaultEnableRules);
  InstallBLOBContentDetection(Install);
  InstallDocumentViews(Install);
  if (Install) {
    InstallAppEventHandler(kEvCreateInputController, controller);
    InstallAppEventHandler(kEvDBFieldEnableRules, rules);
  } else {
    RemoveAppEventHandler(kEvCreateInputController, controller);
    RemoveAppEventHandler(kEvDBFieldEnableRules, rules);
  }
}
