/*
 * Builds submenus from the records of the desk menu table and keeps them in step with that table
 * and with the user's rights. Opening a submenu made by BuildSubmenu first lets its builder refill
 * it if the table has changed, then shows or hides its direct children by right. Each element
 * carries the physical position of its record, which the executors read on a click and pass to
 * EvalDeskMenuChoice. Builders, rights handlers and executors are created without an owner and
 * close themselves on an event of the object they serve.
 */
#include "dbui/forms/deskmenu/desk_menu_builder.h"

#include <QFont>
#include <functional>
#include <unordered_map>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/deskmenu/desk_menu.h"
#include "engine/ks.h"
#include "platform/os/codepage.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/tb_items.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/toolbars/stbx.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/shell/authorization.h"

namespace {

// The attribute of an element that the build hid as unusable (a section
// without usable items, a label directly under the submenu): the rights
// check on opening leaves it hidden.
constexpr std::string_view kHiddenByBuildAttr = "DeskMenuHiddenByBuild";

// Yields 0 for an object without a stored position; callers take that as an element not built from
// a record.
int32_t PositionOf(TObject* element) {
  auto* item = As<TSBaseClass>(element);
  if (item == nullptr) return 0;
  const Variant value = item->get_Attr(kDeskMenuPositionAttr);
  return value.IsEmpty() || value.IsNull() ? 0 : value.ToInteger();
}

std::string StoredText(tIARecord* record, int16_t field) {
  if (field <= 0) return std::string();
  std::string text(record->GetFieldAddr(field), record->FieldLen(field));
  // The field comes at its full length, so the text is cut at the first zero byte: "Abc\0\0" gives
  // "Abc". Cutting precedes the conversion and trimming, which then see only the real text.
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return TrimSp(os::OemToAnsi(text));
}

// Keeps the records equal to Key in `field`.
void KeepEqual(tTabSelect* table, const char* name,
               const std::function<void(tIARecord*, int16_t)>& put) {
  tIARecord* record = table->Record();
  const int16_t field = record->FieldFromName(name);
  // A table without the field is left unnarrowed.
  if (field <= 0) return;
  // The value is written through the record buffer so that the key gets the field's own stored
  // form and length. The bytes are then copied out and used as the key. Successive calls combine
  // with opAnd, so each one narrows the selection further.
  put(record, field);
  const std::string key(record->GetFieldAddr(field), record->FieldLen(field));
  table->KeySelect(opAnd, ftEqual, name, key.data());
}

bool IsLabelOrSeparator(TMenuItem* item) {
  return As<TTBXSeparatorItem>(item) != nullptr || As<TTBXLabelItem>(item) != nullptr;
}

// Children first: an element with a visible usable child keeps its state;
// any other shows exactly when its own record has a file. Separators and
// labels inside a section only divide it and keep their state; directly
// under the submenu they would stand alone and go.
void HideEmptyBranch(TMenuItem* element, const std::unordered_map<int32_t, bool>& hasFile,
                     bool topLevel) {
  if (!topLevel && element->Count() == 0 && IsLabelOrSeparator(element)) return;
  bool usableChild = false;
  for (int i = 0; i < element->Count(); ++i) {
    TMenuItem* child = element->Items(i);
    HideEmptyBranch(child, hasFile, false);
    // Read after the recursive call, which has just settled the child's visibility. Labels and
    // separators do not count, so a section holding nothing else is not usable.
    usableChild = usableChild || (child->Visible() && !IsLabelOrSeparator(child));
  }
  if (usableChild) return;
  auto found = hasFile.find(PositionOf(element));
  const bool visible = found != hasFile.end() && found->second;
  element->SetVisible(visible);
  // Without this mark the rights check on opening would show the element again as soon as the user
  // has the right to its code.
  if (!visible) element->set_Attr(kHiddenByBuildAttr, Variant(1));
}

// Expects the records in code order, so that a parent comes before its children; the nesting below
// relies on it. Elements are only added, so a refill needs the submenu cleared first.
void FillSubmenu(TTBXSubmenuItem* submenu, TMeridDB_Connection* connection, tTabSelect* table,
                 const TNotifyEvent& click) {
  tIARecord* record = table->Record();
  // The code field is read directly below, while the others may be missing: StoredText then gives
  // an empty text, and the kind falls back to 0.
  const int16_t codeField = record->FieldFromNameE(kDmCode);
  const int16_t nameField = record->FieldFromName(kDmName);
  const int16_t kindField = record->FieldFromName(kDmKind);
  const int16_t fileField = record->FieldFromName(kDmFile);
  const int16_t hintField = record->FieldFromName(kDmHint);
  std::unordered_map<int32_t, bool> hasFile;
  TMenuItem* previous = submenu;
  const int32_t count = table->tItemNum();
  for (int32_t k = 1; k <= count; ++k) {
    table->ItemGet(k);
    const bool withFile = !StoredText(record, fileField).empty();
    const int32_t kind =
        kindField > 0 ? static_cast<int32_t>(record->GetAsIntegerByNumber(kindField)) : 0;
    const std::string caption = CStrToCaption(StoredText(record, nameField));
    TMenuItem* element;
    // The file is tested before the kind: a record with a file becomes a clickable item even if
    // its kind is dmkLabel.
    if (withFile) {
      auto* item = new TTBXItem(nullptr);
      item->SetOnClick(click);
      element = item;
    } else if (kind != dmkLabel) {
      auto* section = new TTBXSubmenuItem(nullptr);
      // Each section gets its own rights check, because Click looks only at the direct children of
      // its submenu.
      new TSubMenuCheckRightClickHandler(section, connection);
      element = section;
    } else if (caption == "$") {
      element = new TTBXSeparatorItem(nullptr);
    } else {
      auto* label = new TSTBXLabelItem(nullptr);
      label->SetCaption(caption);
      // QAction::font returns a copy, so the bold font has to be set back.
      QFont font = label->QtAction()->font();
      font.setBold(true);
      label->QtAction()->setFont(font);
      element = label;
    }
    // k numbers the records of this narrowed, sorted selection only. The physical position can be
    // looked up again in a selection opened later, as the rights check does.
    const int32_t position = posLogToPhys(table, k);
    hasFile[position] = withFile;
    element->set_Attr(kDeskMenuPositionAttr, Variant(position));
    element->SetName(DeskMenuElementName(
        std::string_view(record->GetFieldAddr(codeField), record->FieldLen(codeField))));
    // Labels already have their caption, and separators stay without one.
    if (withFile || kind != dmkLabel) {
      element->SetCaption(caption);
      const std::string hint = StoredText(record, hintField);
      if (!hint.empty()) {
        element->SetHint(hint);
        element->QtAction()->setToolTip(ToQString(hint));
      }
    }
    // Climbs from the last added element to the nearest one whose name, followed by "_", starts
    // the new name. After "X_1_2", an element "X_1_3" fails there and goes under "X_1". The "_"
    // keeps "X_1" from taking in "X_10". The climb ends at the submenu itself, which takes
    // whatever matches no other element.
    for (TMenuItem* at = previous;; at = at->Parent()) {
      if (at == submenu || element->Name().rfind(at->Name() + "_", 0) == 0) {
        at->Add(element);
        break;
      }
    }
    previous = element;
  }
  // Runs once the whole tree stands, since a section's visibility depends on its children.
  for (int i = 0; i < submenu->Count(); ++i) HideEmptyBranch(submenu->Items(i), hasFile, true);
}

void ClearSubmenu(TTBXSubmenuItem* submenu) {
  while (submenu->Count() > 0) submenu->Items(submenu->Count() - 1)->Free();
}

// The submenu's records: the desk menu narrowed to the menu and table,
// in code order; nil when the desk menu cannot be read.
Owned<tTabSelect> MenuRecords(TMeridDB_Connection* connection, uint8_t menuIndex,
                              const std::string& tableName) {
  tTabSelect* selection = nullptr;
  if (!GetDeskMenu(connection, selection)) return nullptr;
  Owned<tTabSelect> table(selection);
  KeepEqual(table.get(), kDmNotOffered,
            [](tIARecord* r, int16_t f) { r->SetAsBooleanByNumber(f, false); });
  // Where the table has no menu index field, the menu index is matched against the kind instead.
  const bool byIndex = table->Record()->FieldFromName(kDmMenuIndex) > 0;
  KeepEqual(table.get(), byIndex ? kDmMenuIndex : kDmKind,
            [&](tIARecord* r, int16_t f) { r->SetAsIntegerByNumber(f, menuIndex); });
  // Texts are stored in the OEM code page, so the name is converted before it serves as a key.
  KeepEqual(table.get(), kDmTable,
            [&](tIARecord* r, int16_t f) { r->SetAsStringByNumber(f, os::AnsiToOem(tableName)); });
  if (table->tItemNum() > 0) {
    table->SetSortField(kDmCode, stAscend);
    table->Sort();
  }
  return table;
}

// Builds into Existing, or makes a new empty submenu with its builder and
// rights check; nil when the desk menu cannot be read.
TTBXSubmenuItem* BuildSubmenu(TMeridDB_Connection* connection, const std::string& caption,
                              uint8_t menuIndex, TNotifyEvent click, const std::string& tableName,
                              TTBXSubmenuItem* existing) {
  // Read before anything is created, so a failed read returns nil with no submenu or helper left
  // over.
  Owned<tTabSelect> records = MenuRecords(connection, menuIndex, tableName);
  if (records == nullptr) return nullptr;
  if (!click)
    click = TNotifyEvent::Bind<&tDeskmenuExecutor::Click>(tDeskmenuExecutor::Of(connection));
  // A refill keeps the caption, builder and rights handler already attached; attaching them again
  // would stack further handlers on the same submenu.
  if (existing != nullptr) {
    FillSubmenu(existing, connection, records.get(), click);
    return existing;
  }
  Owned<TTBXSubmenuItem> submenu = MakeOwned<TTBXSubmenuItem>(nullptr);
  submenu->SetCaption(caption);
  // The builder must come first. It overwrites the submenu's OnClick, while the rights handler
  // saves the present one and calls it before its own check. In the reverse order the rights check
  // would be lost.
  new tDeskMenuBuilder(submenu.get(), connection, menuIndex, tableName, click);
  new TSubMenuCheckRightClickHandler(submenu.get(), connection);
  return submenu.release();
}

void hnd_BrowserPrepare(void*, TComEvent& event) {
  TTableBrowser* browser =
      static_cast<TEvent_TableBrowser_Prepare*>(event.Data)->Connector->Browser;
  // Created before the checks below, so it exists even for a browser that gets no submenu; it
  // closes itself on the browser's destroying event.
  auto* executor = new tTableBrowserDeskmenuExecutor(browser);
  TDataSet* dataSet = browser->GetDataSet();
  auto* connection = As<TMeridDB_Connection>(GetServiceDbConnection(dataSet));
  ComPtr<IDataSetWithConnection> withConnection;
  if (connection == nullptr || dataSet == nullptr ||
      !Supports(dataSet, IDataSetWithConnection::IID, withConnection))
    return;
  const std::string table = withConnection->GetTableName();
  if (TTBXSubmenuItem* forms = BuildSubmenu(
          connection, kBrowserDeskMenuCaption, 0,
          TNotifyEvent::Bind<&tTableBrowserDeskmenuExecutor::Click>(executor), table, nullptr))
    browser->Menu()->Items()->Add(forms);
  auto* own = As<TMeridDB_Connection>(withConnection->GetDBConnection());
  std::string root;
  // Only a browser on the desk menu table itself goes on, and only with a non-empty root code; its
  // data set then gets a request built from that code.
  if (table != kDeskMenuTable || own == nullptr || !GetDeskMenuRootCode(own, root) || root.empty())
    return;
  AddDataSetRequest(dataSet, kDeskMenuRequest, CreateDeskMenuLimitRequest(own, root));
}

}  // namespace

