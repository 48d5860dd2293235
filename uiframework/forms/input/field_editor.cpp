#include "uiframework/forms/input/field_editor.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/table_factory.h"
#include "descriptions/schema/display_widths.h"
#include "descriptions/schema/schema_items.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/checklst.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/control_focus.h"
#include "uiframework/forms/forms_module.h"

namespace {

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm",   "TGroupBox", "TRadioButton", "TComboBox",
                                         "TLabel",  "TEdit",     "TCheckBox",    "TCheckListBox",
                                         "TButton", "TAction",   "TActionList"};
  return classes;
}

// The alignment list: left, centre, right.
int AlignmentIndex(TAlignment Value) {
  return Value == taCenter ? 1 : Value == taRightJustify ? 2 : 0;
}
TAlignment AlignmentOf(int Index) {
  return Index == 1 ? taCenter : Index == 2 ? taRightJustify : taLeftJustify;
}

bool IsIntegerType(int Type) {
  return Type == indShortInt || Type == indByte || Type == indInteger || Type == indWord ||
         Type == indLongInt || Type == indLargeInt;
}
bool IsFloatType(int Type) {
  return Type == indSingle || Type == indReal || Type == indComp || Type == indDouble ||
         Type == indExtended || Type == indBcd || Type == indFMTBcd;
}
bool IsTextType(int Type) { return Type == indASCII || Type == indStr; }

void Enable(std::initializer_list<TControl*> Controls, bool Value) {
  for (TControl* control : Controls) control->SetEnabled(Value);
}

int32_t Number(TEdit* Edit) { return StrToInt(Edit->Text()); }

// Focuses Control and raises Message.
[[noreturn]] void Refuse(TWinControl* Control, const char* Message) {
  SelectControl(Control);
  throw EError(Message);
}

}  // namespace

TFieldEditorForm::TFieldEditorForm(TComponent* AOwner) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, FormsModule(), kFieldEditorForm, FormClasses());
  manual_ = FindComponentOfClass<TRadioButton>(this, "RadioButton_AddManualy");
  fromDescriptor_ = FindComponentOfClass<TRadioButton>(this, "RadioButton_AddFromDescriptor");
  domainList_ = FindComponentOfClass<TComboBox>(this, "ComboBox_DomainList");
  name_ = FindComponentOfClass<TEdit>(this, "Edit_Name");
  description_ = FindComponentOfClass<TEdit>(this, "Edit_Description");
  alignment_ = FindComponentOfClass<TComboBox>(this, "ComboBox_Alignment");
  typeId_ = FindComponentOfClass<TComboBox>(this, "ComboBox_TypeId");
  size_ = FindComponentOfClass<TEdit>(this, "Edit_Size");
  displayWidth_ = FindComponentOfClass<TEdit>(this, "Edit_DisplayWidth");
  precision_ = FindComponentOfClass<TEdit>(this, "Edit_Precision");
  precisionLabel_ = FindComponentOfClass<TLabel>(this, "Label_Precision");
  posPerPart_ = FindComponentOfClass<TEdit>(this, "Edit_PosPerPart");
  posPerPartLabel_ = FindComponentOfClass<TLabel>(this, "Label_PosPerPart");
  bitsForNetAddr_ = FindComponentOfClass<TEdit>(this, "Edit_BitsForNetAddr");
  bitsForNetAddrLabel_ = FindComponentOfClass<TLabel>(this, "Label_BitsForNetAddr");
  integerFlags_ = FindComponentOfClass<TCheckListBox>(this, "CheckListBox_IntegerFlags");
  alternateName_ = FindComponentOfClass<TEdit>(this, "Edit_AlternateName");
  alternateDescription_ = FindComponentOfClass<TEdit>(this, "Edit_AlternateDescription");
  indexType_ = FindComponentOfClass<TComboBox>(this, "ComboBox_IndexType");
  primaryKey_ = FindComponentOfClass<TCheckBox>(this, "CheckBox_PrimaryKey");
  isNotNull_ = FindComponentOfClass<TCheckBox>(this, "CheckBox_IsNotNull");
  flags_ = FindComponentOfClass<TCheckListBox>(this, "CheckListBox_Flags");
  auto* exit = FindComponentOfClass<TAction>(this, "Action_Exit");
  manualControls_ = {name_, description_, alignment_, displayWidth_, typeId_};

  alignment_->SetItemIndex(0);
  typeId_->SetItemIndex(indNone);
  indexType_->SetItemIndex(IndexType_None);
  for (TRadioButton* radio : {manual_, fromDescriptor_}) {
    InstallEventHandler(radio, kEvControlClick,
                        TComEventHandler::Bind<&TFieldEditorForm::hnd_ModeClick>(this));
  }
  InstallEventHandler(typeId_, kEvControlChange,
                      TComEventHandler::Bind<&TFieldEditorForm::hnd_TypeChange>(this));
  for (TEdit* edit : {size_, displayWidth_}) {
    InstallEventHandler(edit, kEvControlExit,
                        TComEventHandler::Bind<&TFieldEditorForm::hnd_SizeExit>(this));
  }
  InstallEventHandler(primaryKey_, kEvControlClick,
                      TComEventHandler::Bind<&TFieldEditorForm::hnd_PrimaryKeyClick>(this));
  InstallEventHandler(indexType_, kEvControlChange,
                      TComEventHandler::Bind<&TFieldEditorForm::hnd_IndexTypeChange>(this));
  InstallEventHandler(this, kEvFormCloseQuery,
                      TComEventHandler::Bind<&TFieldEditorForm::hnd_CloseQuery>(this));
  InstallEventHandler(exit, kEvActionExecute,
                      TComEventHandler::Bind<&TFieldEditorForm::hnd_Exit>(this));
  SetMode(true);
}

