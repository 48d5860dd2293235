#include "uiframework/forms/common_dialogs.h"

#include <cctype>

#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/simple_dialog.h"

namespace {

template <class T>
T* Part(TComponent* Root, const char* Name) {
  T* part = As<T>(FindComponentByName(Root, Name, true));
  if (part == nullptr) throw EInvalidCast();
  return part;
}

// Keeps the line box to digits: other typed characters are dropped.
struct TDigitsOnly {
  void hnd_KeyPress(TComEvent& event) {
    char& key = static_cast<TEvent_Control_KeyPress*>(event.Data)->Key;
    if (static_cast<unsigned char>(key) >= ' ' && !std::isdigit(static_cast<unsigned char>(key)))
      key = 0;
  }
};

}  // namespace

const TObjectXMLClasses& CommonDialogClasses() {
  static const TObjectXMLClasses classes{"TForm",       "TFrame", "TLabel",
                                         "TStaticText", "TEdit",  "TButton"};
  return classes;
}

int64_t EnterLineNumber() {
  Owned<TComponent> root(LoadAllowedComponentFromResource(nullptr, FormsModule(), kLineNumberDialog,
                                                          CommonDialogClasses()));
  auto* form = As<TCustomForm>(root.get());
  if (form == nullptr) throw EInvalidCast();
  auto* line = Part<TEdit>(form, "Line");
  line->SetText("1");
  TDigitsOnly digits;
  InstallEventHandler(line, kEvControlKeyPress,
                      TComEventHandler::Bind<&TDigitsOnly::hnd_KeyPress>(&digits));
  if (form->ShowModal() != mrOk) throw EAbort();
  int64_t number = 0;
  const std::string text = line->Text();
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || number > INT64_MAX / 10 - 9) return 1;
    number = number * 10 + (c - '0');
  }
  return text.empty() ? 1 : number;
}

bool InputPassWord(const std::string& Password, const std::string& Caption,
                   const std::string& StaticText, const std::string& LabelCaption) {
  Owned<TComponent> frameRoot(LoadAllowedComponentFromResource(
      nullptr, FormsModule(), kPasswordFrame, CommonDialogClasses()));
  auto* frame = As<TControl>(frameRoot.get());
  if (frame == nullptr) throw EInvalidCast();
  Owned<TCustomForm> dialog(BuildSimpleDialogWithFrame(frame, Caption));
  frameRoot.release();  // the dialog owns it now
  Part<TLabel>(frame, "StaticText")->SetCaption(StaticText);
  auto* label = Part<TLabel>(frame, "Label");
  label->SetCaption(LabelCaption);
  auto* box = Part<TEdit>(frame, "Pswd");
  box->SetPasswordChar('*');
  label->SetFocusControl(box);
  while (dialog->ShowModal() == mrOk && box->Text() != Password)
    MessageBox(os::AnsiToOem(LabelCaption + " введен неверно"), kMbKindError | kMbOk);
  return box->Text() == Password;
}

bool InputPassWord(const std::string& Password, const std::string& Caption,
                   const std::string& LabelCaption) {
  return InputPassWord(Password, Caption, std::string(), LabelCaption);
}
