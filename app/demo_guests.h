// The guests of the demo database, made up for the demonstration: foreign
// guests and Russian citizens with their identity documents, the addresses
// they come from, their registrations at the hotel and the host side that
// registers them, with the dictionaries of states and document kinds the
// cards offer and the kinds of the state system's answers; and the hotel's
// side of a registration that the configuration names: the organisation,
// the ministry's unit and the modes of packages and exports.
#pragma once

class TMeridDB_Connection;

// The keys of the hotel's records that the demo's configuration names.
inline constexpr int kDemoCompany = 1;
inline constexpr int kDemoFmsUnit = 1;
inline constexpr int kDemoHostSide = 1;

// Writes them into the new demo database after its addresses (the hotel's
// address is address 1).
void FillDemoGuests(TMeridDB_Connection* Connection);
