/*
 * Decides whether the key in a chooser's field may stand, for a candidate not yet stored and for
 * the field's present value. A candidate is put into the field, checked through the record
 * controller and taken out again. The validator looks the record up by its key, then sends an
 * event to the chooser, from there to the application list, and last to a check against the
 * chooser's requests. A refusal travels as EAbortValidation, which the candidate path turns into a
 * hint.
 */
#include "uiframework/forms/choice/choice_validation.h"

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/input/meaning_lookup.h"
#include "uiframework/forms/shell/hint_window.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/request_list.h"

namespace {

// The default check of a named record: the key must satisfy every request
// of the chooser's list.
void DefaultKeyCheck(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DBObjectChoice_Validate*>(event.Data);
  TDBObjectChoice* choice = data->Choice;
  TField* field = choice->Field();
  Owned<TDataSet> ds(CreateTable(data->Connection, choice->TableName));
  TRequestList* requests = choice->RequestList();
  // The dataset gets copies, so the chooser's list keeps its own requests. With a request "hidden
  // = false" in the list and the key 7, the dataset asks for both together and comes back empty
  // when record 7 is hidden.
  for (int i = 0; i < requests->Count(); ++i)
    AddDataSetRequest(ds.get(), requests->Get(i), CopyReq(requests->GetObject(i)));
  AddReqStr(ds.get(), kChoiceKeyRequest, GetSelectStr(choice->KeyName, slEqual, field));
  new TDSHFieldsFilter(ds.get(), {choice->KeyName});
  ds->Open();
  if (ds->IsEmpty())
    throw EAbortValidation(Format(_SMeaningNotFound, field->DisplayName().c_str()), field);
}

}  // namespace

void ValidateDBObjectChoiceValue(const Variant& Value, TField* Field, TControl* Control) {
  TDataSet* ds = Field->DataSet();
  if (ds->State() != dsEdit && ds->State() != dsInsert && ds->State() != dsSetKey) ds->Edit();
  const Variant saved = Field->AsVariant();
  try {
    Field->SetAsVariant(Value);
    GetRecordController(ds)->ValidateField(Field, false, Control);
  } catch (const EAbortValidation& e) {
    Field->SetAsVariant(saved);
    AbortWithHint(Control, e.Message(), true);
  } catch (...) {
    Field->SetAsVariant(saved);
    throw;
  }
  // An accepted value is taken out as well: storing it is left to the caller. The dataset stays in
  // the edit state entered above.
  Field->SetAsVariant(saved);
}

TDBObjectChoiceFieldValidator::TDBObjectChoiceFieldValidator(TDataSetRecordController* Controller,
                                                             TDBObjectChoice* Choice)
    : TFieldValidator(Controller), choice_(Choice) {
  // A chooser rebuilt with its frame leaves a validator of a chooser that is
  // gone: it goes with it.
  InstallEventHandler(choice_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TDBObjectChoiceFieldValidator::~TDBObjectChoiceFieldValidator() {
  // The validator may go before its chooser, whose free event would then call a destroyed object.
  RemoveEventHandler(choice_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TDBObjectChoiceFieldValidator::DoValidateField(TField* Field, bool Interactive, bool) {
  TCustomConnection* connection = choice_->Connection();
  if (Field != choice_->Field() || connection == nullptr || !IsFieldEnabled(Field)) return;
  // A table that cannot be read cannot confirm a key: the stored one stands.
  if (choice_->Unreadable()) return;
  CheckKey(connection, Field, Interactive);
  // Reached only when CheckKey did not raise, so a refused key stays marked and is checked again
  // next time.
  choice_->SetModified(false);
}

void TDBObjectChoiceFieldValidator::CheckKey(TCustomConnection* connection, TField* Field,
                                             bool Interactive) {
  const std::string notFound = Format(_SMeaningNotFound, Field->DisplayName().c_str());
  TDBMeaningEdit* meaning = choice_->MeaningEdit();
  if (Field->IsNull()) {
    // Text without a key means that the typed meaning led to no record; an empty text with a null
    // field is simply an empty value and passes.
    if (meaning != nullptr && !meaning->Text().empty()) {
      const std::string error = meaning->LookupError();
      throw EAbortValidation(error.empty() ? notFound : error, Field);
    }
    return;
  }
  // The look-up is spared for an untouched key, but not when it was chosen anew or the record is
  // preposted.
  if (!IsFieldChanged(Field) && !choice_->Modified() &&
      RecordController()->PrepostState() != prepost_Preposted)
    return;
  Owned<TDataSet> record(SelectByReqStr(connection, choice_->TableName,
                                        GetSelectStr(choice_->KeyName, slEqual, Field)));
  if (record->IsEmpty()) {
    // An accepted wrong key ends the check here: with no record to show, the event below is not
    // sent.
    if (!AllowWrongKeyValue) throw EAbortValidation(notFound, Field);
    return;
  }
  TEvent_DBObjectChoice_Validate data{connection, choice_, record.get(), Interactive};
  SendEventEx(choice_, kEvDBObjectChoiceValidate, &data,
              ProcToEventHandler([](void*, TComEvent& event) {
                SendEventEx(GetAppEventList(), kEvAppDBObjectChoiceValidate, event.Data,
                            ProcToEventHandler(&DefaultKeyCheck));
              }));
}
