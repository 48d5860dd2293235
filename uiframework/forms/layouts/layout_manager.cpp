// The layout-manager protocol; see layout_manager.h.
#include "uiframework/forms/layouts/layout_manager.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/layouts/layout_plugin.h"
#include "uiframework/forms/layouts/section_browser_layout.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/shell/desktop_file.h"

// Turns requests for stored layouts into application events and hands the answers back as plain
// values. A request fills a record on the stack and sends it; where an answer is wanted, it is
// read from a field that a handler may have set, so the value put in beforehand counts when nobody
// answers. GetStoredLayout adds the support test, shown errors and the fallback between kinds to
// the plain request. The apply handler near the end goes through it once InstallRegistryLayots has
// connected the handlers.
std::string ChoiceString(bool Choice) { return Choice ? kLayoutKindChoice : kLayoutKindView; }

bool LayoutManagementSupported(TCustomConnection* Connection) {
  ComPtr<IDBSchemaSpec> schema;
  return Connection != nullptr && TryExtractDBSchemaSpec(Connection, schema) &&
         IsTableInSchema(schema.get(), kLayoutsTable);
}

bool CanStoreLayout(TCustomConnection* Connection) {
  // Without a handler the answer stays true, even on a connection that has no store, so
  // hnd_PrepareBrowser tests LayoutManagementSupported as well.
  TEvent_CanStoreLayout data{Connection, true};
  SendEvent(GetAppEventList(), kEvCanStoreLayout, &data);
  return data.Allowed;
}

TComponent* GetTableLayout(TCustomConnection* Connection, const std::string& TableName,
                           const std::string& Kind) {
  tEvent_GetTableLayout data{Connection, TableName, Kind, nullptr};
  SendEvent(GetAppEventList(), kEvGetTableLayout, &data);
  return data.Layout;
}

void SaveTableLayout(TCustomConnection* Connection, const std::string& TableName,
                     const std::string& Kind, TComponent* Layout) {
  tEvent_GetTableLayout data{Connection, TableName, Kind, Layout};
  SendEvent(GetAppEventList(), kEvSaveTableLayout, &data);
}

TClass GetPersistentClassFromDB(TCustomConnection* Connection, const std::string& TableName,
                                const std::string& Kind) {
  TEvent_GetTableLayoutStream data{Connection, TableName, Kind, nullptr};
  SendEvent(GetAppEventList(), kEvGetTableLayoutStream, &data);
  // Owned right after the event, so the stream is freed on return and also when reading the class
  // raises.
  Owned<TStream> stream(data.Stream);
  return GetPersistentClass(stream.get());
}

namespace {

// The store's answer; a failure is shown and counts as none.
Owned<TComponent> AskShown(TCustomConnection* Connection, const std::string& TableName,
                           const std::string& Kind) {
  try {
    return Owned<TComponent>(GetTableLayout(Connection, TableName, Kind));
  } catch (const EAbort&) {
    // A silent abort goes on to the caller: it is neither shown nor taken for "nothing stored", so
    // no fallback follows it.
    throw;
  } catch (...) {
    Application()->HandleException(nullptr);
    return nullptr;
  }
}

}  // namespace

TTableBrowserLayout* GetStoredLayout(TCustomConnection* Connection, const std::string& TableName,
                                     const std::string& Kind) {
  if (!LayoutManagementSupported(Connection)) return nullptr;
  Owned<TComponent> layout = AskShown(Connection, TableName, Kind);
  // Falls back on an empty answer only: with nothing under "Choice" the store is asked again for
  // "View". A failed first request also arrives here as empty, so a store that raises both times
  // shows two errors.
  if (!layout && SameText(Kind, kLayoutKindChoice))
    layout = AskShown(Connection, TableName, kLayoutKindView);
  // Checked before release(): an object of another class is still owned here and is freed on
  // return.
  if (As<TTableBrowserLayout>(layout.get()) == nullptr) return nullptr;
  return static_cast<TTableBrowserLayout*>(layout.release());
}

TObjectXMLClasses StoredLayoutClasses() {
  TObjectXMLClasses all{"TCommonViewEditFormLayout", kOldCardLayoutClassName, "TSectionListLayout",
                        "TCustomSectionLayout", "TSectionLayout", "tSectionBrowserLayout"};
  for (const TObjectXMLClasses& more : {TableBrowserLayoutClasses(), DesktopFileClasses()})
    all.insert(more.begin(), more.end());
  return all;
}

TComponent* ReadStoredLayout(TStream& Stream) {
  // The list is built anew for each read, so desktop classes registered since the last one are
  // included.
  return ReadAllowedComponent(Stream, StoredLayoutClasses());
}

namespace {

void hnd_ApplyLayout(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_TableBrowser_ApplyLayout*>(event.Data);
  TTableBrowser* browser = data->Browser;
  std::string kind = data->LayoutName;
  // A name given in the event wins over the browser's own attribute; with neither, the event stays
  // unhandled.
  if (kind.empty()) kind = VarToStr(browser->get_Attr(kLayoutKindAttr));
  if (kind.empty()) return;
  Owned<TTableBrowserLayout> layout(
      GetStoredLayout(browser->Connection(), browser->TableName(), kind));
  if (!layout) return;
  layout->Apply(browser);
  // Set only after a layout was really applied, so the sender can tell this from "no layout
  // found".
  event.Handled = true;
}

void hnd_PrepareBrowser(void*, TComEvent& event) {
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(event.Data)->Connector;
  TCustomConnection* connection = connector->Browser->Connection();
  // The schema test comes first, so handlers of kEvCanStoreLayout are asked only about connections
  // that hold the layouts table. The plug-in is not kept here, since it lives with the connector.
  if (LayoutManagementSupported(connection) && CanStoreLayout(connection))
    new TLayoutPlugIn(connector);
}

}  // namespace

void InstallRegistryLayots(bool Install) {
  static bool installed = false;
  if (Install == installed) return;
  installed = Install;
  // Removal disconnects the handlers but leaves these classes registered.
  if (Install) {
    RegisterClasses({TCustomSectionLayout::StaticClass(), TSectionLayout::StaticClass(),
                     TCommonViewEditFormLayout::StaticClass(), TSectionListLayout::StaticClass(),
                     tSectionBrowserLayout::StaticClass()});
  }
  InstallEditFormLayouts(Install);
  SetupAppEventHandler(kEvTableBrowserApplyLayout, ProcToEventHandler(&hnd_ApplyLayout), Install);
  SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_PrepareBrowser), Install);
}
