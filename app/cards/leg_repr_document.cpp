#include "app/cards/leg_repr_document.h"

#include "app/cards/document_filter_plugin.h"
#include "app/cards/registry_number_validators.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "guestdomain/cards/person_document_dates.h"
#include "guestdomain/forms/legal_representative_switch.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/virtual_fields.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/record_control.h"

namespace {

struct TRepresentedSide {
  const char* PersonField;
  const char* Registrations;
  const char* LinkField;
  const char* DocumentField;
};
constexpr TRepresentedSide kForeignSide = {"КодЛица", "REGISTRY", "СвязьИГ", "ДокумИГ"};
constexpr TRepresentedSide kRussianSide = {"КодЛицаРФ", "REG_RF", "СвязьРФ", "ДокумРФ"};
// A registration with this link is the person's own.
constexpr int32_t kOwnDocumentLink = 1;

TDataSet* CategoryDataSet(TComponent* Form) {
  TVirtualFieldsLink* link = GetRepresentativeCategoryVirtualFieldsLink(Form);
  Contract(link != nullptr && link->VirtualFieldsDataSource() != nullptr,
           "Нет категории законного представителя");
  return link->VirtualFieldsDataSource()->DataSet();
}

bool IsForeign(TComponent* Form) {
  TField* flag = CategoryDataSet(Form)->FieldByName(kRepresentativeCategoryFlag);
  return flag->IsNull() || flag->AsBoolean();
}

bool HasValue(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FieldByName(Name);
  return !field->IsNull() && !field->AsString().empty();
}

std::string DocumentsOfPerson(const TRepresentedSide& Side, int32_t Person) {
  const std::string represents =
      GetSelectStr(Side.PersonField, slEqual, Person,
                   GetTransferInfo({"DOCUMENT", "КодДокум", "КодДокум", "LEG_REPR"}));
  const std::string owns = GetListSelects(
      opAnd, false,
      GetSelectStr(Side.PersonField, slEqual, Person) +
          GetSelectStr(Side.LinkField, slEqual, kOwnDocumentLink),
      GetTransferInfo({"DOCUMENT", "КодДокум", Side.DocumentField, Side.Registrations}));
  return GetListSelects(opOr, false, represents + owns);
}

void AttachToCard(TComEvent& Event) {
  auto* form = As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
  if (form == nullptr) return;
  new TFHLegReprDocumentByPersonFilter(form);
  new TFH_LegLepr_RepresentativeCategory(form);
}

void AttachToController(TComEvent& Event) {
  AddLegReprDocumentValidators(static_cast<TEvent_RecordController*>(Event.Data)->Controller);
}

const bool kRegistered =
    (RegisterEventSlot("CardHandlers_LEG_REPR", &AttachToCard),
     RegisterEventSlot("LegReprDocumentValidators", &AttachToController), true);

}  // namespace

TFHLegReprDocumentByPersonFilter::TFHLegReprDocumentByPersonFilter(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  TDBEditFrame* frame = FindEditFrameByFieldName(Form, "КодДокум", GetDataSet());
  auto* choice = frame != nullptr ? As<TDBObjectChoice>(frame->GetControl()) : nullptr;
  Contract(choice != nullptr, "Документ законного представителя выбирается без выбора объекта");
  CategoryDataSet(Form);
  InstallEventHandler(
      choice, kEvPrepareChoiceBrowser,
      TComEventHandler::Bind<&TFHLegReprDocumentByPersonFilter::hnd_PrepareChoice>(this));
}

void TFHLegReprDocumentByPersonFilter::hnd_PrepareChoice(TComEvent& Event) {
  PassEvent(Event);
  TTableBrowser* browser =
      static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(Event.Data)->Browser;
  const TRepresentedSide& side = IsForeign(Form) ? kForeignSide : kRussianSide;
  TField* person = GetDataSet()->FieldByName(side.PersonField);
  AddReqStr(browser->GetDataSet(), kLegReprDocumentsRequest,
            person->IsNull() ? std::string() : DocumentsOfPerson(side, person->AsInteger()));
  new TDocumentFilterPluginCreator(browser, kLegReprDocumentsRequest);
}

TFH_LegLepr_RepresentativeCategory::TFH_LegLepr_RepresentativeCategory(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  new TFHDataSetFieldValueChangeNotifier(
      this, CategoryDataSet(Form), kRepresentativeCategoryFlag, ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&TFH_LegLepr_RepresentativeCategory::CategoryChanged>(this));
}

void TFH_LegLepr_RepresentativeCategory::CategoryChanged(TField*, const Variant&, TChangeType) {
  TDataSet* data = GetDataSet();
  // The flag also follows the record when the card moves; only a change
  // made while the record is edited is the user's.
  if (data->State() != dsEdit && data->State() != dsInsert) return;
  if (HasValue(data, "КодДокум") && (HasValue(data, "КодЛица") || HasValue(data, "КодЛицаРФ"))) {
    data->FieldByName("КодДокум")->Clear();
  }
}

void TFVLegalRepresentativeDocument::DoValidateField(TField* Field, bool Interactive,
                                                     bool WholeRecord) {
  TDataSet* data = Field->DataSet();
  if (Field->FieldName() == "КодДокум" && !Field->IsNull() && HasValue(data, "КодЛица") &&
      !CanDocumentBeOwned(ConnectionOfDataSet(data), data->FieldByName("КодЛица")->AsInteger(),
                          Field->AsInteger())) {
    throw EAbortValidation(_SDocumentOfAnotherPerson, Field);
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

void AddLegReprDocumentValidators(TDataSetRecordController* Controller) {
  new TFVLegalRepresentativeDocument(Controller);
  new TFVBasePersonDocumentDates(Controller, "PERSON", "КодЛица", "КодЛица", "КодДокум");
  new TFVBasePersonDocumentDates(Controller, "PERS_RF", "КодЛицаРФ", "КодЛицаРФ", "КодДокум");
  new TFVRussianPersonDocumentDatesByAge(Controller, "PERS_RF", "КодЛицаРФ", "КодЛицаРФ",
                                         "КодДокум");
}
