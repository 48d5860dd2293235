// The program's desk menus: the demo database's items (made with the demo
// database) and the two menus the main form puts on its main tool bar
// after a login.
#pragma once

class TCustomConnection;
class TMeridDB_Connection;
class TTBXToolbar;

// The project's items in DESKMENU, the folders of the item kinds in
// CHAP_REF and the saved desktop "WDS/GUESTS.WDS" (the demo guests in
// their table's browser) in the database's folder.
void AddDemoDeskMenu(TMeridDB_Connection* Connection);

// "Обстановки" (menu 1) and "Отчёты" (menu 2) at the end of Bar, in place
// of those put there before; a menu that cannot be read is left out (its
// error shown by the application).
void PutDeskMenus(TCustomConnection* Connection, TTBXToolbar* Bar);
// Takes the menus of PutDeskMenus off Bar again.
void RemoveDeskMenus(TTBXToolbar* Bar);
