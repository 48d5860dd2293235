// How framework forms close by the keyboard and the mouse: Enter and Esc
// close a modal form with OK and Cancel, a double click on a control (the
// grid of a choice form) with OK. The form's handlers and then the
// application may keep Enter or Esc from closing ("75J7WLY4Q", then
// "2AGBUCP22"). A closer dies with what it serves; nobody frees it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/widgets/forms.h"

// May Enter or Esc close the form: sent on the form (data:
// TEvent_FormCloseKey); the default sends the same record as
// kEvAppFormCloseKey on the application list, which the shell answers.
inline constexpr std::string_view kEvFormCloseKey = "75J7WLY4Q";
inline constexpr std::string_view kEvAppFormCloseKey = "2AGBUCP22";

struct TEvent_FormCloseKey {
  TCustomForm* Form;
  char Key;       // #13 or #27
  bool CanClose;  // true when sent; false keeps the form open
};

enum TCloserMode : uint8_t { cmKeyboard, cmDblClick };
using TCloserModeSet = uint8_t;  // bits 1 << TCloserMode
inline constexpr TCloserModeSet CloserModes(std::initializer_list<TCloserMode> modes) {
  TCloserModeSet set = 0;
  for (TCloserMode m : modes) set |= static_cast<TCloserModeSet>(1u << m);
  return set;
}

class TAbstractFormCloser : public TSBaseClass {
  KALO_CLASS(TAbstractFormCloser, TSBaseClass)
 public:
  // Dies with Control. Contract: Control is assigned.
  explicit TAbstractFormCloser(TControl* Control);

  TControl* Control() const { return control_; }
  // Sets the modal result of the form that holds Control (Control itself
  // for a form); nothing when there is none.
  virtual void SetModalResult(TModalResult Value);

 private:
  TControl* control_;
};

// Takes Enter and Esc typed anywhere in the form (the form previews keys).
class TKeyboardFormCloser : public TAbstractFormCloser {
  KALO_CLASS(TKeyboardFormCloser, TAbstractFormCloser)
 public:
  explicit TKeyboardFormCloser(TCustomForm* Form);
  TCustomForm* get_Form() const { return static_cast<TCustomForm*>(Control()); }

 private:
  void hnd_KeyPress(TComEvent& event);
};

class TDoubleClickFormCloser : public TAbstractFormCloser {
  KALO_CLASS(TDoubleClickFormCloser, TAbstractFormCloser)
 public:
  explicit TDoubleClickFormCloser(TControl* Control);

 private:
  void hnd_DblClick(TComEvent& event);
};

// cmKeyboard: a keyboard closer for Form; cmDblClick: a double-click closer
// for Control (which must then be assigned).
void InstallFormClosers(TCustomForm* Form, TControl* Control, TCloserModeSet Modes);
