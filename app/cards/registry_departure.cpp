#include "app/cards/registry_departure.h"

#include <cmath>

#include "app/cards/departure_check.h"
#include "app/cards/input_date_time.h"
#include "app/cards/registry_field_rules.h"
#include "app/records/record_locks.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/input/record_control.h"

namespace {

TDateTime ValueOf(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FieldByName(Name);
  return field->IsNull() ? 0 : field->AsDateTime();
}

TDateTime ValueOf(const Variant& Value) { return Value.IsClear() ? 0 : Value.ToDateTime(); }

void Put(TField* Field, const Variant& Value) {
  if (Value.IsClear()) {
    Field->Clear();
  } else {
    Field->SetAsDateTime(Value.ToDateTime());
  }
}

}  // namespace

TFHButtonUnregister::TFHButtonUnregister(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      button_(As<TButton>(FindComponentByName(Form, "Button_UNREG", true))),
      action_(As<TAction>(FindComponentByName(Form, "Action_Unreg", true))) {
  using S = TFHButtonUnregister;
  button_->SetOnClick(TNotifyEvent::Bind<&S::ButtonClick>(this));
  InstallEventHandler(action_, kEvActionExecute, TComEventHandler::Bind<&S::hnd_Execute>(this));
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&S::hnd_PrepareRecord>(this));
  UpdateState();
}

void TFHButtonUnregister::UpdateState() {
  TDataSet* data = GetDataSet();
  if (!data->Active()) return;
  action_->SetCaption(data->FieldByName("ДатаУбытия")->IsNull() ? _SDepartureFill
                                                                : _SDepartureChange);
  TField* key = data->FieldByName("КодРегистр");
  const int32_t registration = key->IsNull() ? 0 : key->AsInteger();
  action_->SetEnabled(
      !GetRecordController()->ViewOnly() &&
      !IsRegistrationExportLockedForType(GetConnection(), registration, kDepartureExportType) &&
      !IsRegistrationUserLocked(GetConnection(), registration));
  button_->SetCaption(action_->Caption());
  button_->SetEnabled(action_->Enabled());
}

void TFHButtonUnregister::ButtonClick(TObject*) { action_->Execute(); }

void TFHButtonUnregister::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  Execute();
}

void TFHButtonUnregister::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateState();
}

void TFHButtonUnregister::Execute() {
  TDataSet* data = GetDataSet();
  bool posted = false;
  if (data->State() == dsEdit || data->State() == dsInsert) {
    data->set_Attr(kCommandPostAttr, true);
    try {
      WrappedPost(data);
    } catch (...) {
      data->DeleteAttr(kCommandPostAttr);
      throw;
    }
    data->DeleteAttr(kCommandPostAttr);
    posted = true;
  }
  const TDateTime now = Now();
  TField* dateField = data->FieldByName("ДатаУбытия");
  TField* timeField = data->FieldByName("ВремяУбыт");
  Variant date = dateField->IsNull() ? Variant(std::floor(now)) : dateField->AsVariant();
  Variant time = timeField->IsNull() ? Variant(now - std::floor(now)) : timeField->AsVariant();
  TDepartureInput input;
  input.Registered = ValueOf(data, "ДатаРегист");
  input.Validity = ValueOf(data, "СрокДейств");
  input.Stay = ValueOf(data, "СрокПребыв");
  const auto check = [&](const Variant& Date, const Variant& Time) {
    input.Date = ValueOf(Date);
    input.Time = ValueOf(Time);
    const TDepartureVerdict verdict = CheckDeparture(input, Now());
    if (verdict.Message.empty()) return dtcAccept;
    if (!verdict.Warning) {
      MessageBox(os::AnsiToOem(verdict.Message), kMbKindError | kMbOk);
      return static_cast<TDateTimeCheckResult>(verdict.Answer);
    }
    return MessageBox(os::AnsiToOem(verdict.Message), kMbKindWarning | kMbOkCancel) == kMbResultOk
               ? dtcAccept
               : dtcDate;
  };
  if (!InputDateTime(_SDeparturePrompt, date, time, check)) return;

  data->DisableControls();
  try {
    const Owned<TDataSet> record(CreateDataSet(GetConnection(), "REGISTRY", nullptr, false));
    SyncByRecId(record.get(), GetDataSetRecId(data));
    if (record->Active() && !record->IsEmpty()) {
      record->Edit();
      Put(record->FieldByName("ДатаУбытия"), date);
      Put(record->FieldByName("ВремяУбыт"), time);
      TField* planned = record->FieldByName("ДатаУбытПл");
      if (!date.IsClear() && planned->IsNull()) planned->SetAsDateTime(date.ToDateTime());
      WrappedPost(record.get());
    }
  } catch (...) {
    data->EnableControls();
    throw;
  }
  data->EnableControls();
  if (posted && !GetRecordController()->RecordReadOnly()) {
    SetDataSetForceModified(data);
  } else if (data->State() == dsBrowse) {
    RequeryDataSet(data);
  }
  UpdateState();
}
