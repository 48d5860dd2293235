// The layout-manager protocol: application events through which the
// framework asks a store for the stored layout of a table, stores one, or
// asks only for the class stored, and the test whether a connection has a
// store at all (its schema holds "LAYOUTS"). The store itself (the
// database-bound services) answers the events; when nobody answers, nothing
// is stored or found and every caller copes with that.
//
// InstallRegistryLayots installs the two application handlers that apply a
// stored list layout when a browser opens a table and give browsers on such
// connections the layout plug-in (layout_plugin.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/classes/custom_connection.h"
#include "platform/classes/persistent.h"
#include "platform/classes/stream.h"
#include "uiframework/datasets/object_xml.h"

class TTableBrowserLayout;

// Get a stored layout ("27IRGAU94"; Layout out, the caller's) and store one
// ("7J6USHV3C"; Layout in, the caller keeps it); data: tEvent_GetTableLayout.
inline constexpr std::string_view kEvGetTableLayout = "27IRGAU94";
inline constexpr std::string_view kEvSaveTableLayout = "7J6USHV3C";
// The stored bytes of a layout (data: TEvent_GetTableLayoutStream).
inline constexpr std::string_view kEvGetTableLayoutStream = "HWP69JRK9";
// May layouts be stored on the connection (data: TEvent_CanStoreLayout;
// Allowed is true on sending).
inline constexpr std::string_view kEvCanStoreLayout = "ENZC8CT";
// The per-user path under which a card layout of a table is stored (data:
// TEvent_GetFormLayoutPath).
inline constexpr std::string_view kEvGetFormLayoutPath = "8JAW0L2WS";

// The table that marks a schema whose connection stores layouts.
inline constexpr char kLayoutsTable[] = "LAYOUTS";

struct tEvent_GetTableLayout {
  TCustomConnection* Connection = nullptr;
  std::string TableName;
  std::string Kind;
  TComponent* Layout = nullptr;
};
struct TEvent_GetTableLayoutStream {
  TCustomConnection* Connection = nullptr;
  std::string TableName;
  std::string Kind;
  TStream* Stream = nullptr;  // the caller frees it
};
struct TEvent_GetFormLayoutPath {
  TCustomConnection* Connection = nullptr;
  std::string TableName;
  std::string Path;
};
struct TEvent_CanStoreLayout {
  TCustomConnection* Connection = nullptr;
  bool Allowed = true;
};

inline constexpr char _SNoStoredLayout[] =
    "Для выбранной таблицы нет сохраненного представления для ";
inline constexpr char _SLayoutForChoice[] = "выбора из списка";
inline constexpr char _SLayoutForView[] = "просмотра";

// "Choice" or "View".
std::string ChoiceString(bool Choice);
// The connection's schema holds "LAYOUTS" (false without a schema).
bool LayoutManagementSupported(TCustomConnection* Connection);
// Sends kEvCanStoreLayout; handlers may forbid.
bool CanStoreLayout(TCustomConnection* Connection);
// Sends kEvGetTableLayout; nil when nobody answers. The caller owns it.
TComponent* GetTableLayout(TCustomConnection* Connection, const std::string& TableName,
                           const std::string& Kind);
// Sends kEvSaveTableLayout; the caller keeps Layout.
void SaveTableLayout(TCustomConnection* Connection, const std::string& TableName,
                     const std::string& Kind, TComponent* Layout);
// The class of the stored root (nil when nothing is stored); the stream is
// freed.
TClass GetPersistentClassFromDB(TCustomConnection* Connection, const std::string& TableName,
                                const std::string& Kind);
// The stored list layout of a kind: nil without a store; a store that
// raises is shown and counts as nil; "Choice" falls back to "View"; only a
// TTableBrowserLayout comes back (the caller's).
TTableBrowserLayout* GetStoredLayout(TCustomConnection* Connection, const std::string& TableName,
                                     const std::string& Kind);

// The classes a stored layout may create: card layouts, browser layouts
// with their parts, and stored desktops (those registered by now).
TObjectXMLClasses StoredLayoutClasses();
// Reads a stored layout from Stream's position through the allow-list
// (bounded depth, damaged bytes raise the reader's error, nothing is left
// behind). For the stores that answer the events and the card-layout cache.
TComponent* ReadStoredLayout(TStream& Stream);

// Installs (true) or removes (false) the handlers of kEvTableBrowserApplyLayout
// and kEvTableBrowserPrepare, and the card layouts with their cache
// (InstallEditFormLayouts); a repeated call changes nothing.
void InstallRegistryLayots(bool Install);
