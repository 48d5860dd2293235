// The warning panel of a registration card: it tells the clerk whether the
// registration may still be edited (locked by a user, already passed to the
// ministry) or will be locked once it is sent.
#pragma once

#include <string>

#include "uiframework/forms/cards/card_handler.h"

class TControl;

inline constexpr char kRegEditWarningPanel[] = "Panel_Warning";
inline constexpr char _SRegLockedByUser[] =
    "Редактирование запрещено. Запись заблокирована пользователем.";
inline constexpr char _SRegPassedToMinistry[] = "Редактирование запрещено. Запись передана в МВД.";
inline constexpr char _SRegEditableUntilSent[] =
    "После передачи данных в МВД редактирование будет запрещено!";

// Captions "Panel_Warning" of the card at creation and at every record
// preparation, unless the card's dataset is empty. The panel must exist (a
// missing one raises the component search's error).
class TFHRegEditWarning : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRegEditWarning, TCommonViewEditFormHandler)
 public:
  explicit TFHRegEditWarning(tCommonViewEditForm* Form);
  // Writes the text into the panel. A descendant's constructor ends with
  // it: the tests are its own, so the base cannot ask them while it is
  // being built.
  void UpdateWarning();

 protected:
  // The locked text, else the passed text, else empty; an empty text shows
  // _SRegEditableUntilSent. Descendants may extend it.
  virtual std::string GetWarningText();
  virtual bool IsLockedByUser() = 0;
  virtual bool IsPassedToMinistry() = 0;

 private:
  void hnd_PrepareRecord(TComEvent& Event);
  TControl* panel_;
};
