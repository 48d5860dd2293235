// A legal representative of a guest: a foreign person ("КодЛица") or a
// Russian citizen ("КодЛицаРФ"), switched by the virtual flag "Категория
// законного представителя" of the card's link
// "VirtualFieldsLink_RepresentativeCategory" (its frame:
// kLegalRepresentativeFrame). The chosen person is required.
#pragma once

#include "guestdomain/forms/virtual_flag_switch.h"

inline constexpr char kLegalRepresentativeFrame[] = "{9E89903D-53BE-4C8F-88AF-73C25BB932A3}";
inline constexpr char kRepresentativeCategoryFlag[] = "Категория законного представителя";

// The link component of the card (it must exist).
TVirtualFieldsLink* GetRepresentativeCategoryVirtualFieldsLink(TComponent* Form);
// The switch of a legal representative's card: a foreign person by default.
TFHSwitchFieldsByVirtualFlag* InstallGuestcoreFormHandlers_LegRepr(tCommonViewEditForm* Form);
