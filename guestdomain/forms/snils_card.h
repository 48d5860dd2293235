// The record card of an insurance number ("SNILS") of a host-side person:
// the number is checked and typed through its mask, and the owner's sex,
// birth date and place shown beside it follow the owner chosen.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

inline constexpr char kSNILSFrame[] = "{E860B903-9BB4-4B48-9CD2-E8D39BEF93D3}";
inline constexpr char kSNILSEditMask[] = "000-000-000 00";

class TFHGuestcoreSNILS : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHGuestcoreSNILS, TCommonViewEditFormHandler)
 public:
  explicit TFHGuestcoreSNILS(tCommonViewEditForm* Form);
};
