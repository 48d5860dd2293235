// The document card's own rule: an internal passport of Russia (document
// type 9) is always issued by Russia, so choosing that type presets the
// issuing state, and leaving it drops the preset again.
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

// The type of the internal passport of a citizen of Russia.
inline constexpr int32_t kRussianPassportType = 9;

// Acts on the user's change of "КодВидДок", and on a new (not duplicated)
// record that comes with a type: type 9 sets "КодГос-ва" to 172; a change
// from 9 to another type clears a "КодГос-ва" of 172 and keeps any other.
class TFHKaloDocument : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloDocument, TCommonViewEditFormHandler)
 public:
  explicit TFHKaloDocument(tCommonViewEditForm* Form);

 private:
  void TypeChanged(TField* Field, const Variant& Previous, TChangeType Change);
};