bool TFieldEditorForm::Manual() const { return manual_->Checked(); }

void TFieldEditorForm::SetDBSchemaSpec(ComPtr<IDBSchemaSpec> Value) {
  if (Value.get() == schema_.get()) return;
  schema_ = std::move(Value);
  if (!schema_) return;
  for (int i = 0; i < schema_->GetDomainSpecCount(); ++i) {
    domainList_->Items()->Add(schema_->GetDomainSpec(i)->GetName());
  }
}

void TFieldEditorForm::SetMode(bool Manual) {
  for (TControl* control : manualControls_) control->SetEnabled(Manual);
  domainList_->SetEnabled(!Manual);
  if (Manual) {
    DoSelectTypeId();
    return;
  }
  if (!schema_) throw EFieldEditor_DBSchemaSpecRequired(_SFieldEditorSchemaRequired);
  DoSelectDomain();
}

void TFieldEditorForm::hnd_ModeClick(TComEvent& Event) {
  PassEvent(Event);
  auto* radio = static_cast<TRadioButton*>(EventObject(Event));
  if (radio->Checked()) SetMode(radio == manual_);
}

void TFieldEditorForm::DoSelectDomain() {
  if (!schema_ || domainList_->ItemIndex() < 0) return;
  ComPtr<IDomainSpec> domain;
  if (schema_->TryGetDomainSpecByName(domainList_->Text(), domain)) DomainSpecToForm(domain.get());
}

void TFieldEditorForm::DomainSpecToForm(IDomainSpec* Domain) {
  TDataTypeValues values;
  ComPtr<IDataTypeSpec> type = Domain->GetDataTypeSpec();
  TFieldSpecFactory::DataTypeSpecToValues(type.get(), values);
  name_->SetText(Domain->GetName());
  description_->SetText(Domain->GetDescription(true));
  alignment_->SetItemIndex(AlignmentIndex(Domain->GetAlignment()));
  const int32_t size = IsTextType(values.TypeId) ? values.CharLength : type->GetSize();
  size_->SetText(std::to_string(size));
  displayWidth_->SetText(std::to_string(values.DisplayWidth));
  typeId_->SetItemIndex(values.TypeId);
  DoSelectTypeId();
  const bool integerFlags[4] = {values.ShowNull, values.ShowLeadingNull, values.Summable,
                                values.HasThousandSeparator};
  for (int i = 0; i < 4; ++i) integerFlags_->SetChecked(i, integerFlags[i]);
  precision_->SetText(std::to_string(values.Precision));
  posPerPart_->SetText(std::to_string(values.PosPerPart));
  bitsForNetAddr_->SetText(std::to_string(values.BitsForNetAddr));
}

