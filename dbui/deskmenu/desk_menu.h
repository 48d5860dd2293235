// The desk menu's data: the table DESKMENU, whose records are the items of
// the menus through which users reach saved desktops, list programs,
// requests and reports. Records form a tree by their hierarchical code
// "КодМеню" (one byte a level, unused bytes 0); every project that shares
// the database owns the subtree under its root record, whose item name is
// the project's name.
//
// This unit reads the table: the current project's subtree (GetDeskMenu),
// an item record as execution takes it (tDeskMenuItemRec), the turn of a
// chosen record into the application event that executes it
// (EvalDeskMenuChoice), and the rules of an item's file text. The menus
// built from the table live in dbui/forms/desk_menu_builder.h, the
// execution in dbui/forms/desk_menu_exec.h.
//
// File texts are stored with "\" or "/" between folders; a file without a
// leading "/" lies under the database folder. A text may carry a parameter
// after the first " - " (a report's output template).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"

class TMeridDB_Connection;
class TTableBrowser;
class TDataSet;
class tRootReq;
class tTabSelect;

inline constexpr char kDeskMenuTable[] = "DESKMENU";
// The fields of DESKMENU. The menu number and the not-offered flag are
// optional; a flag field that is missing reads as false.
inline constexpr char kDmCode[] = "КодМеню";
inline constexpr char kDmName[] = "ИмяЭлемент";  // OEM code page
inline constexpr char kDmKind[] = "Раздел";
inline constexpr char kDmFile[] = "Обстановка";
inline constexpr char kDmHint[] = "Подсказка";  // OEM code page
inline constexpr char kDmTable[] = "Таблица";
inline constexpr char kDmMenuIndex[] = "ИндексМеню";
inline constexpr char kDmNotOffered[] = "НеВыбирать";
inline constexpr char kDmChangeReport[] = "Изм.Отчет";
inline constexpr char kDmSaveFile[] = "Сохр.Файл";
inline constexpr char kDmBySelection[] = "ПоВыборке";
inline constexpr char kDmNoObjects[] = "БезОбъект.";
inline constexpr char kDmLevel[] = "Уровень";
inline constexpr char kDmNotShown[] = "НеПоказыв.";

// The kinds of items ("Раздел").
enum TDeskMenuKind : int32_t {
  dmkPlain = 0,
  dmkDesktop = 1,          // .WDS
  dmkList = 2,             // .MLM, a module of the procedural language
  dmkElectronicForm = 3,   // .ELF
  dmkDiagram = 4,          // .MDF
  dmkRequest = 5,          // .REQ
  dmkReport = 6,           // .RWF
  dmkLabel = 7,            // label, separator or section; no file
  dmkReportTemplate = 8,   // .RWF into an output template
  dmkArchive = 9,          // .ZIP
  dmkDesignerReport = 10,  // .FRM
  dmkXmlRequest = 11,      // .WRQ
};
// The word for the kind in messages about its file ("Файл обстановки ...");
// empty for kinds without one.
std::string DeskMenuKindWord(int32_t Kind);
// The file extension the kind's items have (".WDS"); empty for 0, 7 and
// unknown kinds.
std::string DeskMenuKindExtension(int32_t Kind);

// Every menu element built from a record carries the record's physical
// position under this attribute (a 32-bit integer; 0 or missing: no desk
// menu element).
inline constexpr std::string_view kDeskMenuPositionAttr = "FEV66M74B";

// The project whose subtree the menus show (application; data:
// TEvent_GetProjectNameForDeskMenuLimit; default: the trimmed name of the
// database's schema description). An empty name shows the whole table.
inline constexpr std::string_view kEvGetProjectNameForDeskMenuLimit = "JC02GNOM2";
struct TEvent_GetProjectNameForDeskMenuLimit {
  TMeridDB_Connection* Connection = nullptr;
  std::string ProjectName;
};
// The desk menu's selection is ready (application; data:
// TEvent_DeskMenuSelection); handlers may narrow it further.
inline constexpr std::string_view kEvDeskMenuSelection = "8JK36AYQV";
struct TEvent_DeskMenuSelection {
  TMeridDB_Connection* Connection = nullptr;
  tTabSelect* Selection = nullptr;
};

