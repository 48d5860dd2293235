// The card of a Russian citizen's registration ("REG_RF"): the routine that
// the program attaches to every such card assembles its validators, presets,
// choice filters, commands and warning panel, in a fixed order. The export
// history is attached through the program's slot and skipped while nobody
// registered it.
#pragma once

#include "uiframework/forms/cards/card_handler.h"
#include "uiframework/input/row_command.h"

inline constexpr char _SRegRFDatePreset[] =
    "Внимание! Дата регистрации установлена в текущую дату!";

// Attaches the card's handlers to Form, made for Command.
void AttachRegRFCardHandlers(tCommonViewEditForm* Form, TRowCommand Command);
