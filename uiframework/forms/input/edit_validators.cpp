#include "uiframework/forms/input/edit_validators.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/sys/message_box.h"
#include "descriptions/components/object_attributes.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/typinfo.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/control_focus.h"

namespace {

constexpr unsigned char kFirstPrintable = 32;

TCustomForm* FormOf(TControl* Control) {
  if (auto* form = As<TCustomForm>(Control)) return form;
  return GetParentForm(Control);
}

}  // namespace

// ---------------------------------------------------------------- key filter

tvhKeyFilter::tvhKeyFilter(TWinControl* Control, const TCharSet& Allowed)
    : control_(Control), allowed_(Allowed) {
  for (unsigned c = 0; c < kFirstPrintable; ++c) allowed_.set(c);
  InstallEventHandler(control_, kEvControlKeyPress,
                      TComEventHandler::Bind<&tvhKeyFilter::hnd_KeyPress>(this));
  InstallEventHandler(control_, kEvBeforeFree,
                      TComEventHandler::Bind<&tvhKeyFilter::hnd_ControlFree>(this));
}

tvhKeyFilter::~tvhKeyFilter() {
  RemoveEventHandler(control_, kEvControlKeyPress,
                     TComEventHandler::Bind<&tvhKeyFilter::hnd_KeyPress>(this));
  RemoveEventHandler(control_, kEvBeforeFree,
                     TComEventHandler::Bind<&tvhKeyFilter::hnd_ControlFree>(this));
}

void tvhKeyFilter::hnd_KeyPress(TComEvent& Event) {
  auto* data = static_cast<TEvent_Control_KeyPress*>(Event.Data);
  if (!allowed_.test(static_cast<unsigned char>(data->Key))) data->Key = 0;
  PassEvent(Event);
}

void tvhKeyFilter::hnd_ControlFree(TComEvent&) { FreeObject(this); }

// ---------------------------------------------------------------- form validator

tfhFormValidator::tfhFormValidator(TControl* Owner) : owner_(Owner), form_(FormOf(Owner)) {
  InstallEventHandler(owner_, kEvBeforeFree,
                      TComEventHandler::Bind<&tfhFormValidator::hnd_OwnerFree>(this));
}

tfhFormValidator::~tfhFormValidator() {
  for (tfhControlValidator* validator : validators_) validator->ForgetFormValidator();
  for (TWinControl* control : exitControls_) {
    RemoveEventHandler(control, kEvControlExit,
                       TComEventHandler::Bind<&tfhFormValidator::hnd_Exit>(this));
    RemoveEventHandler(control, kEvControlMessage,
                       TComEventHandler::Bind<&tfhFormValidator::hnd_ExitMessage>(this));
    RemoveEventHandler(control, kEvBeforeFree,
                       TComEventHandler::Bind<&tfhFormValidator::hnd_ExitControlFree>(this));
  }
  RemoveEventHandler(owner_, kEvBeforeFree,
                     TComEventHandler::Bind<&tfhFormValidator::hnd_OwnerFree>(this));
  if (onClose_ && form_ != nullptr) {
    RemoveEventHandler(form_, kEvFormCloseQuery,
                       TComEventHandler::Bind<&tfhFormValidator::hnd_CloseQuery>(this));
  }
}

void tfhFormValidator::hnd_OwnerFree(TComEvent&) {
  if (form_ != nullptr && GetAttrAsObject(form_, kFormValidatorAttr) == this) {
    SetAttrAsObject(form_, kFormValidatorAttr, nullptr, false);
  }
  FreeObject(this);
}

void tfhFormValidator::Remove(tfhControlValidator* Validator) {
  validators_.erase(std::remove(validators_.begin(), validators_.end(), Validator),
                    validators_.end());
}

void tfhFormValidator::SetValidateOnExit(TWinControl* Control) {
  // One check per exit, however many edits ask for it.
  if (std::find(exitControls_.begin(), exitControls_.end(), Control) != exitControls_.end()) return;
  exitControls_.push_back(Control);
  InstallEventHandler(Control, kEvControlExit,
                      TComEventHandler::Bind<&tfhFormValidator::hnd_Exit>(this));
  InstallEventHandler(Control, kEvControlMessage,
                      TComEventHandler::Bind<&tfhFormValidator::hnd_ExitMessage>(this));
  InstallEventHandler(Control, kEvBeforeFree,
                      TComEventHandler::Bind<&tfhFormValidator::hnd_ExitControlFree>(this));
}

