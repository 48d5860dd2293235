// The card built when no stored layout is named: one edit frame per field
// that the user may edit or insert, flowed in rows 750 pixels wide in a
// scroll box, below them the sections of the tables that refer to the
// card's key (when there are any), the card then narrowed to the fields and
// at most 550 high.
#pragma once

#include <cstdint>

#include "uiframework/forms/cards/view_edit_form.h"

inline constexpr int32_t kAutoCardWidth = 750;
inline constexpr int32_t kAutoCardMaxHeight = 550;
// The section list of the card's detail tables, below the fields.
inline constexpr char kMainSectionListName[] = "MainSectionList";

// Makes Card's contents from the fields of its main dataset; EAbort when
// there is no field to show (the card is not to be shown then).
void BuildAutomaticCard(tCommonViewEditForm* Card);
