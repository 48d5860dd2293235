#include "dbui/forms/regedit/value_editor_form.h"

#include "core/sys/files.h"
#include "dbui/forms/regedit/reg_edit_text.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"

namespace {

template <class T>
T* Need(TComponent* Root, const char* Name) {
  return NeedComponent<T>(Root, Name, "значения ключа");
}

constexpr int32_t kAsciiLimit = 255;
constexpr int kSaveIntoFile = 1;

const TObjectXMLClasses& DialogClasses() {
  static const TObjectXMLClasses classes{"TForm",     "TLabel",      "TEdit",
                                         "TComboBox", "TMemo",       "TRadioGroup",
                                         "TButton",   "TActionList", "TAction"};
  return classes;
}

}  // namespace

tValueEditorForm::tValueEditorForm(TComponent* AOwner) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), kValueEditorLayout, DialogClasses());
  Edit_Name = Need<TEdit>(this, "Edit_Name");
  ComboBox_Type = Need<TComboBox>(this, "ComboBox_Type");
  Edit = Need<TEdit>(this, "Edit");
  Combobox = Need<TComboBox>(this, "Combobox");
  Memo = Need<TMemo>(this, "Memo");
  JvFileNameEdit = Need<TEdit>(this, "JvFileNameEdit");
  RadioGroup_Action = Need<TRadioGroup>(this, "RadioGroup_Action");
  Need<TButton>(this, "Button_Submit")
      ->SetOnClick(TNotifyEvent::Bind<&tValueEditorForm::Submit>(this));
  Need<TAction>(this, "Action_Submit")
      ->SetOnExecute(TNotifyEvent::Bind<&tValueEditorForm::Submit>(this));
  Need<TAction>(this, "Action_Exit")
      ->SetOnExecute(TNotifyEvent::Bind<&tValueEditorForm::ExitExecute>(this));
  ComboBox_Type->SetOnChange(TNotifyEvent::Bind<&tValueEditorForm::TypeChanged>(this));
  SetOnShow(TNotifyEvent::Bind<&tValueEditorForm::Shown>(this));
  ComboBox_Type->SetItemIndex(kInteger);
  Combobox->SetItemIndex(0);
  RadioGroup_Action->SetItemIndex(0);
  HideAll();
}

void tValueEditorForm::Clear() {
  Edit_Name->SetText("");
  Memo->SetText("");
  Edit->SetText("");
  JvFileNameEdit->SetText("");
}

void tValueEditorForm::HideAll() {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* control = As<TControl>(Components(i)); control != nullptr && control->Tag() == 1)
      control->SetVisible(false);
}

std::string tValueEditorForm::GetKeyName() const { return Edit_Name->Text(); }
void tValueEditorForm::SetKeyName(const std::string& Value) { Edit_Name->SetText(Value); }
int tValueEditorForm::GetKeyType() const { return ComboBox_Type->ItemIndex(); }

void tValueEditorForm::SetKeyType(int Value) {
  ComboBox_Type->SetItemIndex(Value);
  TypeChanged(nullptr);
}

void tValueEditorForm::TypeChanged(TObject*) {
  HideAll();
  switch (GetKeyType()) {
    case kInteger:
    case kFloat:
      Edit->SetVisible(true);
      break;
    case kBoolean:
      Combobox->SetVisible(true);
      break;
    case kAscii:
    case kText:
      Memo->SetMaxLength(GetKeyType() == kAscii ? kAsciiLimit : 0);
      Memo->SetVisible(true);
      break;
    case kBinary:
    case kComponent:
      RadioGroup_Action->SetVisible(true);
      JvFileNameEdit->SetVisible(true);
      break;
    default:
      break;
  }
}

void tValueEditorForm::CheckType(int Type, const char* Message) const {
  if (GetKeyType() != Type) throw EValueEditor_WrongKeyType(Message);
}

int32_t tValueEditorForm::GetIntegerValue() const {
  CheckType(kInteger, "Тип значения ключа не является целым числом.");
  int64_t value = 0;
  if (!TryStrToInt64(Edit->Text(), value) || value < INT32_MIN || value > INT32_MAX)
    throw EValueEditor("Неправильно введено целое значение ключа.");
  return static_cast<int32_t>(value);
}

