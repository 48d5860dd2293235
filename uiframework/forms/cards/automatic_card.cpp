#include "uiframework/forms/cards/automatic_card.h"

#include "platform/rtl/exception.h"

void BuildAutomaticCard(tCommonViewEditForm*) { throw EAbort(""); }
