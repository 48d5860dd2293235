// Building list windows of tables: a dockable window owned by the main form
// or a modal one owned by the application, with the layout of a kind
// ("View", "Choice") and the table opened at once, at idle time or not at
// all. Higher packages substitute their own form class by answering
// kEvCreateTableBrowserForm.
#pragma once

#include <string>
#include <string_view>

#include "uiframework/forms/closers/form_closers.h"

class TComponent;
class TCustomConnection;
class TCustomForm;
class TTableBrowserForm;

enum TOpenMode : uint8_t { omForceOpen, omIdleOpen, omNone };

// Create the list window (application list; data:
// TEvent_CreateTableBrowserForm; default: a TTableBrowserForm owned by
// Owner with the connection and table set). A handler that makes another
// form fills Form and sets Handled.
inline constexpr std::string_view kEvCreateTableBrowserForm = "IT42KSM3E";
struct TEvent_CreateTableBrowserForm {
  TCustomConnection* Connection = nullptr;
  std::string TableName;
  std::string LayoutName;
  TComponent* Owner = nullptr;
  TTableBrowserForm* Form = nullptr;
};

// The window, captioned with the table's title (empty when the schema
// lacks the table). A failure while applying the layout, opening or
// captioning frees the window and passes on (a missing view right raised
// on opening included).
TCustomForm* BuildTableBrowserForm(TCustomConnection* Connection, const std::string& TableName,
                                   const std::string& LayoutName, TOpenMode OpenMode);
// The same owned by the application, with the closers on the grid; the
// caller shows it modally and frees it.
TCustomForm* BuildModalTableBrowserForm(TCustomConnection* Connection, const std::string& TableName,
                                        const std::string& LayoutName, TOpenMode OpenMode,
                                        TCloserModeSet Closers);

// Registers the browser window's factory for desktop files and makes the
// browsers use their layouts (true), or stops the latter (false). The
// framework's start calls it.
void InstallTableBrowserForms(bool Install);