void tValueEditorForm::SetIntegerValue(int32_t Value) {
  CheckType(kInteger, "Тип значения ключа не является целым числом.");
  Edit->SetText(std::to_string(Value));
}

double tValueEditorForm::GetFloatValue() const {
  CheckType(kFloat, "Тип значения ключа не является вещественным числом.");
  double value = 0;
  if (!TryStrToFloat(Edit->Text(), value))
    throw EValueEditor("Неправильно введено вещественное значение ключа.");
  return value;
}

void tValueEditorForm::SetFloatValue(double Value) {
  CheckType(kFloat, "Тип значения ключа не является вещественным числом.");
  Edit->SetText(FloatToStr(Value));
}

bool tValueEditorForm::GetBooleanValue() const {
  CheckType(kBoolean, "Тип значения ключа не является логическим.");
  return Combobox->ItemIndex() == 1;
}

void tValueEditorForm::SetBooleanValue(bool Value) {
  CheckType(kBoolean, "Тип значения ключа не является логическим.");
  Combobox->SetItemIndex(Value ? 1 : 0);
}

std::string tValueEditorForm::GetAsciiValue() const {
  CheckType(kAscii, "Тип значения ключа не является Ascii-строкой.");
  return os::AnsiToOem(Memo->Text());
}

void tValueEditorForm::SetAsciiValue(const std::string& Value) {
  CheckType(kAscii, "Тип значения ключа не является Ascii-строкой.");
  Memo->SetText(os::OemToAnsi(Value));
}

std::string tValueEditorForm::GetTextValue() const {
  CheckType(kText, "Тип значения ключа не является строкой.");
  return os::AnsiToOem(Memo->Text());
}

void tValueEditorForm::SetTextValue(const std::string& Value) {
  CheckType(kText, "Тип значения ключа не является строкой.");
  Memo->SetText(os::OemToAnsi(Value));
}

bool tValueEditorForm::GetSaveInFileFlag() const {
  return RadioGroup_Action->ItemIndex() == kSaveIntoFile;
}

void tValueEditorForm::SetSaveInFileEnabled(bool Value) {
  RadioGroup_Action->SetItemEnabled(kSaveIntoFile, Value);
  if (!Value && GetSaveInFileFlag()) RadioGroup_Action->SetItemIndex(0);
}

TStream* tValueEditorForm::GetBinaryValue() const {
  return new TFileStream(JvFileNameEdit->Text(), GetSaveInFileFlag() ? fmCreate : fmOpenRead);
}

bool tValueEditorForm::Fail(TWinControl* Field, const char* Message) {
  if (Field->CanFocus()) Field->SetFocus();
  ShowRegEditError(Message);
  return false;
}

bool tValueEditorForm::Validate() {
  if (GetKeyName().empty()) return Fail(Edit_Name, "Неправильно введено имя ключа.");
  int64_t integer = 0;
  double number = 0;
  switch (GetKeyType()) {
    case kInteger:
      if (!TryStrToInt64(Edit->Text(), integer) || integer < INT32_MIN || integer > INT32_MAX)
        return Fail(Edit, "Неправильно введено целое значение ключа.");
      break;
    case kFloat:
      if (!TryStrToFloat(Edit->Text(), number))
        return Fail(Edit, "Неправильно введено вещественное значение ключа.");
      break;
    case kBinary:
      if (!GetSaveInFileFlag() && !SFileExistsE(JvFileNameEdit->Text()))
        return Fail(JvFileNameEdit, "Указанный файл не найден");
      break;
    default:
      break;
  }
  return true;
}

void tValueEditorForm::Submit(TObject*) {
  if (Validate()) SetModalResult(mrOk);
}

void tValueEditorForm::ExitExecute(TObject*) { SetModalResult(mrCancel); }

void tValueEditorForm::Shown(TObject*) {
  TypeChanged(nullptr);
  if (Edit_Name->CanFocus()) Edit_Name->SetFocus();
}
