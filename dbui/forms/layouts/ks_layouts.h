// Layouts of table browsers kept in the database itself, so that every
// station of the hotel sees the same ones: the registry that the data layer
// keeps in the table LAYOUTS holds each layout as a component value at
// "Layouts\<table>\<name>" ("Choice" when the caller names none), path and
// name in the OEM code page. Only engine connections are answered; stored
// bytes are read back through the stored-layout allow-list.
#pragma once

class TCustomConnection;
class TComponent;
class TStream;
class TStringList;

// Installs (true) or removes the answers to "7J6USHV3C" (save), "27IRGAU94"
// (get), "HWP69JRK9" (the stored bytes) and "CW9C9O7R1" (the presentation
// choice). The layout answers leave the events unhandled.
void InstallKsLayoutsSupport(bool Install);

// A new sorted list (duplicates ignored) of the tables that keep layouts in
// the connection's database, in the program's code page; empty for another
// connection or a database without LAYOUTS. The caller owns it.
TStringList* CreateTablesWithStoredLayouts(TCustomConnection* Connection);
