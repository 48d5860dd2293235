// Validation of plain (not data-aware) edits: a key filter that swallows
// characters outside a set, a form validator that checks its edits when
// the user leaves one and refuses an OK close while any is invalid, the
// validator of one edit, which asks its handlers through
// kEvControlValidate, and the integer-range check as one such handler.
// Invalid edits are marked by a tinted background; the close shows the
// collected messages. Every object here lives as long as the control it
// was made for.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/widgets/graphics.h"

class TControl;
class TCustomForm;
class TWinControl;
class tfhControlValidator;

// Is the edit's value valid (on the edit; data: tEvent_ControlValidate; no
// default). A handler that finds it invalid clears Valid and says why.
inline constexpr std::string_view kEvControlValidate = "1JIX52UGN";
struct tEvent_ControlValidate {
  std::string Text;  // the value, trimmed
  std::string Caption;
  bool Valid = true;
  std::string ErrorMessage;
};

// The form validator of a form, kept as this attribute of the form.
inline constexpr char kFormValidatorAttr[] = "B5ZQO8HUV";
// The background of an invalid edit.
inline constexpr TColor kInvalidEditColor = 0x00C0C0FF;

inline constexpr char _SIntegerOutOfRange[] =
    "Поле \"%s\": В качестве значения должно быть указано\r   число не меньше %d и не больше "
    "%d.";

using TCharSet = std::bitset<256>;

// Characters outside Allowed typed into Control are swallowed; the control
// characters #0..#31 always pass.
class tvhKeyFilter : public TSBaseClass {
  KALO_CLASS(tvhKeyFilter, TSBaseClass)
 public:
  tvhKeyFilter(TWinControl* Control, const TCharSet& Allowed);
  ~tvhKeyFilter() override;

 private:
  void hnd_KeyPress(TComEvent& Event);
  void hnd_ControlFree(TComEvent& Event);

  TWinControl* control_;
  TCharSet allowed_;
};

class tfhFormValidator : public TSBaseClass {
  KALO_CLASS(tfhFormValidator, TSBaseClass)
 public:
  // For the form Owner stands on (or Owner itself when it is a form).
  explicit tfhFormValidator(TControl* Owner);
  ~tfhFormValidator() override;

  // Leaving Control checks every edit and marks the invalid ones (not
  // while a close check reports), once the control has handled its exit:
  // seen both as its exit event and as its focus-out message, so that a
  // control whose own window procedure swallows the message is checked
  // too, and a plain exit once.
  void SetValidateOnExit(TWinControl* Control);
  // An OK close is refused while any edit is invalid: the messages (all
  // with UseSummary, else the first) are shown as a warning and the first
  // invalid edit gets the focus.
  void SetValidateOnClose();

  // Runs every validator, marks the invalid edits and collects their
  // messages; the failing validators in order.
  std::vector<tfhControlValidator*> Validate();
  bool IsMarked(TControl* Control) const;
  // The messages of the last Validate.
  const std::vector<std::string>& Summary() const { return summary_; }
  TCustomForm* Form() const { return form_; }
  bool UseSummary = true;

  // Called by the control validators.
  void Add(tfhControlValidator* Validator) { validators_.push_back(Validator); }
  void Remove(tfhControlValidator* Validator);

 private:
  struct TMark {
    TControl* Control;
    TColor Color;
  };
  void Mark(TControl* Control, bool Invalid);
  void hnd_Exit(TComEvent& Event);
  void hnd_ExitMessage(TComEvent& Event);
  void hnd_ExitControlFree(TComEvent& Event);
  void hnd_CloseQuery(TComEvent& Event);
  void hnd_OwnerFree(TComEvent& Event);

  TControl* owner_;
  TCustomForm* form_;
  std::vector<tfhControlValidator*> validators_;
  std::vector<TMark> marks_;
  std::vector<TWinControl*> exitControls_;
  std::vector<std::string> summary_;
  bool onClose_ = false;
  bool closingCheck_ = false;
  bool inExitMessage_ = false;  // a control handles its focus-out message
};

// The form's validator, made on first use (checking on close, with the
// summary).
tfhFormValidator* GetFormValidator(TCustomForm* Form);

// The validator of Edit's published property PropertyName; Caption names
// the value in messages. Lives as long as Edit's owner (Edit itself when it
// has none, and never longer than Edit); the form's validator checks when
// Edit is left.
class tfhControlValidator : public TSBaseClass {
  KALO_CLASS(tfhControlValidator, TSBaseClass)
 public:
  tfhControlValidator(TWinControl* Edit, std::string PropertyName, std::string Caption);
  ~tfhControlValidator() override;

  // An invisible or disabled edit is valid; otherwise kEvControlValidate
  // decides and Message gets its reason.
  bool Validate(std::string& Message);
  TWinControl* Edit() const { return edit_; }
  // The form validator is going before this one.
  void ForgetFormValidator() { formValidator_ = nullptr; }

 private:
  void hnd_OwnerFree(TComEvent& Event);

  TComponent* owner_;
  TCustomForm* form_;
  tfhFormValidator* formValidator_;
  TWinControl* edit_;
  std::string propertyName_;
  std::string caption_;
};

// A handler of kEvControlValidate on Control: an empty value, or an
// integer within Min..Max, is valid. Freed with Control.
class tfhIntegerValidate : public TSBaseClass {
  KALO_CLASS(tfhIntegerValidate, TSBaseClass)
 public:
  tfhIntegerValidate(TWinControl* Control, int32_t Min, int32_t Max);
  ~tfhIntegerValidate() override;

 private:
  void hnd_Validate(TComEvent& Event);
  void hnd_ControlFree(TComEvent& Event);

  TWinControl* control_;
  int32_t min_;
  int32_t max_;
};

// Digits (and '-' when Min is negative) only, the "Text" property checked
// under Caption, within Min..Max.
void InstallIntegerValidator(TWinControl* Edit, int32_t Min, int32_t Max,
                             const std::string& Caption);
