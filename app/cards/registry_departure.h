// The departure of a foreign guest, marked on the registration card: the
// command asks for the date and time (checked by CheckDeparture) and writes
// them through a dataset of its own, so that a registration whose arrival
// was passed on can still be marked as departed.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

class TAction;
class TButton;

inline constexpr char _SDeparturePrompt[] = "Введите дату и время убытия:";
inline constexpr char _SDepartureFill[] = "Заполнить...";
inline constexpr char _SDepartureChange[] = "Изменить...";

class TFHButtonUnregister : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHButtonUnregister, TCommonViewEditFormHandler)
 public:
  explicit TFHButtonUnregister(tCommonViewEditForm* Form);

  // "Заполнить..." without a departure, "Изменить..." with one; enabled on a
  // card that may change a registration whose departure is not export-locked
  // and which no user locked.
  void UpdateState();
  // The command (posts the card's changes first, as a command's post).
  void Execute();

 private:
  void ButtonClick(TObject* Sender);
  void hnd_Execute(TComEvent& Event);
  void hnd_PrepareRecord(TComEvent& Event);

  TButton* button_;
  TAction* action_;
};