void tfhFormValidator::hnd_ExitControlFree(TComEvent& Event) {
  PassEvent(Event);
  auto* control = static_cast<TWinControl*>(EventObject(Event));
  exitControls_.erase(std::remove(exitControls_.begin(), exitControls_.end(), control),
                      exitControls_.end());
  marks_.erase(std::remove_if(marks_.begin(), marks_.end(),
                              [control](const TMark& m) { return m.Control == control; }),
               marks_.end());
}

void tfhFormValidator::SetValidateOnClose() {
  if (onClose_ || form_ == nullptr) return;
  onClose_ = true;
  InstallEventHandler(form_, kEvFormCloseQuery,
                      TComEventHandler::Bind<&tfhFormValidator::hnd_CloseQuery>(this));
}

bool tfhFormValidator::IsMarked(TControl* Control) const {
  return std::any_of(marks_.begin(), marks_.end(),
                     [Control](const TMark& m) { return m.Control == Control; });
}

void tfhFormValidator::Mark(TControl* Control, bool Invalid) {
  auto it = std::find_if(marks_.begin(), marks_.end(),
                         [Control](const TMark& m) { return m.Control == Control; });
  if (Invalid && it == marks_.end()) {
    marks_.push_back({Control, Control->Color()});
    Control->SetColor(kInvalidEditColor);
  } else if (!Invalid && it != marks_.end()) {
    Control->SetColor(it->Color);
    marks_.erase(it);
  }
}

std::vector<tfhControlValidator*> tfhFormValidator::Validate() {
  std::vector<tfhControlValidator*> failed;
  summary_.clear();
  for (tfhControlValidator* validator : validators_) {
    std::string message;
    const bool valid = validator->Validate(message);
    Mark(validator->Edit(), !valid);
    if (valid) continue;
    failed.push_back(validator);
    summary_.push_back(message);
  }
  return failed;
}

void tfhFormValidator::hnd_Exit(TComEvent& Event) {
  PassEvent(Event);
  // Within the focus-out message the message's handler checks afterwards.
  if (!closingCheck_ && !inExitMessage_) Validate();
}

void tfhFormValidator::hnd_ExitMessage(TComEvent& Event) {
  if (static_cast<TMessage*>(Event.Data)->Msg != kMsgFocusOut) {
    PassEvent(Event);
    return;
  }
  const bool outer = inExitMessage_;
  inExitMessage_ = true;
  try {
    PassEvent(Event);
  } catch (...) {
    inExitMessage_ = outer;
    throw;
  }
  inExitMessage_ = outer;
  if (!closingCheck_) Validate();
}

void tfhFormValidator::hnd_CloseQuery(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_Form_CloseQuery*>(Event.Data);
  if (!data->CanClose || form_->ModalResult() != mrOk) return;
  const std::vector<tfhControlValidator*> failed = Validate();
  if (failed.empty()) return;
  data->CanClose = false;
  std::string text = summary_.front();
  if (UseSummary) {
    text.clear();
    for (const std::string& message : summary_) text += (text.empty() ? "" : "\r\n") + message;
  }
  // Focusing the edit raises exits; the marks stay as the close left them.
  closingCheck_ = true;
  try {
    MessageBox(os::AnsiToOem(text), kMbKindWarning | kMbOk);
    SelectControl(failed.front()->Edit());
  } catch (...) {
    closingCheck_ = false;
    throw;
  }
  closingCheck_ = false;
}

tfhFormValidator* GetFormValidator(TCustomForm* Form) {
  if (auto* found = As<tfhFormValidator>(GetAttrAsObject(Form, kFormValidatorAttr))) return found;
  auto* validator = new tfhFormValidator(Form);
  validator->SetValidateOnClose();
  validator->UseSummary = true;
  SetAttrAsObject(Form, kFormValidatorAttr, validator, false);
  return validator;
}