// An item as execution takes it.
struct tDeskMenuItemRec {
  int32_t Kind = 0;
  std::string ItemName;  // trimmed, in the program's code page
  // The file text, under the database folder when relative ("\" become
  // "/"), the parameter still attached.
  std::string FileName;
  Variant Code;               // byte array: the stored code bytes
  bool ChangeReport = false;  // for a kind-6 item "БезОбъект." instead
  bool SaveFile = false;
  bool BySelection = false;
};

// Execute a chosen item (application; data: tEvent_ParseDeskMenuChoice).
inline constexpr std::string_view kEvParseDeskMenuChoice = "E13B4LNEU";
struct tEvent_ParseDeskMenuChoice {
  TMeridDB_Connection* Connection = nullptr;
  TTableBrowser* Browser = nullptr;  // nil for the main menus
  tDeskMenuItemRec* Item = nullptr;
};

inline constexpr char _SUnknownDeskMenuVersion[] =
    "Неизвестная версия \"Меню обстановок\"!\r[поле \"%s\"]";
inline constexpr char _SProjectNotRegistered[] =
    "Проект с именем \"%s\" не зарегистрирован в кодификаторе меню обстановок!";

// A new selection of all the records of Table (the caller's); nil when
// Table is no ordinary engine table.
Owned<tTabSelect> OpenTableSelection(TMeridDB_Connection* Connection, const std::string& Table);

// The project's name: kEvGetProjectNameForDeskMenuLimit's answer.
std::string GetProjectNameForDeskMenuLimit(TMeridDB_Connection* Connection);
// The root code of the project's subtree (the stored bytes, the field's
// full length). True with an empty code when nothing limits the menu (an
// empty project name). A project without a record of its name raises a
// logged EError _SProjectNotRegistered the first time in the run and gives
// false silently afterwards; a table without "КодМеню" raises the logged
// _SUnknownDeskMenuVersion.
bool GetDeskMenuRootCode(TMeridDB_Connection* Connection, std::string& RootCode);
// A new root request over DESKMENU that keeps RootCode and every code below
// it; the caller frees it (FreeReqHandle).
tRootReq* CreateDeskMenuLimitRequest(TMeridDB_Connection* Connection, const std::string& RootCode);
// A new selection of DESKMENU narrowed to the project's subtree and then by
// kEvDeskMenuSelection's handlers; the caller owns it. False (Selection
// nil) when the project's subtree cannot be worked out; the errors of
// GetDeskMenuRootCode pass on.
bool GetDeskMenu(TMeridDB_Connection* Connection, tTabSelect*& Selection);

// The element name of a code: "i" and the decimal values of its bytes up to
// the first zero byte, joined by "_" (bytes 1, 2, 5 give "i1_2_5").
std::string DeskMenuElementName(std::string_view Code);

// Path := the text before the first " - ", Param := the text after it; with
// no " - " Param is empty and Path stays.
void SplitDeskMenuPathNameParam(std::string& Path, std::string& Param);
// A stored file text as a path: "\" become "/", and a relative path is put
// under Folder. An empty text stays empty.
std::string DeskMenuPathName(const std::string& Folder, const std::string& Stored);
// The database folder of the connection (no trailing "/").
std::string DeskMenuDatabaseFolder(TMeridDB_Connection* Connection);

// The item of the current record of a DESKMENU dataset.
void ReadDeskMenuItem(TMeridDB_Connection* Connection, TDataSet* DeskMenu, tDeskMenuItemRec& Item);

// Executes the record at physical Position: fills its item and sends
// kEvParseDeskMenuChoice. Nothing for a position that is no record of the
// table, and nothing (one log line) for an item whose code the user's
// authorization forbids, so that neither a stale menu nor the start item
// of the desk reaches what the menus would hide.
void EvalDeskMenuChoice(TMeridDB_Connection* Connection, int32_t Position, TTableBrowser* Browser);
