#include "app/cards/registry_residence_document.h"

#include "app/cards/frame_choice.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/export/export_types.h"
#include "guestdomain/forms/document_card.h"
#include "guestdomain/forms/person_cards.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/request_list.h"

namespace {

constexpr char kEventDatesReason[] = "1F21EOLJ5";

int32_t IntOf(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FieldByName(Name);
  return field->IsNull() ? 0 : field->AsInteger();
}

void EnsureEditing(TDataSet* DataSet) {
  if (DataSet->State() != dsEdit && DataSet->State() != dsInsert) DataSet->Edit();
}

bool AreResidenceFieldsEmpty(TDataSet* DataSet) {
  for (const std::string& name : RegistryDocResidenceFieldNames) {
    TField* field = DataSet->FieldByName(name);
    if (!field->IsNull() && !field->AsString().empty()) return false;
  }
  return true;
}

}  // namespace

TDBObjectChoice* ResidenceTypeChoice(tCommonViewEditForm* Form) {
  return FrameChoice(Form, "DBEditFrame_ConfirmingDocumentType");
}

TResidenceNeed GetResidenceNeed(TDataSet* DataSet) {
  const int32_t person = IntOf(DataSet, "КодЛица"), document = IntOf(DataSet, "ДокумИГ");
  if (person == 0 || document == 0) return {};
  TCustomConnection* connection = ConnectionOfDataSet(DataSet);
  Variant entryKind;
  GetStateEntryKindByPersonCode(connection, person, entryKind);
  uint8_t type = 0;
  TryGetDocumentType(connection, document, type);
  return {true, !entryKind.IsClear() && entryKind.ToInt64() == kVisaEntryKind &&
                    !IsDocumentTypeInGroup(connection, type, kVisaFreeIdentityGroup)};
}

// --- the validator ---

void TReristryDocumentTypeValidator::DoValidateRecord(TDataSet* DataSet) {
  TFieldValidator::DoValidateRecord(DataSet);
  TField* type = DataSet->FieldByName("КодВидДок");
  if (type->IsNull() || type->AsInteger() == 0) {
    if (GetResidenceNeed(DataSet).VisaNeeded) TRequiredFieldValidator::ValidateField(type);
    return;
  }
  if (type->AsInteger() == kVisaDocumentType) return;
  TCustomConnection* connection = ConnectionOfDataSet(DataSet);
  const bool stateless =
      GetStateByPersonCode(connection, IntOf(DataSet, "КодЛица")) == kStatelessState;
  if (!IsDocumentTypeInGroup(connection, static_cast<uint8_t>(type->AsInteger()),
                             stateless ? kStatelessResidenceGroup : kForeignResidenceGroup)) {
    throw EAbortValidation(Format(_SResidenceTypeNotAllowed, stateless ? "ЛБГ" : "ИГ"), type);
  }
}

// --- the type's preset ---

TFHConfirmingDocumentTypeRequest::TFHConfirmingDocumentTypeRequest(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using S = TFHConfirmingDocumentTypeRequest;
  new TReristryDocumentTypeValidator(GetRecordController());
  for (const char* name : {"КодЛица", "ДокумИГ"}) {
    new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), name, kAllChangeTypes,
                                           TValueChangedEvent::Bind<&S::PartyChanged>(this));
  }
  InstallEventHandler(GetConnection(), kEvFinishTransaction,
                      TComEventHandler::Bind<&S::hnd_FinishTransaction>(this));
}

void TFHConfirmingDocumentTypeRequest::UpdateChoiceList() {
  TDataSet* data = GetDataSet();
  const int32_t person = IntOf(data, "КодЛица");
  std::string limits;
  if (person != 0) {
    const bool stateless = GetStateByPersonCode(GetConnection(), person) == kStatelessState;
    limits = GetSelectStr("КодГруппы", slEqual,
                          stateless ? kStatelessResidenceGroup : kForeignResidenceGroup,
                          GetTransferInfo({"S_DOCUM", "КодВидДок", "КодВидДок", "GR_DOC"}));
    if (!GetResidenceNeed(data).VisaNeeded) {
      limits += GetSelectStr("КодВидДок", slNotEqual, kVisaRegimeOnlyType);
    }
  }
  SetFrameChoiceRequest(Form, "DBEditFrame_ConfirmingDocumentType", kResidenceTypesRequest,
                        "S_DOCUM", limits);
}

void TFHConfirmingDocumentTypeRequest::Evaluate(bool UserChange) {
  TDataSet* data = GetDataSet();
  if (!data->Active()) return;
  UpdateChoiceList();
  if (!UserChange && data->State() != dsInsert) return;
  const TResidenceNeed need = GetResidenceNeed(data);
  if (!need.Known) return;
  TField* type = data->FieldByName("КодВидДок");
  const bool typed = !type->IsNull() && type->AsInteger() != 0;
  if (!typed && need.VisaNeeded) {
    EnsureEditing(data);
    type->SetAsInteger(kVisaDocumentType);
  } else if (typed && AreResidenceFieldsEmpty(data)) {
    EnsureEditing(data);
    type->Clear();
  }
}

void TFHConfirmingDocumentTypeRequest::PartyChanged(TField*, const Variant&, TChangeType Change) {
  Evaluate(Change == ct_ValueChange);
}

