// The demo database's desk menu: its items in the desk-menu groups of the
// registration work (made with the demo database) and the saved desktops
// that they and the tool bar open.
#pragma once

class TMeridDB_Connection;

// The project's items in DESKMENU, the folders of the item kinds in
// CHAP_REF and the saved desktops in "WDS" of the database's folder (the
// guests, the registrations and the lists the tool bar opens, each one
// browser of its table; and the desktop of the registrations that wait for
// the state system, which the login checks).
void AddDemoDeskMenu(TMeridDB_Connection* Connection);
