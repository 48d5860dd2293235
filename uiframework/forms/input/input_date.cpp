/*
 * Opens the calendar of a date box from two key events and sizes its format and button to the
 * field and font.
 */
#include "uiframework/forms/input/input_date.h"

namespace {
// Ctrl+K as a typed character.
constexpr char kCtrlK = 11;
}  // namespace

TDBInputDate::TDBInputDate(TComponent* AOwner) : TDBDateEdit(AOwner) {
  InstallEventHandler(this, kEvControlKeyDown,
                      TComEventHandler::Bind<&TDBInputDate::hnd_KeyDown>(this));
  InstallEventHandler(this, kEvControlKeyPress,
                      TComEventHandler::Bind<&TDBInputDate::hnd_KeyPress>(this));
}

void TDBInputDate::FitFormatTo(int32_t DisplayWidth) {
  SetDisplayFormat(DisplayWidth < 9 ? "dd/MM/yy" : "dd/MM/yyyy");
}

int32_t TDBInputDate::ButtonWidth() const {
  // With a smallest form font of 8, a font of 12 gives 20 * 12 / 8 = 30 pixels.
  return MulDivRound(20, Font()->Size(), GetMinFormFontSize());
}

void TDBInputDate::hnd_KeyDown(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_Key*>(event.Data);
  if (data->Key == VK_DOWN && (data->Shift & (ssShift | ssAlt | ssCtrl)) == 0) {
    DropDown();
    // The key is cleared and the event not passed on, so later handlers do not act on it too.
    data->Key = 0;
    return;
  }
  PassEvent(event);
}

void TDBInputDate::hnd_KeyPress(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_KeyPress*>(event.Data);
  // Ctrl+K arrives here as a control character, hence the separate handler.
  if (data->Key == kCtrlK) {
    DropDown();
    data->Key = 0;
    return;
  }
  PassEvent(event);
}
