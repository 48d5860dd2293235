// Attaches a table's card handlers to a test's card the way the program's
// wiring does: through the slot registered under the handlers' name.
#pragma once

#include "app/workspace/workspace_slots.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"

// False when nobody registered Slot.
inline bool AttachCardSlot(const char* Slot, const GuestCard& Card, TRowCommand Command) {
  TEvent_RowCommandForm data;
  data.NewDataSet = Card.record.get();
  data.DataSet = Card.list.get();
  data.Form = Card.form.get();
  data.Command = Command;
  TComEvent event;
  event.Data = &data;
  return CallEventSlot(Slot, event);
}
