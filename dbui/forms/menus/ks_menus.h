// The database menus of a main form: backup and restore, the configuration
// tree editor on a registry table of the database or a registry file, the
// password change, the station's database options and the maintenance of
// the database (pack, restore, compress). Each is a menu module with its
// own stored layout; the main form finds them by class name.
//
// "Connected" below: the module follows a logged-in user's connection and
// that connection is open.
#pragma once

#include <string>

#include "uiframework/forms/shell/menu_modules.h"

class TCustomForm;
class TMeridDB_Connection;
class TSubSchema;

inline constexpr char kArchivationMenuLayout[] = "{B6342737-CD66-44A3-899E-250CD20A2CAA}";
inline constexpr char kRegEditMenuLayout[] = "{00BA40FF-E863-4675-A3C6-AE8F91E92335}";
inline constexpr char kKSMiscMenuLayout[] = "{5FABDECF-6A56-4A31-8AEB-2085E33CA257}";
inline constexpr char kDBParamsMenuLayout[] = "{49B7AB2F-CA79-45DF-9064-31D9AC8AD6D8}";
inline constexpr char kReglamentMenuLayout[] = "{5505CB39-F447-44CC-B299-B0193E0D0137}";

inline constexpr char _SIsArchivationNeededBeforeCompress[] =
    "Сделать резервную копию базы данных перед сжатием?";

// Archivate and Options: connected and an access level below 2. Extract
// stays enabled, so that a restore can start without a connection.
class TArchivationMenu : public TMenuWithConnection {
  KALO_CLASS(TArchivationMenu, TMenuWithConnection)
 public:
  explicit TArchivationMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;
};

// FromDB: connected and access level 0; FromFile always.
class TRegEditMenu : public TMenuWithConnection {
  KALO_CLASS(TRegEditMenu, TMenuWithConnection)
 public:
  explicit TRegEditMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;
  // Whether the table can hold a configuration registry (the filter of
  // the table choice).
  static bool CheckFunctionForOpenReg(TSubSchema* Table);
};

// The choice of a registry table among the tables of Connection's schema
// that pass Filter; false when cancelled. Tests replace it.
using TRegTableChoiceProc = bool (*)(TMeridDB_Connection* Connection,
                                     bool (*Filter)(TSubSchema* Table), std::string& Table);
extern TRegTableChoiceProc RegTableChoiceProc;
// The registry file to open; false when cancelled. Tests replace it.
using TRegFileChoiceProc = bool (*)(std::string& FileName);
extern TRegFileChoiceProc RegFileChoiceProc;

// The editor windows: a dockable 640 x 480 form centred on the screen,
// captioned Caption, holding an editor that owns Storage, shown and placed
// on the current desktop. The table editor drops its storage when the
// connection closes and dies with the connection. The file editor opens the
// file for reading and writing with writing by others denied for as long
// as it lives. A failure frees what was made and passes on.
TCustomForm* OpenRegEditorOnTable(TMeridDB_Connection* Connection, const std::string& Table);
TCustomForm* OpenRegEditorOnFile(const std::string& FileName);

// ChangePassword: connected and a logged-in user's private code not 0.
class TKSMiscMenu : public TMenuWithConnection {
  KALO_CLASS(TKSMiscMenu, TMenuWithConnection)
 public:
  explicit TKSMiscMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;
};

// The station's database options with the restart warning; always enabled.
// Accepted while a user is connected, the station's name is entered in the
// database's STATIONS when the list lacks it (EnterStation), so that the
// start under the new name is not refused.
class TDBParamsMenu : public TMenuWithConnection {
  KALO_CLASS(TDBParamsMenu, TMenuWithConnection)
 public:
  explicit TDBParamsMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
};

// Pack, Restore and Compress (names without regard to case): connected and
// access level 0. Each runs at the next idle pass outside message
// processing, after all desktops were closed.
class TReglamentMenu : public TMenuWithConnection {
  KALO_CLASS(TReglamentMenu, TMenuWithConnection)
 public:
  explicit TReglamentMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;

  // The idle work of each command (public for the tests, which run it
  // without waiting for idle).
  static void Pack(TMeridDB_Connection* Connection);
  static void Compress(TMeridDB_Connection* Connection);
  static void Restore(TMeridDB_Connection* Connection);
};
