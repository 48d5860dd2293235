// The desk menus: toolbar submenus built from the records of DESKMENU
// (desk_menu.h). The main program puts the menus of BuildDeskMenu on its
// main toolbar; every table browser gets a submenu "Формы" with the items
// of its table in its grid's popup menu (InstallDeskmenu).
//
// A submenu is built when it is first opened and again whenever the table's
// state (record count, change counters) differs from that of its last
// build. Each record becomes an element named by its code ("i1_2_5") and
// carrying its physical position (kDeskMenuPositionAttr), placed under the
// nearest preceding element whose code is a prefix of its own. A record
// with a file is a plain item, one without a section, a kind-7 one a label
// (a separator when its name is "$"). Sections without usable items and
// labels directly under the submenu are hidden. On every opening the items
// whose code the user's authorization forbids are hidden, and a submenu
// left with nothing shows one disabled placeholder.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/classes/persistent.h"

class TCustomConnection;
class TMeridDB_Connection;
class TTBXSubmenuItem;
class TTableBrowser;

// Ask a connection for its executor of main-menu choices (sent to the
// connection; data: tDeskmenuExecutor**).
inline constexpr std::string_view kEvGetDeskmenuExecutor = "2O3XHLQSO";
// The caption of the browsers' submenu and the request that narrows a
// browser of DESKMENU to the current project.
inline constexpr char kBrowserDeskMenuCaption[] = "Формы";
inline constexpr char kDeskMenuRequest[] = "DeskMenuRequest";

// Rebuilds its submenu when the table changed; dies with the submenu.
class tDeskMenuBuilder : public TSBaseClass {
  KALO_CLASS(tDeskMenuBuilder, TSBaseClass)
 public:
  // Takes over Item's click.
  tDeskMenuBuilder(TTBXSubmenuItem* AItem, TMeridDB_Connection* AConnection, uint8_t AMenuIndex,
                   const std::string& ATableName, TNotifyEvent AClickHandler);
  ~tDeskMenuBuilder() override;

  TTBXSubmenuItem* Item;
  TMeridDB_Connection* Connection;
  uint8_t MenuIndex;
  std::string TableName;
  int32_t LastRecordCount = 0;
  int32_t LastChangeCount = 0;
  TNotifyEvent ClickHandler;

  // The submenu is about to open: a changed table is built again into it.
  // An engine failure reading the state raises EKSException.
  void Rebuild(TObject* Sender);
};

// Hides the desk-menu items of its submenu that the user may not use, after
// the click handler the submenu had before; dies with the submenu.
class TSubMenuCheckRightClickHandler : public TSBaseClass {
  KALO_CLASS(TSubMenuCheckRightClickHandler, TSBaseClass)
 public:
  TSubMenuCheckRightClickHandler(TTBXSubmenuItem* Submenu, TMeridDB_Connection* AConnection);
  ~TSubMenuCheckRightClickHandler() override;

  TMeridDB_Connection* Connection;
  TNotifyEvent PreviousHandler;

  void Click(TObject* Sender);

 private:
  TTBXSubmenuItem* submenu_;
};

// Executes main-menu choices of one connection; dies with it.
class tDeskmenuExecutor : public TSBaseClass {
  KALO_CLASS(tDeskmenuExecutor, TSBaseClass)
 public:
  explicit tDeskmenuExecutor(TMeridDB_Connection* AConnection);
  ~tDeskmenuExecutor() override;
  // The connection's executor, made when it has none.
  static tDeskmenuExecutor* Of(TMeridDB_Connection* Connection);

  TMeridDB_Connection* Connection;
  void Click(TObject* Sender);

 private:
  void hnd_GetExecutor(TComEvent& event);
};

// Executes the "Формы" choices of one browser; dies with it.
class tTableBrowserDeskmenuExecutor : public TSBaseClass {
  KALO_CLASS(tTableBrowserDeskmenuExecutor, TSBaseClass)
 public:
  explicit tTableBrowserDeskmenuExecutor(TTableBrowser* ABrowser);
  ~tTableBrowserDeskmenuExecutor() override;

  TTableBrowser* Browser;
  // Runs the item on the browser's own engine connection; nothing when the
  // browser's dataset is on another kind of connection.
  void Click(TObject* Sender);
};

// A new submenu with Caption for the items of menu MenuIndex, built when
// first opened; the caller owns and places it. Nil when the desk menu
// cannot be read (an unregistered project after its first message).
// Contract: Connection is a TMeridDB_Connection.
TTBXSubmenuItem* BuildDeskMenu(TCustomConnection* Connection, const std::string& Caption,
                               uint8_t MenuIndex);

// Installs (true) or removes the handler that gives table browsers their
// "Формы" submenu.
void InstallDeskmenu(bool Install);
