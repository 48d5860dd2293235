// Attaches a card's handlers in tests as the program's wiring does: the
// slot of that name gets the card's row-command event.
#pragma once

#include "app/workspace/workspace_slots.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "uiframework/forms/row_command_forms.h"

// False when no slot of that name is registered.
inline bool AttachCardBySlot(const char* Slot, const GuestCard& Card, TRowCommand Command) {
  TEvent_RowCommandForm data;
  data.NewDataSet = Card.record.get();
  data.DataSet = Card.list.get();
  data.Form = Card.form.get();
  data.Command = Command;
  TComEvent event;
  event.Data = &data;
  return CallEventSlot(Slot, event);
}
