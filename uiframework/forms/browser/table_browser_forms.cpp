/*
 * Builds a table's list window in one fixed sequence shared by the dockable and the modal kind. An
 * application event creates the form, with a default handler for when nobody else answers; then
 * the layout is applied, the dataset opened as the mode asks, the caption set and the caller's
 * finishing step run. The window stays under a local owner until the end, so an exception at any
 * step frees it.
 */
#include "uiframework/forms/browser/table_browser_forms.h"

#include "core/bus/bus.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/idle_open.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/shell/desktop_file.h"

namespace {

// Leaves LayoutName alone, since BuildForm applies the layout to whatever form comes back. Form is
// filled only once connection and table are set, so a throw in either frees the form here.
void DefaultCreateForm(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateTableBrowserForm*>(Event.Data);
  Owned<TTableBrowserForm> form(new TTableBrowserForm(data->Owner));
  form->SetConnection(data->Connection);
  form->SetTableName(data->TableName);
  data->Form = form.release();
}

// The table's title in the connection's schema; empty when either is
// unknown.
std::string TableTitle(TCustomConnection* Connection, const std::string& TableName) {
  ComPtr<IMeridConnection> connection;
  ComPtr<ITableSpec> table;
  if (!TryGetIConnection(Connection, connection)) return {};
  ComPtr<IDBSchemaSpec> schema = connection->GetDBSchemaSpec();
  if (!schema || !schema->TryGetTableSpecByName(TableName, table)) return {};
  return table->GetTitle(false);
}

// The window owned by Owner, laid out and opened; freed on failure. Then
// Finish makes it dockable or modal, also freed when that fails.
template <class Finish>
TCustomForm* BuildForm(TComponent* Owner, TCustomConnection* Connection,
                       const std::string& TableName, const std::string& LayoutName,
                       TOpenMode OpenMode, Finish&& finish) {
  TEvent_CreateTableBrowserForm data{Connection, TableName, LayoutName, Owner, nullptr};
  SendEventEx(GetAppEventList(), kEvCreateTableBrowserForm, &data,
              ProcToEventHandler(&DefaultCreateForm));
  // A handler that substitutes its own form must have filled Form by now, as its browser is used
  // straight away.
  Owned<TTableBrowserForm> form(data.Form);
  PrepareFormWindow(form.get());
  TTableBrowser* browser = form->Browser();
  browser->set_Attr(kLayoutKindAttr, Variant(LayoutName));
  // Precedes the opening, so the dataset is opened with the layout already in place.
  form->ApplyLayout(LayoutName);
  switch (OpenMode) {
    case omForceOpen:
      browser->GetDataSet()->Open();
      break;
    case omIdleOpen:
      IdleOpenTable(browser, browser->GetDataSet(), {}, false, 0);
      break;
    case omNone:
      break;
  }
  form->SetCaption(TableTitle(Connection, TableName));
  finish(form.get());
  // Given up only after finish has returned; from here the window is its component owner's or the
  // caller's to free.
  return form.release();
}

}  // namespace

TCustomForm* BuildTableBrowserForm(TCustomConnection* Connection, const std::string& TableName,
                                   const std::string& LayoutName, TOpenMode OpenMode) {
  // Owned by the main form, so the window is destroyed with it at the latest.
  return BuildForm(Application()->MainForm(), Connection, TableName, LayoutName, OpenMode,
                   [](TTableBrowserForm* form) { MakeFormDockable(form); });
}

TCustomForm* BuildModalTableBrowserForm(TCustomConnection* Connection, const std::string& TableName,
                                        const std::string& LayoutName, TOpenMode OpenMode,
                                        TCloserModeSet Closers) {
  return BuildForm(Application(), Connection, TableName, LayoutName, OpenMode,
                   [Closers](TTableBrowserForm* form) {
                     InstallFormClosers(form, form->Browser()->Grid(), Closers);
                   });
}

void InstallTableBrowserForms(bool Install) {
  InstallTableBrowserLayouts(Install);
  if (!Install) return;
  RegisterDBFormFactory(TTableBrowserFormFactory::StaticClass());
  // The factory stores its columns as a child component, so the layout classes have to be admitted
  // to desktop files along with it.
  AllowInDesktopFiles(GridLayoutClasses());
}
