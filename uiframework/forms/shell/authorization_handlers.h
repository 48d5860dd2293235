// The guards of the rights tables wired into the framework: every record
// controller of a rights table gets the checks of rights_guards.h before
// post (and, for users, before delete), elementary rights their
// TElemRightHandler, new roles the ordinary use and new records of the
// rights model this installation's developer mark as presets, the detail
// tables of the rights cards are view-only outside them, a browser's delete of a rights
// record that may not change is swallowed, and such a record is read-only
// in its card, and a right object is described by its action object,
// subject and attribute values, and its built-in list layout answers the
// layout name "FZA5OQEGA"; row commands on action objects work on their
// concrete parts (action_object_commands.h). Nothing is installed while the
// program uses the older rights scheme.
#pragma once

// Marks a detail dataset opened inside one of the rights cards (an
// attribute with no value), where its rows may be edited.
inline constexpr char kRightsDetailAttr[] = "HVJV6PTL5";

void InstallAuthorizationHandlers(bool Install);
