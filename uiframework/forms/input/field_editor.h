// The field editor: a dialog that describes one field of a table for a
// schema editor, either with a domain of its own (type, size, display
// width and the type's other parameters typed in) or on a domain of a
// schema description, plus the field's own parameters (alternate name and
// description, index, primary key, required, seven flags). It builds the
// schema layer's field spec: TCustomizedFieldSpec for an own domain,
// TSafeDomainedFieldSpec for a schema's. The form cannot be confirmed
// while its input builds no spec.
#pragma once

#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/widgets/forms.h"

class TButtonControl;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TEdit;
class TFieldSpec;
class TLabel;
class TRadioButton;

// The form resource in this library (FormsModule).
inline constexpr char kFieldEditorForm[] = "{D56D107F-CD51-440D-901D-613085D240E4}";

class EFieldEditor : public EError {
  KALO_EXCEPTION(EFieldEditor, EError)
 public:
  using EError::EError;
};
class EFieldEditor_DBSchemaSpecRequired : public EFieldEditor {
  KALO_EXCEPTION(EFieldEditor_DBSchemaSpecRequired, EFieldEditor)
 public:
  using EFieldEditor::EFieldEditor;
};

inline constexpr char _SFieldEditorSchemaRequired[] = "Описатель БД не найден";
inline constexpr char _SFieldEditorDisplayWidth[] =
    "Размер поля при визуализации должен быть больше 0";
// Kept word for word as users know it.
inline constexpr char _SFieldEditorSize[] = "Размер поля при должен быть больше 0";
inline constexpr char _SFieldEditorNameRequired[] = "Необходимо указать имя домена";
inline constexpr char _SFieldEditorTypeRequired[] = "Необходимо указать тип данных";
inline constexpr char _SFieldEditorDomainRequired[] = "Необходимо выбрать домен";

class TFieldEditorForm : public TForm {
  KALO_CLASS(TFieldEditorForm, TForm)
 public:
  // Loads the stored form; a missing part raises EInvalidCast.
  explicit TFieldEditorForm(TComponent* AOwner = nullptr);

  // Keeps the schema and appends its domains' names to the domain list;
  // the same schema again does nothing.
  void SetDBSchemaSpec(ComPtr<IDBSchemaSpec> Value);
  // A new spec built from the form (the caller's); the errors of the input
  // pass on, the focus on the control in question.
  TFieldSpec* FieldSpec();
  // Shows Spec: a domained one on the descriptor's page, a customised one
  // with its own domain.
  void SetFieldSpec(IFieldSpec* Spec);

  void Clear();
  // The chosen domain of the schema shown (nothing without either).
  void DoSelectDomain();
  // The type-dependent controls enabled for the chosen type, the display
  // width of a code or record identifier computed.
  void DoSelectTypeId();
  void DomainSpecToForm(IDomainSpec* Domain);

  // What leaving the two size edits checks: EFieldEditor unless above 0.
  void CheckDisplayWidth();
  void CheckSize();

  // What a click on either radio button does: manual enables the own
  // domain's controls; from the descriptor enables the domain list and
  // raises EFieldEditor_DBSchemaSpecRequired without a schema.
  void SetMode(bool Manual);
  bool Manual() const;
  TRadioButton* RadioManual() const { return manual_; }
  TRadioButton* RadioFromDescriptor() const { return fromDescriptor_; }
  TComboBox* DomainList() const { return domainList_; }
  TEdit* EditName() const { return name_; }
  TEdit* EditDescription() const { return description_; }
  TComboBox* Alignment() const { return alignment_; }
  TComboBox* TypeId() const { return typeId_; }
  TEdit* EditSize() const { return size_; }
  TEdit* EditDisplayWidth() const { return displayWidth_; }
  TEdit* EditPrecision() const { return precision_; }
  TEdit* EditPosPerPart() const { return posPerPart_; }
  TEdit* EditBitsForNetAddr() const { return bitsForNetAddr_; }
  TCheckListBox* IntegerFlags() const { return integerFlags_; }
  TEdit* EditAlternateName() const { return alternateName_; }
  TEdit* EditAlternateDescription() const { return alternateDescription_; }
  TComboBox* IndexType() const { return indexType_; }
  TCheckBox* PrimaryKey() const { return primaryKey_; }
  TCheckBox* IsNotNull() const { return isNotNull_; }
  TCheckListBox* Flags() const { return flags_; }

 private:
  TFieldSpec* FormToFieldSpec();
  void FormToFieldValues(TFieldSpec* Spec);
  void hnd_ModeClick(TComEvent& Event);
  void hnd_TypeChange(TComEvent& Event);
  void hnd_SizeExit(TComEvent& Event);
  void hnd_PrimaryKeyClick(TComEvent& Event);
  void hnd_IndexTypeChange(TComEvent& Event);
  void hnd_CloseQuery(TComEvent& Event);
  void hnd_Exit(TComEvent& Event);

  ComPtr<IDBSchemaSpec> schema_;
  TRadioButton* manual_ = nullptr;
  TRadioButton* fromDescriptor_ = nullptr;
  TComboBox* domainList_ = nullptr;
  TEdit* name_ = nullptr;
  TEdit* description_ = nullptr;
  TComboBox* alignment_ = nullptr;
  TComboBox* typeId_ = nullptr;
  TEdit* size_ = nullptr;
  TEdit* displayWidth_ = nullptr;
  TEdit* precision_ = nullptr;
  TLabel* precisionLabel_ = nullptr;
  TEdit* posPerPart_ = nullptr;
  TLabel* posPerPartLabel_ = nullptr;
  TEdit* bitsForNetAddr_ = nullptr;
  TLabel* bitsForNetAddrLabel_ = nullptr;
  TCheckListBox* integerFlags_ = nullptr;
  TEdit* alternateName_ = nullptr;
  TEdit* alternateDescription_ = nullptr;
  TComboBox* indexType_ = nullptr;
  TCheckBox* primaryKey_ = nullptr;
  TCheckBox* isNotNull_ = nullptr;
  TCheckListBox* flags_ = nullptr;
  // The controls of an own domain, enabled only in manual mode.
  std::vector<TControl*> manualControls_;
  // Set while the form itself changes the index or the check box.
  bool syncing_ = false;
};
