// The card that a card-handler slot of the wiring is called for: the slot's
// event carries the wiring's TEvent_RowCommandForm.
#pragma once

#include "core/bus/event.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"

// Nil when the form of the event is no record card.
inline tCommonViewEditForm* SlotCard(TComEvent& Event) {
  return As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
}

// A slot routine that gives the card a new Handler (constructed from the
// card; freed with it).
template <class Handler>
void AttachCardHandler(TComEvent& Event) {
  if (tCommonViewEditForm* form = SlotCard(Event)) new Handler(form);
}
