// Choosing a table of the schema: the list of the tables' names and titles
// that the user may see (a memory dataset), the dialog over it, and the
// rights filter by which the shell's "open a table" command lists only the
// tables the user may browse.
//
// The filter asks the connection ("AALEADTJE"), so that a package may decide
// for its own connections; without an answer a connection with an
// authorization allows the tables the user has the view right on, and any
// other connection allows every table.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/rtl/delegate.h"

class TControl;
class TCustomConnection;
class TDataSet;
class TInMemoryDataSet;
class TSchemaDef;
class TSubSchema;

// May the table be opened for browsing (on the connection; data:
// TEvent_Connection_FilterChoiceTableForBrowse; default: see above). A
// handler that decides sets Handled.
inline constexpr std::string_view kEvFilterChoiceTableForBrowse = "AALEADTJE";
struct TEvent_Connection_FilterChoiceTableForBrowse {
  std::string TableName;
  bool Allowed = false;
};

// The fields of the table list and the dialog's caption.
inline constexpr char kTableListName[] = "Имя таблицы";
inline constexpr char kTableListTitle[] = "Название";
inline constexpr char _STablesCaption[] = "Таблицы";

// Whether a table goes into the list; an empty filter lets every table in.
using TTableFilter = Delegate<bool(TSubSchema*)>;

// A new open memory dataset (the caller's) with one row per table of
// Schema, in schema order, whose access level is at least the user's
// (UserAccessLevel) and which Filter lets in: the name and the title in
// upper case. With rows the fields are read-only and the first row is
// current; without rows the list stays writable.
TInMemoryDataSet* CreateDataSetWithTableNames(TSchemaDef* Schema, const TTableFilter& Filter);

// Shows the list in a grid form titled "Таблицы" (placed below Control
// when given) that Enter, Esc and a double click close. True, with
// TableName set, when the user confirmed a row with a name; the form and
// the list are freed in every case.
bool ChoiceTableFromSchema(TSchemaDef* Schema, std::string& TableName, const TTableFilter& Filter,
                           TControl* Control);

// The rights filter of one connection (which must outlive it).
class TBrowseAllowedTablesFilter : public TSBaseClass {
  KALO_CLASS(TBrowseAllowedTablesFilter, TSBaseClass)
 public:
  explicit TBrowseAllowedTablesFilter(TCustomConnection* Connection) : connection_(Connection) {}
  // Sends kEvFilterChoiceTableForBrowse on the connection.
  bool CheckTable(TSubSchema* SubSchema);
  TTableFilter AsFilter() {
    return TTableFilter::Bind<&TBrowseAllowedTablesFilter::CheckTable>(this);
  }

 private:
  TCustomConnection* connection_;
};

// Gives the shell's service menu its table choice (the schema of the
// connection through the rights filter) and its browser window (dockable,
// layout "View", opened at idle time); false takes both away.
void InstallTableChoice(bool Install);