void TFieldEditorForm::DoSelectTypeId() {
  const int type = typeId_->ItemIndex();
  if (type == indCode) {
    displayWidth_->SetText(std::to_string(GetCodeDisplayWidth(Number(size_), Number(posPerPart_))));
  } else if (type == indRecordId) {
    displayWidth_->SetText(
        std::to_string(GetRecordIdDisplayWidth(Number(size_), Number(bitsForNetAddr_))));
  }
  Enable({posPerPart_, posPerPartLabel_, bitsForNetAddr_, bitsForNetAddrLabel_, integerFlags_,
          precision_, precisionLabel_, displayWidth_, size_},
         false);
  if (!Manual()) return;
  integerFlags_->SetEnabled(IsIntegerType(type) || IsFloatType(type));
  Enable({precision_, precisionLabel_}, IsFloatType(type));
  Enable({posPerPart_, posPerPartLabel_}, type == indCode);
  Enable({bitsForNetAddr_, bitsForNetAddrLabel_}, type == indRecordId);
  const bool sized = IsTextType(type) || type == indCode || type == indRecordId;
  size_->SetEnabled(sized);
  if (!sized) size_->SetText("0");
  displayWidth_->SetEnabled(type != indCode && type != indRecordId);
}

void TFieldEditorForm::hnd_TypeChange(TComEvent& Event) {
  PassEvent(Event);
  DoSelectTypeId();
}

void TFieldEditorForm::CheckDisplayWidth() {
  int64_t value = 0;
  if (!TryStrToInt64(displayWidth_->Text(), value) || value <= 0) {
    throw EFieldEditor(_SFieldEditorDisplayWidth);
  }
  DoSelectTypeId();
}

void TFieldEditorForm::CheckSize() {
  int64_t value = 0;
  if (!TryStrToInt64(size_->Text(), value) || value <= 0) throw EFieldEditor(_SFieldEditorSize);
  DoSelectTypeId();
}

void TFieldEditorForm::hnd_SizeExit(TComEvent& Event) {
  PassEvent(Event);
  if (EventObject(Event) == size_) {
    CheckSize();
  } else {
    CheckDisplayWidth();
  }
}

void TFieldEditorForm::hnd_PrimaryKeyClick(TComEvent& Event) {
  PassEvent(Event);
  if (syncing_ || !primaryKey_->Checked()) return;
  syncing_ = true;
  indexType_->SetItemIndex(IndexType_Unique);
  syncing_ = false;
}

void TFieldEditorForm::hnd_IndexTypeChange(TComEvent& Event) {
  PassEvent(Event);
  if (syncing_ || indexType_->ItemIndex() == IndexType_Unique) return;
  syncing_ = true;
  primaryKey_->SetChecked(false);
  syncing_ = false;
}

TFieldSpec* TFieldEditorForm::FieldSpec() { return FormToFieldSpec(); }

TFieldSpec* TFieldEditorForm::FormToFieldSpec() {
  Owned<TFieldSpec> spec;
  if (Manual()) {
    auto* own = new TCustomizedFieldSpec;
    spec.reset(own);
    if (name_->Text().empty()) Refuse(name_, _SFieldEditorNameRequired);
    own->set_Name(name_->Text());
    own->set_Alignment(AlignmentOf(alignment_->ItemIndex()));
    own->set_Description(description_->Text());
    const int type = typeId_->ItemIndex();
    if (type <= indNone) Refuse(typeId_, _SFieldEditorTypeRequired);
    TDataTypeValues values;
    values.TypeId = static_cast<DataType>(type);
    values.DisplayWidth = static_cast<uint16_t>(Number(displayWidth_));
    values.CharLength = IsTextType(type) ? static_cast<uint16_t>(Number(size_)) : 0;
    values.ShowNull = integerFlags_->Checked(0);
    values.ShowLeadingNull = integerFlags_->Checked(1);
    values.Summable = integerFlags_->Checked(2);
    values.HasThousandSeparator = integerFlags_->Checked(3);
    values.Precision = static_cast<uint8_t>(Number(precision_));
    values.PosPerPart = static_cast<uint8_t>(Number(posPerPart_));
    values.BitsForNetAddr = static_cast<uint8_t>(Number(bitsForNetAddr_));
    own->set_DataTypeSpec(TFieldSpecFactory::CreateDataTypeSpec(values));
  } else if (schema_) {
    ComPtr<IDomainSpec> domain;
    if (domainList_->ItemIndex() < 0 ||
        !schema_->TryGetDomainSpecByName(domainList_->Text(), domain)) {
      Refuse(domainList_, _SFieldEditorDomainRequired);
    }
    auto* domained = new TSafeDomainedFieldSpec;
    spec.reset(domained);
    domained->set_DomainSpec(domain);
  } else {
    auto* domained = new TSafeDomainedFieldSpec;
    spec.reset(domained);
    domained->set_DomainName(name_->Text());
  }
  FormToFieldValues(spec.get());
  return spec.release();
}

