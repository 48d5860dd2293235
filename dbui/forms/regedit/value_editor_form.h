// The key value dialog of the configuration tree editor: a key's name, its
// type (the type list's index 0 .. 6 is the key type, in the order of
// reg_edit_text.h) and an editor for the value that suits the type; binary
// and component values are loaded from a file or saved into one. The typed
// accessors deal with the stored (OEM) form of texts.
#pragma once

#include <string>

#include "platform/rtl/exception.h"
#include "platform/widgets/forms.h"

class TEdit;
class TComboBox;
class TMemo;
class TRadioGroup;
class TButton;
class TStream;

inline constexpr char kValueEditorLayout[] = "{5EFA8039-1440-404B-BFBB-A0F708A875CF}";

class EValueEditor : public Exception {
 public:
  using Exception::Exception;
};
class EValueEditor_WrongKeyType : public EValueEditor {
 public:
  using EValueEditor::EValueEditor;
};

class tValueEditorForm : public TForm {
  KALO_CLASS(tValueEditorForm, TForm)
 public:
  // Loads the layout; raises when a named component is missing.
  explicit tValueEditorForm(TComponent* AOwner);

  void Clear();
  // Hides every value editor (the components with tag 1).
  void HideAll();
  std::string GetKeyName() const;
  void SetKeyName(const std::string& Value);
  int GetKeyType() const;
  // Also shows the value editor of the type.
  void SetKeyType(int Value);
  // Each raises EValueEditor_WrongKeyType when the type list names another
  // type. Texts are OEM on both sides.
  int32_t GetIntegerValue() const;
  void SetIntegerValue(int32_t Value);
  double GetFloatValue() const;
  void SetFloatValue(double Value);
  bool GetBooleanValue() const;
  void SetBooleanValue(bool Value);
  std::string GetAsciiValue() const;
  void SetAsciiValue(const std::string& Value);
  std::string GetTextValue() const;
  void SetTextValue(const std::string& Value);
  bool GetSaveInFileFlag() const;
  // Whether "Сохранить в файл" may be chosen (only for an existing key).
  void SetSaveInFileEnabled(bool Value);
  // The named file: created anew when saving into it, opened for reading
  // otherwise; the caller frees it.
  TStream* GetBinaryValue() const;

  // The checks of "Продолжить": false after the error was shown and the
  // field focused.
  bool Validate();
  // "Продолжить": closes with OK once the checks pass.
  void Submit(TObject* Sender);

  TEdit* Edit_Name = nullptr;
  TComboBox* ComboBox_Type = nullptr;
  TEdit* Edit = nullptr;
  TComboBox* Combobox = nullptr;
  TMemo* Memo = nullptr;
  TEdit* JvFileNameEdit = nullptr;
  TRadioGroup* RadioGroup_Action = nullptr;

 private:
  void Shown(TObject* Sender);
  void TypeChanged(TObject* Sender);
  void ExitExecute(TObject* Sender);
  void CheckType(int Type, const char* Message) const;
  bool Fail(TWinControl* Field, const char* Message);
};