// --- tDeskMenuBuilder ---

tDeskMenuBuilder::tDeskMenuBuilder(TTBXSubmenuItem* AItem, TMeridDB_Connection* AConnection,
                                   uint8_t AMenuIndex, const std::string& ATableName,
                                   TNotifyEvent AClickHandler)
    : Item(AItem),
      Connection(AConnection),
      MenuIndex(AMenuIndex),
      TableName(ATableName),
      ClickHandler(AClickHandler) {
  Item->SetOnClick(TNotifyEvent::Bind<&tDeskMenuBuilder::Rebuild>(this));
  InstallEventHandler(Item, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

tDeskMenuBuilder::~tDeskMenuBuilder() {
  RemoveEventHandler(Item, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

// Runs on each opening, so it compares two counters first and reads the menu records only when one
// has moved. If the table cannot be opened, the submenu stays as last built.
void tDeskMenuBuilder::Rebuild(TObject*) {
  Owned<tTabSelect> table = OpenTableSelection(Connection, kDeskMenuTable);
  if (table == nullptr) return;
  STATT state;
  if (const int16_t status = ksTableState(table->TableHandle(), state); status < 0)
    throw EKSException(status, kDeskMenuTable);
  const int32_t records = state.PermCount;
  // The record count alone misses edits and balanced changes: one addition and one deletion can
  // leave 40 records at 40 while this sum goes from 7 to 9.
  const int32_t changes = state.AddCount + state.ModCount + state.DelCount;
  if (records == LastRecordCount && changes == LastChangeCount) return;
  LastRecordCount = records;
  LastChangeCount = changes;
  ClearSubmenu(Item);
  // Passing Item makes BuildSubmenu refill it in place, with the same click handler as before.
  BuildSubmenu(Connection, Item->Caption(), MenuIndex, ClickHandler, TableName, Item);
}

// --- TSubMenuCheckRightClickHandler ---

TSubMenuCheckRightClickHandler::TSubMenuCheckRightClickHandler(TTBXSubmenuItem* Submenu,
                                                               TMeridDB_Connection* AConnection)
    : Connection(AConnection), PreviousHandler(Submenu->OnClick()), submenu_(Submenu) {
  // PreviousHandler has been taken in the initializer list by now; read after this line, it would
  // be this handler itself and Click would call itself without end.
  Submenu->SetOnClick(TNotifyEvent::Bind<&TSubMenuCheckRightClickHandler::Click>(this));
  InstallEventHandler(Submenu, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TSubMenuCheckRightClickHandler::~TSubMenuCheckRightClickHandler() {
  RemoveEventHandler(submenu_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TSubMenuCheckRightClickHandler::Click(TObject* Sender) {
  // Must run before the loop: it may be the builder's Rebuild, which frees the children and adds
  // new ones.
  if (PreviousHandler) PreviousHandler(Sender);
  TAuthorization* authorization = nullptr;
  TCustomConnection* connection = GetDataBaseConnection();
  // Without an authorization the elements keep the visibility the build gave them.
  if (connection == nullptr || !TryGetAuthorization(connection, authorization) ||
      authorization == nullptr)
    return;
  Owned<tTabSelect> table;
  TMenuItem* empty = nullptr;
  bool anyHidden = false, anyVisible = false;
  for (int i = 0; i < submenu_->Count(); ++i) {
    TMenuItem* child = submenu_->Items(i);
    if (As<TSTBXEmptyItem>(child) != nullptr) {
      empty = child;
      continue;
    }
    const int32_t position = PositionOf(child);
    // Elements without a position are left alone and count neither as hidden nor as visible.
    if (position <= 0) continue;
    // Opened at the first element that needs it, so a submenu without such elements opens no
    // table.
    if (table == nullptr) table = OpenTableSelection(Connection, kDeskMenuTable);
    // Translates the stored position into this selection's own numbering. A result below 1 means
    // there is no record to check, and the element is hidden.
    const int32_t logical = table != nullptr ? posPhysToLog(table.get(), position) : -1;
    bool visible = false;
    if (logical >= 1) {
      table->ItemGet(logical);
      tIARecord* record = table->Record();
      const int16_t codeField = record->FieldFromNameE(kDmCode);
      const std::string code(record->GetFieldAddr(codeField), record->FieldLen(codeField));
      // Both conditions are needed: the right to the record's code, and no mark from the build
      // that the element is unusable.
      visible = TDeskMenuItemRight::GetRight(authorization, code) &&
                child->get_Attr(kHiddenByBuildAttr).IsNull();
    }
    child->SetVisible(visible);
    anyHidden = anyHidden || !visible;
    anyVisible = anyVisible || visible;
  }
  // The placeholder stays only when something was hidden and nothing checked is visible. It is
  // freed after the loop, so the indexes there do not shift.
  if (!anyHidden || anyVisible) {
    if (empty != nullptr) empty->Free();
  } else if (empty == nullptr && submenu_->AutoEmptyItem()) {
    auto* placeholder = new TSTBXEmptyItem(nullptr);
    placeholder->SetCaption(TTBXSubmenuItem::AutoEmptyItemCaption());
    placeholder->SetEnabled(false);
    submenu_->Add(placeholder);
  }
}

// --- executors ---

tDeskmenuExecutor::tDeskmenuExecutor(TMeridDB_Connection* AConnection) : Connection(AConnection) {
  InstallEventHandler(Connection, kEvGetDeskmenuExecutor,
                      TComEventHandler::Bind<&tDeskmenuExecutor::hnd_GetExecutor>(this));
  InstallEventHandler(Connection, kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

tDeskmenuExecutor::~tDeskmenuExecutor() {
  RemoveEventHandler(Connection, kEvGetDeskmenuExecutor,
                     TComEventHandler::Bind<&tDeskmenuExecutor::hnd_GetExecutor>(this));
  RemoveEventHandler(Connection, kEvDestroying,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

// Asks over the connection's event whether an executor is already attached and reuses it.
// Otherwise a new one is made, whose constructor subscribes to the same event, so the next call
// finds it.
tDeskmenuExecutor* tDeskmenuExecutor::Of(TMeridDB_Connection* Connection) {
  tDeskmenuExecutor* executor = nullptr;
  SendEvent(Connection, kEvGetDeskmenuExecutor, &executor);
  return executor != nullptr ? executor : new tDeskmenuExecutor(Connection);
}

// The event data is the address of the caller's pointer in Of; writing there is the answer.
void tDeskmenuExecutor::hnd_GetExecutor(TComEvent& event) {
  *static_cast<tDeskmenuExecutor**>(event.Data) = this;
  event.Handled = true;
}

void tDeskmenuExecutor::Click(TObject* Sender) {
  EvalDeskMenuChoice(Connection, PositionOf(Sender), nullptr);
}

tTableBrowserDeskmenuExecutor::tTableBrowserDeskmenuExecutor(TTableBrowser* ABrowser)
    : Browser(ABrowser) {
  InstallEventHandler(Browser, kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

tTableBrowserDeskmenuExecutor::~tTableBrowserDeskmenuExecutor() {
  RemoveEventHandler(Browser, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void tTableBrowserDeskmenuExecutor::Click(TObject* Sender) {
  // The connection is looked up at the click, not stored, so it follows the browser's present data
  // set.
  auto* connection = As<TMeridDB_Connection>(GetServiceDbConnection(Browser->GetDataSet()));
  if (connection != nullptr) EvalDeskMenuChoice(connection, PositionOf(Sender), Browser);
}

// --- entry points ---

TTBXSubmenuItem* BuildDeskMenu(TCustomConnection* Connection, const std::string& Caption,
                               uint8_t MenuIndex) {
  auto* connection = As<TMeridDB_Connection>(Connection);
  Contract(connection != nullptr, "BuildDeskMenu: нужно соединение с БД Kestar");
  // The empty click handler makes BuildSubmenu use the connection's shared executor. The submenu
  // comes back unfilled; its builder does that on opening.
  return BuildSubmenu(connection, Caption, MenuIndex, TNotifyEvent(), std::string(), nullptr);
}

void InstallDeskmenu(bool Install) {
  SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_BrowserPrepare), Install);
}