void TFieldEditorForm::FormToFieldValues(TFieldSpec* Spec) {
  Spec->AlternateName = alternateName_->Text();
  Spec->AlternateDescription = alternateDescription_->Text();
  Spec->IndexType = static_cast<TIndexType>(std::max(0, indexType_->ItemIndex()));
  bool* flags[7] = {&Spec->CanInput,      &Spec->CanEdit, &Spec->ShowInGrid,
                    &Spec->ShowInDetails, &Spec->IsMean,  &Spec->AutoAssignable,
                    &Spec->HasValueEdit};
  for (int i = 0; i < 7; ++i) *flags[i] = flags_->Checked(i);
  Spec->IsNotNull = isNotNull_->Checked();
}

void TFieldEditorForm::SetFieldSpec(IFieldSpec* Spec) {
  if (auto* domained = dynamic_cast<TDomainedFieldSpec*>(Spec)) {
    fromDescriptor_->SetChecked(true);
    domainList_->SetItemIndex(domainList_->Items()->IndexOf(domained->GetName()));
    DoSelectDomain();
  } else if (auto* own = dynamic_cast<TCustomizedFieldSpec*>(Spec)) {
    manual_->SetChecked(true);
    DomainSpecToForm(own->get_DomainSpec().get());
  }
  alternateName_->SetText(Spec->GetAlternateName());
  alternateDescription_->SetText(Spec->GetAlternateDescription(true));
  syncing_ = true;
  indexType_->SetItemIndex(Spec->GetIndexType());
  primaryKey_->SetChecked(Spec->GetIsPrimaryKey());
  syncing_ = false;
  isNotNull_->SetChecked(Spec->GetIsNotNull());
  const bool flags[7] = {Spec->GetCanInput(),      Spec->GetCanEdit(), Spec->GetShowInGrid(),
                         Spec->GetShowInDetails(), Spec->GetIsMean(),  Spec->GetAutoAssignable(),
                         Spec->GetHasValueEdit()};
  for (int i = 0; i < 7; ++i) flags_->SetChecked(i, flags[i]);
}

void TFieldEditorForm::Clear() {
  if (Manual()) {
    name_->SetText("");
    description_->SetText("");
    displayWidth_->SetText("0");
    alignment_->SetItemIndex(0);
    typeId_->SetItemIndex(0);
    DoSelectTypeId();
  }
  alternateName_->SetText("");
  alternateDescription_->SetText("");
  syncing_ = true;
  indexType_->SetItemIndex(IndexType_None);
  primaryKey_->SetChecked(false);
  syncing_ = false;
  isNotNull_->SetChecked(false);
  for (int i = 0; i < flags_->Items()->Count(); ++i) flags_->SetChecked(i, false);
  for (int i = 0; i < integerFlags_->Items()->Count(); ++i) integerFlags_->SetChecked(i, false);
}

void TFieldEditorForm::hnd_CloseQuery(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_Form_CloseQuery*>(Event.Data);
  if (!data->CanClose || ModalResult() == mrCancel) return;
  // The check builds the field description once; invalid input keeps the form open with
  // the reason.
  try {
    Owned<TFieldSpec> check(FormToFieldSpec());
  } catch (const Exception& error) {
    data->CanClose = false;
    MessageBox(os::AnsiToOem(error.Message()), kMbKindError | kMbOk);
  }
}

void TFieldEditorForm::hnd_Exit(TComEvent& Event) {
  Event.Handled = true;
  SetModalResult(mrCancel);
}
