// The address card: one card for both kinds of guest address, a FIAS
// address chosen from the register and a free-text address kept in
// "A_N_FIAS", sharing the house number with its letter and up to four
// house-number modifiers.
//
// TFHAddress assembles it from the frame "Frame_ADDRESS_Common"
// ({5D6102FA-F4D0-4D0B-9F9F-C5956175E362}), whose loaders bring the
// modifiers' data module ({7FB83E4C-FC64-40D3-A70E-D71D6E0BEFF1}) and the
// two parts, free text ({7AE22136-A5AC-4A38-AFED-7B5A11950829}, in
// "ControlLoader_NOT_FIAS") and FIAS
// ({C18CB48D-370C-41AA-B684-C6C6AD676E13}, in "ControlLoader_FIAS"); each
// part is loaded inside its loader, so their like-named house and modifier
// frames stay apart, and the free-text part comes first, so that its
// region frame over the card's dataset is the one found by name. It
// attaches the handlers and validators of address_kind.h,
// address_setters.h, modifiers.h, house_number_field.h, free_text_region.h,
// fias_choices.h and street_requirement.h. Everything lives as long as the
// card.
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

inline constexpr char kAddressCardFrame[] = "{5D6102FA-F4D0-4D0B-9F9F-C5956175E362}";
inline constexpr char kAddressFiasFrame[] = "{C18CB48D-370C-41AA-B684-C6C6AD676E13}";
inline constexpr char kAddressFreeTextFrame[] = "{7AE22136-A5AC-4A38-AFED-7B5A11950829}";
inline constexpr char kAddressModifiersModule[] = "{7FB83E4C-FC64-40D3-A70E-D71D6E0BEFF1}";
// The application context of an address card.
inline constexpr char kAddressCardContext[] = "DJHJ5Z72K";
// The reason under which a FIAS address requires its settlement.
inline constexpr char kTownRequiredReason[] = "ADDRTOWN1";

class TFHAddress : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHAddress, TCommonViewEditFormHandler)
 public:
  // Form is a card of "ADDRESS" built from kAddressCardFrame.
  explicit TFHAddress(tCommonViewEditForm* Form);

  // "НаселПункт" is required exactly when "ТипАдреса" is 1.
  void OnAddressTypeChange(TField*, const Variant&, TChangeType);

 private:
  // The free-text part's source follows the card's address.
  void ShowFreeTextPart();
  void ShowFreeTextPartOfRecord(TField*, const Variant&, TChangeType);
};
