// The record cards of persons: a foreign guest ("PERSON"), a citizen of
// Russia ("PERS_RF") and a person of the host side ("HOSTSIDE"), each on
// its stored frame. Every person card proposes the sex from the
// patronymic; a foreign guest's card also keeps its name fields required in
// step, fills the Latin names by transliteration and types Latin letters in
// them; the host side's record checks names, birth date and INN.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

inline constexpr char kPersonFrame[] = "{7BFB294F-D5D8-45E1-8DA9-AA889515CC71}";
inline constexpr char kHostSideFrame[] = "{39F1AB9B-E8F6-4C32-A839-71231ED73FE7}";
inline constexpr char kPersonRFFrame[] = "{DEF9EB42-B2D0-4931-908F-2065E69AFD91}";
// The application context while a foreign guest's card is open.
inline constexpr char kPersonCardContext[] = "1LBF8FAD9";

// The handlers of a foreign guest's card (its record's validators come with
// its record controller: CreateGuestcoreFieldValidators_Person).
void InstallGuestcoreFormHandlers_Person(tCommonViewEditForm* Form);
// The handler of a Russian citizen's card.
void PreparePersonRFForm(tCommonViewEditForm* Form);

// The host side's card: the validators of its record and the sex rule.
class TFHGuestcoreHostSide : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHGuestcoreHostSide, TCommonViewEditFormHandler)
 public:
  explicit TFHGuestcoreHostSide(tCommonViewEditForm* Form);
};