void TFHConfirmingDocumentTypeRequest::hnd_FinishTransaction(TComEvent& Event) {
  PassEvent(Event);
  // A person or document card may have changed the state or the type.
  if (*static_cast<uint8_t*>(Event.Data) == ftmCommit && GetRecordController()->CanChangeRecord() &&
      (IsContextExists(Application(), kPersonCardContext) ||
       IsContextExists(Application(), kDocumentCardContext))) {
    Evaluate(true);
  }
}

// --- event and Ministry documents ---

TFHConfirmingDocumentFields::TFHConfirmingDocumentFields(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using S = TFHConfirmingDocumentFields;
  for (const char* name : {"КодВидДок", "ДатаРегист"}) {
    new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), name, kAllChangeTypes,
                                           TValueChangedEvent::Bind<&S::TypeOrDateChanged>(this));
  }
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&S::hnd_PrepareRecord>(this));
  DisableEventDates();
}

void TFHConfirmingDocumentFields::DisableEventDates() {
  TDataSet* data = GetDataSet();
  if (!data->Active()) return;
  const bool eventDocument = IntOf(data, "КодВидДок") == kEventDocumentType;
  for (const char* name : {"ДействС", "СрокДейств"}) {
    SetFieldEnabled(this, kEventDatesReason, data->FieldByName(name), !eventDocument);
  }
}

int TFHConfirmingDocumentFields::CountCoveringEvents(TDateTime& From, TDateTime& To) {
  TField* registered = GetDataSet()->FieldByName("ДатаРегист");
  int found = 0;
  if (registered->IsNull()) return found;
  const TDateTime day = registered->AsDateTime();
  Owned<TDataSet> events(SelectByReqStr(GetConnection(), "S_EVENT",
                                        GetSelectStrByDateTime("Дата с", slLessEqual, day) +
                                            GetSelectStrByDateTime("Дата по", slGreatEqual, day)));
  for (events->First(); !events->Eof() && found < 2; events->Next(), ++found) {
    From = events->FieldByName("Дата с")->AsDateTime();
    To = events->FieldByName("Дата по")->AsDateTime();
  }
  return found;
}

void TFHConfirmingDocumentFields::TypeOrDateChanged(TField* Field, const Variant&,
                                                    TChangeType Change) {
  DisableEventDates();
  TDateTime from = 0, to = 0;
  const bool dateChanged = Field->FieldName() == "ДатаРегист";
  int found = -1;
  if (dateChanged) {
    // Type 37 is offered only while exactly one event covers the date.
    found = CountCoveringEvents(from, to);
    SetFrameChoiceRequest(
        Form, "DBEditFrame_ConfirmingDocumentType", kNoEventDocumentRequest, "S_DOCUM",
        found == 1 ? "" : GetSelectStr("КодВидДок", slNotEqual, kEventDocumentType));
  }
  if (Change != ct_ValueChange) return;
  TDataSet* data = GetDataSet();
  const int32_t type = IntOf(data, "КодВидДок");
  if (type == kEventDocumentType) {
    // The one event that covers the registration date gives the dates.
    if (found < 0) found = CountCoveringEvents(from, to);
    TField* validFrom = data->FieldByName("ДействС");
    TField* validTo = data->FieldByName("СрокДейств");
    if (found == 1) {
      validFrom->SetAsDateTime(from);
      validTo->SetAsDateTime(to);
    } else {
      validFrom->Clear();
      validTo->Clear();
    }
  } else if (type == kForeignMinistryType) {
    data->FieldByName("КемВыдан")->SetAsString(kForeignMinistryIssuer);
    data->FieldByName("Срок")->SetAsInteger(kForeignMinistryTerm);
  }
}

void TFHConfirmingDocumentFields::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  DisableEventDates();
}

// --- the visa-regime type's warning ---

TFHConfirmingDocumentChoiceValidator::TFHConfirmingDocumentChoiceValidator(
    tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using S = TFHConfirmingDocumentChoiceValidator;
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), "КодВидДок", kAllChangeTypes,
                                         TValueChangedEvent::Bind<&S::TypeChanged>(this));
  if (TDBObjectChoice* choice = ResidenceTypeChoice(Form)) {
    InstallEventHandler(choice, kEvDBObjectChoiceValidate,
                        TComEventHandler::Bind<&S::hnd_ValidateChoice>(this));
  }
}

std::string TFHConfirmingDocumentChoiceValidator::VisaRegimeWarning() {
  const int32_t state = GetStateByPersonCode(GetConnection(), IntOf(GetDataSet(), "КодЛица"));
  if (state == 0) return "";
  Variant name;
  if (!GetFieldByKey(GetConnection(), "S_STATE", "КодГос-ва", state, "РодПадеж", name) ||
      name.IsClear() || name.ToString().empty()) {
    return "";
  }
  return Format(_SVisaRegimeState, name.ToString().c_str());
}

void TFHConfirmingDocumentChoiceValidator::TypeChanged(TField* Field, const Variant&, TChangeType) {
  remembered_ = Field->AsVariant();
}

void TFHConfirmingDocumentChoiceValidator::hnd_ValidateChoice(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_DBObjectChoice_Validate*>(Event.Data);
  TField* chosen = data->DataSet->FieldByName("КодВидДок");
  if (chosen->IsNull() || chosen->AsInteger() != kVisaRegimeOnlyType) return;
  if (!remembered_.IsClear() && !remembered_.IsNull() &&
      remembered_.ToInt64() == kVisaRegimeOnlyType) {
    return;
  }
  MessageBox(os::AnsiToOem(VisaRegimeWarning()), kMbKindWarning | kMbOk);
}
