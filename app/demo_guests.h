// The guests of the demo database, made up for the demonstration: foreign
// guests and Russian citizens with their identity documents, the addresses
// they come from, their registrations at the hotel and the host side that
// registers them, with the dictionaries of states and document kinds the
// cards offer and the kinds of the state system's answers.
#pragma once

class TMeridDB_Connection;

// Writes them into the new demo database after its addresses (the hotel's
// address is address 1).
void FillDemoGuests(TMeridDB_Connection* Connection);
