// The choice lists of a Russian citizen's registration card: the identity
// document is chosen from the citizen's own documents first, and the
// address of residence among the addresses of residence (type 1), plus the
// one address a registration made from a pre-registration brought along.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

// The stored request over DOCUMENT: the documents that registrations of
// the citizen "КодЛицаРФ" name as "ДокумРФ", and the document "КодДокум".
inline constexpr char kCitizenDocumentsRequest[] = "{0A335243-4902-44F6-89B7-988BBF430DF1}";
// The named request of the residence address's choice.
inline constexpr char kResidenceAddressRequest[] = "12K5W25Z3";
// On the card's dataset: an address key that stays choosable whatever its
// type, until the next record preparation that is not a pre-post.
inline constexpr char kKeptAddressAttr[] = "1XKHNBHZ3";
inline constexpr int32_t kResidenceAddressType = 1;

// Attached to the chooser of "DBEditFrame_Document" (a contract).
class TFHRegRFDocSelectCheck : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRegRFDocSelectCheck, TCommonViewEditFormHandler)
 public:
  explicit TFHRegRFDocSelectCheck(tCommonViewEditForm* Form);

 private:
  void hnd_PrepareChoice(TComEvent& Event);
};

// Attached to the chooser of the "КодАдреса" frame (a contract).
class TFHRegFRAddressTypeCheck : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRegFRAddressTypeCheck, TCommonViewEditFormHandler)
 public:
  explicit TFHRegFRAddressTypeCheck(tCommonViewEditForm* Form);
  // Sets the chooser's request from the type and the kept address.
  void ApplyRequest();

 private:
  void hnd_Show(TComEvent& Event);
  void hnd_PrepareRecord(TComEvent& Event);
  class TDBObjectChoice* choice_;
};