// ---------------------------------------------------------------- one edit

tfhControlValidator::tfhControlValidator(TWinControl* Edit, std::string PropertyName,
                                         std::string Caption)
    : owner_(Edit->Owner() != nullptr ? Edit->Owner() : Edit),
      form_(FormOf(Edit)),
      formValidator_(nullptr),
      edit_(Edit),
      propertyName_(std::move(PropertyName)),
      caption_(std::move(Caption)) {
  if (form_ != nullptr) {
    formValidator_ = GetFormValidator(form_);
    formValidator_->SetValidateOnExit(edit_);
    formValidator_->Add(this);
  }
  InstallEventHandler(owner_, kEvBeforeFree,
                      TComEventHandler::Bind<&tfhControlValidator::hnd_OwnerFree>(this));
  if (owner_ != edit_) {
    InstallEventHandler(edit_, kEvBeforeFree,
                        TComEventHandler::Bind<&tfhControlValidator::hnd_OwnerFree>(this));
  }
}

tfhControlValidator::~tfhControlValidator() {
  if (formValidator_ != nullptr) formValidator_->Remove(this);
  RemoveEventHandler(owner_, kEvBeforeFree,
                     TComEventHandler::Bind<&tfhControlValidator::hnd_OwnerFree>(this));
  if (owner_ != edit_) {
    RemoveEventHandler(edit_, kEvBeforeFree,
                       TComEventHandler::Bind<&tfhControlValidator::hnd_OwnerFree>(this));
  }
}

void tfhControlValidator::hnd_OwnerFree(TComEvent&) { FreeObject(this); }

bool tfhControlValidator::Validate(std::string& Message) {
  Message.clear();
  if (!edit_->Visible() || !edit_->Enabled()) return true;
  const TPropInfo* prop = GetPropInfo(edit_->ClassType(), propertyName_);
  tEvent_ControlValidate data;
  if (prop != nullptr && prop->GetStr) data.Text = TrimmedText(prop->GetStr(edit_));
  data.Caption = caption_;
  SendEvent(edit_, kEvControlValidate, &data);
  if (!data.Valid) Message = data.ErrorMessage;
  return data.Valid;
}

// ---------------------------------------------------------------- integers

tfhIntegerValidate::tfhIntegerValidate(TWinControl* Control, int32_t Min, int32_t Max)
    : control_(Control), min_(Min), max_(Max) {
  InstallEventHandler(control_, kEvControlValidate,
                      TComEventHandler::Bind<&tfhIntegerValidate::hnd_Validate>(this));
  InstallEventHandler(control_, kEvBeforeFree,
                      TComEventHandler::Bind<&tfhIntegerValidate::hnd_ControlFree>(this));
}

tfhIntegerValidate::~tfhIntegerValidate() {
  RemoveEventHandler(control_, kEvControlValidate,
                     TComEventHandler::Bind<&tfhIntegerValidate::hnd_Validate>(this));
  RemoveEventHandler(control_, kEvBeforeFree,
                     TComEventHandler::Bind<&tfhIntegerValidate::hnd_ControlFree>(this));
}

void tfhIntegerValidate::hnd_Validate(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<tEvent_ControlValidate*>(Event.Data);
  if (!data->Valid || data->Text.empty()) return;
  int64_t value = 0;
  if (TryStrToInt64(data->Text, value) && value >= min_ && value <= max_) return;
  data->Valid = false;
  data->ErrorMessage = Format(_SIntegerOutOfRange, data->Caption.c_str(), min_, max_);
}

void tfhIntegerValidate::hnd_ControlFree(TComEvent&) { FreeObject(this); }

void InstallIntegerValidator(TWinControl* Edit, int32_t Min, int32_t Max,
                             const std::string& Caption) {
  TCharSet allowed;
  for (char c = '0'; c <= '9'; ++c) allowed.set(static_cast<unsigned char>(c));
  if (Min < 0) allowed.set('-');
  new tvhKeyFilter(Edit, allowed);
  new tfhControlValidator(Edit, "Text", Caption);
  new tfhIntegerValidate(Edit, Min, Max);
}
