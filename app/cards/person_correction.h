// The correction of a foreign guest whose registration the state system
// has received: the person's card then is export-locked, but a mistake in
// the person's data must still be put right. The card's button "Коррекция"
// lifts the lock for the card until its dataset next scrolls.
#pragma once

#include <cstdint>

#include "uiframework/forms/cards/card_handler.h"

class TButton;
class TCustomConnection;

// On a person card's dataset while it is corrected.
inline constexpr char kPersonCorrectionAttr[] = "9NMEI2KEO";
inline constexpr char _SPersonCorrection[] = "Коррекция";
inline constexpr char kPersonCorrectionButton[] = "Button_PersonCorrection";

// Whether a person's data may be corrected: among the registrations of the
// person as the guest ("КодЛица" of REGISTRY), or, when there is none, as
// the legal representative (the LEG_REPR rows with "КодЛица" that
// registrations name in "КодЗакПред"), one was accepted ("КодРегТер") and
// has no protocol row awaiting processing, and the latest one (greatest
// "ДатаПост.", then "ВремяПост.") may not be corrected on its own card.
bool CanCorrectPerson(TCustomConnection* Connection, int32_t Person);

// Adds the button to the card's buttons panel. Enabled, at
// creation and at every record preparation, while the card may change
// records, no correction runs and CanCorrectPerson holds. A click disables
// it, marks the dataset with the lifted export lock ("7GDU3I7PA") and
// kPersonCorrectionAttr, makes the record editable and updates the
// transliteration button; the next scroll removes both marks.
class TFHButtonPersonCorrection : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHButtonPersonCorrection, TCommonViewEditFormHandler)
 public:
  explicit TFHButtonPersonCorrection(tCommonViewEditForm* Form);

  TButton* Button() const { return button_; }
  bool InCorrection() const { return correcting_; }
  void UpdateState();
  void Execute();

 private:
  void ButtonClick(TObject* Sender);
  void hnd_PrepareRecord(TComEvent& Event);
  void hnd_AfterScroll(TComEvent& Event);

  TButton* button_;
  bool correcting_ = false;
};
