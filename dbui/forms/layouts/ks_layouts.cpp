#include "dbui/forms/layouts/ks_layouts.h"

#include "core/bus/bus.h"
#include "core/registry/reg_def.h"
#include "core/registry/reg_types.h"
#include "dblayer/registry/db_reg.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/layouts/choice_presentation_ks.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "uiframework/forms/layouts/layout_manager.h"

namespace {

constexpr char kLayoutsNode[] = "Layouts";
constexpr char kDefaultLayoutName[] = "Choice";

// A cursor on the node "Layouts" of the database registry, or on its child
// Below when given (created when `Create`); nil when the connection is no
// engine connection, its schema keeps no LAYOUTS, or the node is missing.
Owned<tRegNode> LayoutsNode(TCustomConnection* Connection, const std::string& Below, bool Create) {
  auto* connection = As<TMeridDB_Connection>(Connection);
  if (connection == nullptr || !LayoutManagementSupported(connection)) return nullptr;
  Owned<tRegNode> node(CreateDBReg(connection->DBMS(), kLayoutsTable));
  std::string path = std::string("\\") + kLayoutsNode;
  if (!Below.empty()) path += "\\" + Below;
  path = os::AnsiToOem(path);
  if (Create)
    node->OpenNode(path, true);
  else if (!node->TryOpenNode(path))
    return nullptr;
  return node;
}

std::string ItemName(const std::string& Kind) {
  return os::AnsiToOem(Kind.empty() ? kDefaultLayoutName : Kind);
}

// The stored bytes of the layout; nil when nothing is stored.
TStream* StoredStream(TCustomConnection* Connection, const std::string& TableName,
                      const std::string& Kind) {
  Owned<tRegNode> node = LayoutsNode(Connection, TableName, false);
  if (node == nullptr) return nullptr;
  tRegItemDef item;
  if (!node->FindItemDef(ItemName(Kind), item, 0)) return nullptr;
  return node->GetStream(ItemName(Kind), kRegTypeComponent);
}

void hnd_Save(void*, TComEvent& Event) {
  auto* data = static_cast<tEvent_GetTableLayout*>(Event.Data);
  Owned<tRegNode> node = LayoutsNode(data->Connection, data->TableName, true);
  if (node != nullptr && data->Layout != nullptr)
    WriteComponent(node.get(), ItemName(data->Kind), data->Layout);
}

void hnd_Get(void*, TComEvent& Event) {
  auto* data = static_cast<tEvent_GetTableLayout*>(Event.Data);
  Owned<TStream> stream(StoredStream(data->Connection, data->TableName, data->Kind));
  if (stream != nullptr) data->Layout = ReadStoredLayout(*stream);
}

void hnd_GetStream(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetTableLayoutStream*>(Event.Data);
  if (TStream* stream = StoredStream(data->Connection, data->TableName, data->Kind))
    data->Stream = stream;
}

}  // namespace

TStringList* CreateTablesWithStoredLayouts(TCustomConnection* Connection) {
  auto names = MakeOwned<TStringList>();
  names->SetSorted(true);
  names->SetDuplicates(dupIgnore);
  Owned<tRegNode> node = LayoutsNode(Connection, std::string(), false);
  if (node == nullptr) return names.release();
  Owned<tRegSelection> tables(node->CreateSnapshot());
  for (int32_t i = 1; i <= tables->GetCount(); ++i) {
    tRegItemDef item = tables->GetItemDef(i, 0);
    TItemDefStreamGuard guard(item);
    if (item.TypeId == kRegTypeNode) names->Add(os::OemToAnsi(item.Name));
  }
  return names.release();
}

void InstallKsLayoutsSupport(bool Install) {
  SetupAppEventHandler(kEvSaveTableLayout, ProcToEventHandler(&hnd_Save), Install);
  SetupAppEventHandler(kEvGetTableLayout, ProcToEventHandler(&hnd_Get), Install);
  SetupAppEventHandler(kEvGetTableLayoutStream, ProcToEventHandler(&hnd_GetStream), Install);
  InstallChoicePresentationKS(Install);
}
