// The browser frame: creation from its stored frame, the dataset's
// equipment when a connection is set, opening and closing, the row
// command, idle refresh, record count and read-only mode. The commands'
// execution and update are in browser_commands.cpp.
#include "uiframework/forms/browser/table_browser.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/joint_change.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/browser/browser_record_count.h"
#include "uiframework/forms/browser/detail_update_blocker.h"
#include "uiframework/forms/browser/incr_search_presets.h"
#include "uiframework/forms/browser/inplace_edit.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/grid_navigator_info.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/deferred_calls.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/request_presets.h"
#include "uiframework/requests/temp_requests.h"
#include "uiframework/shell/authorization.h"

// The data source is named in the stored frame.
KALO_WIDGET_CLASS(TTableDataSource);

// Active and Connection may arrive in whatever order the stored form holds them: while the
// component loads, SetActive merely remembers the value, and Loaded opens the data once the rest
// has been read.
KALO_PUBLISHED(TTableBrowser) {
  p.Property("Active", &TTableBrowser::Active, &TTableBrowser::SetActive).Default(0);
  p.Property("TableName", &TTableBrowser::TableName, &TTableBrowser::SetTableName);
  p.Property("ReadOnly", &TTableBrowser::ReadOnly, &TTableBrowser::SetReadOnly).Default(0);
  p.Property("Connection", &TTableBrowser::Connection, &TTableBrowser::SetConnection);
}
KALO_WIDGET_CLASS(TTableBrowser);

// The order must match TTableBrowserCommand, because the constructor stores the action found for
// word i in actions_[i] and Action() indexes that array by the enum. Word 7,
// "commands_ChangeView", is tbcChangeView and needs an action named "Action_commands_ChangeView"
// in the stored frame. Insert a word and its enum value at the same position.
const std::array<std::string_view, kTableBrowserCommandCount> kTableBrowserCommandNames{
    "record_Add",
    "record_Change",
    "record_View",
    "record_Delete",
    "record_Copy",
    "record_CalcSum",
    "record_EditField",
    "commands_ChangeView",
    "commands_AutoSizeColumns",
    "commands_CalcOptimalColumnSize",
    "selection_DoSelect",
    "selection_Request",
    "selection_HideRecord",
    "selection_Requery",
    "selection_StartIncrSearch",
    "search_Field",
    "search_Memo",
    "search_Next",
    "CopyToClipboard",
    "CopyToPrinter",
    "selection_ChangeParameters",
    "goto_Line",
    "text_Link",
};

namespace {

// The refresh period when the configuration does not give one (seconds).
constexpr uint8_t kDefaultRefreshPeriod = 60;
// At most so many data rows count for the height a browser asks for.
constexpr int32_t kMaxHeightRows = 26;

// The table is a function-local static, so it exists from the first call on, even if another unit
// sets its hooks during static initialisation. All browsers share it, and its entries start out
// nil.
TTableBrowserLayoutHooks& Hooks() {
  static TTableBrowserLayoutHooks hooks;
  return hooks;
}

template <class T>
T* Part(TComponent* Browser, const char* Name) {
  return As<T>(FindComponentByName(Browser, Name, true));
}

// The default step for a row command: it hands the same data record on to the application list, so
// the answer there sees the same browser and command.
void default_PerformRowCommand(void*, TComEvent& event) {
  SendEvent(GetAppEventList(), kEvPerformBrowserRowCommand, event.Data);
}

}  // namespace

const TTableBrowserLayoutHooks& TableBrowserLayoutHooks() { return Hooks(); }
// Replaces the whole table, so an entry left nil in Value clears an earlier one. Set the hooks
// before creating browsers: CreateIdleRebuild is asked in the constructor alone, and a browser
// made earlier keeps a nil rebuild handler.
void SetTableBrowserLayoutHooks(const TTableBrowserLayoutHooks& Value) { Hooks() = Value; }

// ---- Connector and plug-ins ----

TTableBrowserConnector::TTableBrowserConnector(TTableBrowser* Browser) : Browser(Browser) {
  // The first link of the lifetime chain: the browser's announcement closes the connector.
  // PrepareConnector can also free it earlier, when the table changes.
  InstallEventHandler(Browser, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TTableBrowserPlugIn::TTableBrowserPlugIn(TTableBrowserConnector* Connector)
    : connector_(Connector) {
  // The second link: the connector's own announcement closes the plug-in, so freeing a connector
  // takes its plug-ins along without keeping a list of them.
  InstallEventHandler(Connector, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

// Connector is written in both outcomes; after false it is nil, not its former value.
bool TryGetConnector(TTableBrowser* Browser, TTableBrowserConnector*& Connector) {
  Connector = Browser != nullptr ? Browser->Connector() : nullptr;
  return Connector != nullptr;
}

TTableBrowserConnector* GetConnector(TTableBrowser* Browser) {
  TTableBrowserConnector* connector = nullptr;
  Contract(TryGetConnector(Browser, connector), "У просмотрщика таблицы нет коннектора.");
  return connector;
}

// ---- Creation ----

TTableBrowser::TTableBrowser(TComponent* AOwner) : TFrame(AOwner) {
  LoadComponentFromResource(this, FormsModule(), kTableBrowserFrame);
  // Several browsers stand side by side on one form.
  SetName("");
  grid_ = Part<TMDBGrid>(this, "Grid");
  popupMenu_ = Part<TPopupMenu>(this, "PopupMenu");
  dataSource_ = Part<TTableDataSource>(this, "DataSource");
  bottomPanel_ = Part<TPanel>(this, "BottomPanel");
  statusBar_ = Part<TStatusBar>(this, "StatusBar");
  actionList_ = Part<TSActionList>(this, "ActionList");
  // The lookups above are checked together here, before the lines below start to dereference the
  // parts.
  ValidateComponentRefs({grid_, popupMenu_, dataSource_, bottomPanel_, statusBar_, actionList_});
  statusBar_->SetSimplePanel(true);
  grid_->SetOptions(GridOpt(dgTitles) | GridOpt(dgIndicator) | GridOpt(dgColLines) |
                    GridOpt(dgRowLines));
  grid_->SetAutoSizeColumns(true);
  grid_->SetDefaultRowHeight(17);
  grid_->SetTitleRowHeight(17);
  SetPopupMenu(popupMenu_);

  dataSource_->SetRequestsStorage(this);
  if (Hooks().CreateIdleRebuild != nullptr) idleRebuild_ = Hooks().CreateIdleRebuild(this);
  for (int i = 0; i < kTableBrowserCommandCount; ++i) {
    std::string name = kBrowserActionPrefix + std::string(kTableBrowserCommandNames[i]);
    actions_[i] = Part<TCustomAction>(this, name.c_str());
    ValidateComponentRef(actions_[i], name);
    // The actions share this pair of handlers, so a handler has to work out the command from the
    // action that sent the event; CommandOf serves for that.
    InstallEventHandler(actions_[i], kEvActionExecute,
                        TComEventHandler::Bind<&TTableBrowser::hnd_ActionExecute>(this));
    InstallEventHandler(actions_[i], kEvActionUpdate,
                        TComEventHandler::Bind<&TTableBrowser::hnd_ActionUpdate>(this));
  }
  navigatorInfo_ = new TDBGridNavigatorInfo(grid_, statusBar_);
  InstallEventHandler(grid_, kEvControlDblClick,
                      TComEventHandler::Bind<&TTableBrowser::hnd_GridDblClick>(this));
  InstallEventHandler(grid_, kEvControlKeyDown,
                      TComEventHandler::Bind<&TTableBrowser::hnd_GridKeyDown>(this));
  inplaceEdit_ = new TMDBGridInplaceEditHandler(this);
}

TTableBrowser::~TTableBrowser() {
  // The dataset dies after this body, with the data source: its close must
  // no longer reach the browser.
  if (GetDataSet() != nullptr) SetupDataSetHandlers(GetDataSet(), false);
  // These three are plain owned objects, not components of the frame, so they are freed by hand.
  // The connector is absent from this list because it closes itself on the browser's
  // kEvBeforeFree.
  FreeObject(inplaceEdit_);
  FreeObject(idleRebuild_);
  FreeObject(gridLayout_);
}

// The browser keeps no copy of the dataset, connection, table name or the two flags; the data
// source holds them. Don't cache the dataset pointer across SetConnection, which may replace it.
TDataSet* TTableBrowser::GetDataSet() const { return dataSource_->DataSet(); }
TCustomConnection* TTableBrowser::Connection() const { return dataSource_->Connection(); }
std::string TTableBrowser::TableName() const { return dataSource_->TableName(); }
void TTableBrowser::SetTableName(const std::string& Value) { dataSource_->SetTableName(Value); }
bool TTableBrowser::Active() const { return dataSource_->Active(); }
bool TTableBrowser::ReadOnly() const { return dataSource_->ReadOnly(); }

void TTableBrowser::SetPendingGridLayout(TGridLayout* Layout) {
  // Without this test, setting the layout that is already pending would free it and then keep a
  // dangling pointer. Passing nil drops the pending layout.
  if (Layout == gridLayout_) return;
  FreeObject(gridLayout_);
  gridLayout_ = Layout;
}

bool TTableBrowser::IsOnDesktop() const {
  return IsPlacedOnDesktop(const_cast<TTableBrowser*>(this));
}

// ---- Connection and dataset ----

void TTableBrowser::SetConnection(TCustomConnection* Value) {
  if (Value == Connection()) return;
  // The handlers must come off while the old dataset can still be reached; after the next line
  // GetDataSet() answers for the new connection, possibly with nil.
  if (GetDataSet() != nullptr) SetupDataSetHandlers(GetDataSet(), false);
  dataSource_->SetConnection(Value);
  if (GetDataSet() != nullptr) SetupDataSet();
  if (loadedLayout_ != nullptr && GetDataSet() != nullptr) {
    TComponent* layout = loadedLayout_;
    // Cleared before the call because the hook applies and frees the component; a later connection
    // change must not apply it a second time.
    loadedLayout_ = nullptr;
    Hooks().ApplyLoadedLayout(this, layout);
  }
}

void TTableBrowser::SetupDataSet() {
  TDataSet* dataSet = GetDataSet();
  uint8_t period = kDefaultRefreshPeriod;
  // A missing setting and a stored 0 both give the default: 0 becomes 60 seconds, while 30 stays
  // 30.
  if (!TryGetDefaults("ЧастотаОбн", &period) || period == 0) period = kDefaultRefreshPeriod;
  // It dies with the dataset, and runs while the browser is shown.
  auto* refresher =
      new TIdleRefresher(dataSet, period, TIdleMethod::Bind<&TTableBrowser::DoIdleRefresh>(this));
  new TIdleProcBlockerOnAsyncReq(refresher->IdleClient(), Connection());
  // Presets and the master-detail handler below are created only when the dataset has none yet, so
  // equipment put on it elsewhere is kept and not doubled.
  if (GetDataSetRequestPresets(dataSet) == nullptr) new TDataSetRequestPresets(dataSet);
  new TIncrementSearchPresets(grid_);
  if (GetMasterDetailDataChangeHandler(dataSet) == nullptr)
    new TMasterDetailDataChangeHandler(dataSet, true);
  // Counting is an optional ability of a dataset; the record-count frame appears only for one that
  // offers this interface.
  ComPtr<INeedCalcRecordCount> count;
  if (TryGetINeedCalcRecordCount(dataSet, count)) ShowRecordCountCommand(dataSet);
  SetupDataSetHandlers(dataSet, true);
  if (Hooks().SetRebuildDataSet != nullptr) Hooks().SetRebuildDataSet(idleRebuild_, dataSet);
}

void TTableBrowser::ShowRecordCountCommand(TDataSet* DataSet) {
  // SetConnection can equip one dataset after another on the same browser, so the frame is looked
  // up by name first to avoid adding it twice.
  if (TryFindComponentByName(this, kRecordCountFrameName, false) == nullptr)
    new TBrowserRecordCount(this, DataSet);
}

// Installs or removes the same set of handlers. An event added here is thereby also taken off by
// SetConnection and the destructor; one installed elsewhere would go on calling a browser that has
// let go of the dataset.
void TTableBrowser::SetupDataSetHandlers(TDataSet* DataSet, bool Install) {
  SetupEventHandler(DataSet, kEvBeforeOpen,
                    TComEventHandler::Bind<&TTableBrowser::hnd_BeforeOpen>(this), Install);
  SetupEventHandler(DataSet, kEvAfterOpen,
                    TComEventHandler::Bind<&TTableBrowser::hnd_AfterOpen>(this), Install);
  SetupEventHandler(DataSet, kEvBeforeClose,
                    TComEventHandler::Bind<&TTableBrowser::hnd_BeforeClose>(this), Install);
  SetupEventHandler(DataSet, kEvDetailDoUpdate,
                    TComEventHandler::Bind<&TTableBrowser::hnd_DetailDoUpdate>(this), Install);
  SetupEventHandler(DataSet, kEvGetDatasetFields,
                    TComEventHandler::Bind<&TTableBrowser::hnd_GetDataSetFields>(this), Install);
}

// ---- Opening and closing ----

void TTableBrowser::SetActive(bool Value) {
  // During loading the connection, layout and requests may still be unread, so the wish is stored
  // and Loaded acts on it.
  if ((ComponentState() & csLoading) != 0) {
    activeOnLoad_ = Value;
    return;
  }
  activeOnLoad_ = false;
  if (Value == Active()) return;
  if (Value && (ComponentState() & csDesigning) != 0 && Hooks().ApplyDefaultLayout != nullptr &&
      (gridLayout_ == nullptr || gridLayout_->Columns() == nullptr ||
       gridLayout_->Columns()->Items().empty()))
    Hooks().ApplyDefaultLayout(this);
  dataSource_->SetActive(Value);
  if (Value) {
    if (Hooks().SetRebuildDataSet != nullptr) Hooks().SetRebuildDataSet(idleRebuild_, GetDataSet());
  } else {
    // The grid stays hidden until hnd_AfterOpen shows it again, so a closed browser shows no empty
    // grid.
    grid_->SetVisible(false);
  }
}

void TTableBrowser::hnd_BeforeOpen(TComEvent& event) {
  TAuthorization* authorization = nullptr;
  // The right is checked before PassEvent, so a refused open does not reach the other handlers of
  // the event. When no authorization is found for the connection, the open goes on.
  if (TryGetAuthorization(Connection(), authorization) &&
      !TTableRight::GetRight(authorization, TableName(), kRightKindView)) {
    TCustomForm* form = GetParentForm(this);
    // On a form already on screen the open ends silently with EAbort; otherwise the exception
    // carries the text, which can explain why the form did not come up.
    if (form != nullptr && form->Visible()) throw EAbort("");
    throw EHintException(_SNoRightToViewTable);
  }
  PassEvent(event);
  if (Hooks().RemoveUnusedJoins != nullptr) Hooks().RemoveUnusedJoins(this);
  // Opening table A, then A again, then B prepares plug-ins twice: for the first A and for B. The
  // test follows PassEvent, so a handler that refuses the open leaves the present plug-ins alone.
  if (TableName() != preparedTableName_) PrepareConnector();
}

void TTableBrowser::PrepareConnector() {
  // The old plug-ins go before the new ones come.
  FreeObject(connector_);
  // The field is cleared before the new connector is made, so Connector() cannot return the freed
  // one if creation raises.
  connector_ = nullptr;
  connector_ = new TTableBrowserConnector(this);
  TEvent_TableBrowser_Prepare data{connector_};
  SendEvent(GetAppEventList(), kEvTableBrowserPrepare, &data);
  // Recorded last: if a package raises while attaching its plug-in, the name stays unset and the
  // next open of this table prepares again.
  preparedTableName_ = TableName();
}

void TTableBrowser::hnd_AfterOpen(TComEvent& event) {
  PassEvent(event);
  if (!grid_->Visible()) {
    grid_->SetVisible(true);
    TCustomForm* form = GetParentForm(this);
    // The focus moves to the grid only if it is already within this form or browser, so a list
    // that opens in the background does not take it from another window. The grid must be visible
    // by now for CanFocus to allow it.
    bool focused = (form != nullptr && form->ContainsFocus()) || ContainsFocus();
    if (focused && grid_->CanFocus()) grid_->SetFocus();
  }
  if (gridLayout_ != nullptr) {
    // The local owner frees the layout even if Apply raises, and clearing the field first keeps
    // the destructor from freeing it again.
    Owned<TGridLayout> layout(gridLayout_);
    gridLayout_ = nullptr;
    layout->Apply(grid_);
  }
}

void TTableBrowser::hnd_BeforeClose(TComEvent& event) {
  PassEvent(event);
  TDataSet* dataSet = GetDataSet();
  // The next open shows the columns as the user left them.
  if (gridLayout_ == nullptr && dataSet != nullptr && dataSet->Active())
    gridLayout_ = new TGridLayout(nullptr, grid_);
}

void TTableBrowser::hnd_DetailDoUpdate(TComEvent& event) {
  // The filter goes before PassEvent lets the update run, so the new detail rows are not narrowed
  // by a filter made for the old ones.
  if (GetDataSet() != nullptr && GetDataSet()->Active()) grid_->RemoveFilter();
  PassEvent(event);
}

void TTableBrowser::hnd_GetDataSetFields(TComEvent& event) {
  if (Hooks().GetDataSetFields != nullptr) {
    Hooks().GetDataSetFields(this, event);
  } else {
    PassEvent(event);
  }
}

// ---- Streaming ----

void TTableBrowser::GetChildren(const TGetChildProc& Proc, TComponent*) {
  TCustomConnection* connection = Connection();
  // Without a live connection neither the layout nor the requests are written.
  if (connection == nullptr || !connection->Connected()) return;
  if (Hooks().WriteLayout != nullptr) Hooks().WriteLayout(this, Proc);
  dataSource_->SaveRequests(Proc);
}

void TTableBrowser::Loaded() {
  TFrame::Loaded();
  // The constructor's own frame loads before the parts are known.
  if (dataSource_ == nullptr) return;
  TComponent* layout = TryFindComponentByName(this, "Layout", false);
  if (layout != nullptr && Hooks().ApplyLoadedLayout != nullptr) {
    // A connection named outside the stored form is set after it loads.
    if (GetDataSet() != nullptr)
      Hooks().ApplyLoadedLayout(this, layout);
    else
      loadedLayout_ = layout;
  }
  // The stored requests are laid on before the data source is activated below, so the first open
  // already uses them.
  dataSource_->LoadRequests();
  TCustomConnection* connection = Connection();
  if (connection != nullptr && connection->Connected() && activeOnLoad_) {
    activeOnLoad_ = false;
    dataSource_->SetActive(true);
  }
}

// ---- Row command ----

bool TTableBrowser::IsDataSetEmpty() const {
  TDataSet* dataSet = GetDataSet();
  // The order of the tests matters: nil first, then closed, and IsEmpty is asked only of an open
  // dataset. "Empty" here therefore also means "no dataset" and "not open".
  return dataSet == nullptr || !dataSet->Active() || dataSet->IsEmpty();
}

void TTableBrowser::SendRecordCommand(TRowCommand Command) {
  TDataSet* dataSet = GetDataSet();
  if (dataSet == nullptr) return;
  // Holds back detail updates for the whole command, including the refresh. Finish at the end is
  // reached only on the normal path; early returns and exceptions leave it to the blocker's
  // destructor.
  TDetailUpdateBlocker blocker(dataSet);
  // Changing, deleting and viewing need a current row; other commands, such as adding, go on with
  // an empty or closed list.
  if (IsDataSetEmpty() && (Command == ROW_MODIFY || Command == ROW_DELETE || Command == ROW_VIEW))
    return;
  if (Command == ROW_DELETE) CheckDeleteRecordAvailable(nullptr, dataSet);
  if (dataSet->Active()) {
    // The refresh may move the list to another row, so the record id is compared across it. Before
    // "A" and after "B" or "" means the record is gone, and the command must not run on the
    // neighbour that took its place.
    std::string before;
    TryGetDataSetRecId(dataSet, before);
    // Marks the dataset while it refreshes, as DoIdleRefresh does. The mark must come off on the
    // exception path too, or later work would look like part of a refresh.
    dataSet->set_Attr(kIdleRefreshingAttr, Variant(true));
    try {
      TrySafeRefresh(dataSet);
    } catch (...) {
      dataSet->set_Attr(kIdleRefreshingAttr, Variant(false));
      throw;
    }
    dataSet->set_Attr(kIdleRefreshingAttr, Variant(false));
    std::string after;
    TryGetDataSetRecId(dataSet, after);
    // No current record before (an empty list) is not a deleted one.
    if (!before.empty() && after != before) {
      UpdateLinks(dataSet);
      MessageBox(os::AnsiToOem(_SRecordDeletedByOtherUser), kMbKindWarning | kMbOk);
      // The user has just been told the reason, so EAbort ends the command without a second
      // message.
      throw EAbort("");
    }
  }
  TEvent_TableBrowser_RowCommand data{this, Command};
  // Handlers on the browser come first; default_PerformRowCommand passes the command to the
  // application list when they leave it to the default.
  SendEventEx(this, kEvTableBrowserRowCommand, &data,
              ProcToEventHandler(&default_PerformRowCommand));
  blocker.Finish();
}

// ---- Selection and height ----

void TTableBrowser::CancelTempRequest() {
  TDataSet* dataSet = GetDataSet();
  // The grid's filter is removed even when there is no dataset; the rest needs one.
  grid_->RemoveFilter();
  if (dataSet == nullptr) return;
  RemoveTempRequests(dataSet);
  ComPtr<ISDataSetLayout> layout;
  // Joins are trimmed after the temporary requests are gone, since a request may have been the
  // last user of a join, and before Requery, so the list is read once in its final form.
  if (TryGetIDataSetLayout(dataSet, layout))
    RemoveUnusedJoins(dataSet, layout->GetJoinInfo(), layout->GetSortInfo());
  ComPtr<IMeridDataSet> merid;
  if (TryGetIMeridDataSet(dataSet, merid)) merid->Requery();
}

int32_t TTableBrowser::CalcHeight() {
  // The height starts at 0 and is a running sum: handlers on the browser may add room for their
  // own controls besides the default's share.
  TEvent_TableBrowser_CalcHeight data{this, 0};
  SendEventEx(this, kEvTableBrowserCalcHeight, &data,
              ProcToEventHandler(&default_CalcBrowserHeight));
  return data.Height;
}

void default_CalcBrowserHeight(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_TableBrowser_CalcHeight*>(Event.Data);
  TTableBrowser* browser = data->Browser;
  TMDBGrid* grid = browser->Grid();
  TDataSet* dataSet = browser->GetDataSet();
  int32_t rows = dataSet != nullptr && dataSet->Active() ? dataSet->RecordCount() : 0;
  // A closed or empty list still asks for one row, and a list of 500 asks for 26, so the wanted
  // height stays bounded.
  rows = std::clamp(rows, 1, kMaxHeightRows);
  const int32_t line = grid->GridLineWidth();
  int32_t height = grid->RowHeights(0) + rows * grid->DefaultRowHeight();
  // With title and rows of 17, a line width of 1, 3 records and no bottom panel: 17 + 3*17 = 68,
  // then 2*17 + 4*1 + 4 = 42 more, 110 in all. A visible bottom panel of 20 makes it 130.
  height += 2 * grid->DefaultRowHeight() + (rows + 1) * line + 4;
  if (browser->BottomPanel()->Visible()) height += browser->BottomPanel()->Height();
  // Added, not assigned, to keep what other handlers of the event have already put in.
  data->Height += height;
}

int32_t CalcBrowserWidth(TTableBrowser* Browser) { return CalcNeedGridTotalWidth(Browser->Grid()); }

void TTableBrowser::HideBottomPanel() {
  FreeObject(navigatorInfo_);
  // CalcRecordCount tests this pointer, so it must be nil once the helper is freed.
  navigatorInfo_ = nullptr;
  bottomPanel_->SetVisible(false);
}

void AddTableBrowserBottomControl(TTableBrowser* Browser, TControl* Control) {
  TPanel* panel = Browser->BottomPanel();
  // The panel only grows: a control lower than the present client height leaves it as it is.
  if (panel->ClientHeight() < Control->Height()) panel->SetClientHeight(Control->Height());
  Control->SetParent(panel);
  Control->SetAlign(alBottom);
}

// ---- Idle work ----

void TTableBrowser::DoIdleRefresh() {
  TDataSet* dataSet = GetDataSet();
  if (dataSet == nullptr) return;
  dataSet->set_Attr(kIdleRefreshingAttr, Variant(true));
  bool changed = false;
  try {
    // A refresh re-reads the records the list holds; those another station
    // added since come in only when the list chooses its records again.
    if (dataSet->Active() && dataSet->State() == dsBrowse) {
      // TakeOthersCommits is tried first; when it reports true the plain refresh is skipped.
      // Nothing is read while the user edits or inserts, because the state is then not dsBrowse.
      if (TakeOthersCommits(dataSet))
        changed = true;
      else
        TrySafeRefresh(dataSet, changed);
    }
  } catch (...) {
    dataSet->set_Attr(kIdleRefreshingAttr, Variant(false));
    throw;
  }
  dataSet->set_Attr(kIdleRefreshingAttr, Variant(false));
  // The linked controls are updated only after a real change and after the mark is off, so an idle
  // pass that finds nothing new does not disturb the screen.
  if (changed) UpdateLinks(dataSet);
}

void TTableBrowser::CalcRecordCount() {
  ComPtr<INeedCalcRecordCount> count;
  if (!TryGetINeedCalcRecordCount(GetDataSet(), count)) return;
  count->CalcTotalRecordCount();
  if (navigatorInfo_ != nullptr) navigatorInfo_->UpdateNavigatorInfo();
}

void TTableBrowser::IdleCalcRecordCount() {
  TDataSet* dataSet = GetDataSet();
  ComPtr<INeedCalcRecordCount> count;
  // Suited to repeated idle calls: once the total has been calculated, later calls return here.
  // CalcRecordCount itself has no such test and counts again on request.
  if (dataSet == nullptr || !dataSet->Active() || !TryGetINeedCalcRecordCount(dataSet, count) ||
      count->GetTotalRecordCountCalculated())
    return;
  CalcRecordCount();
}

// ---- Read-only ----

void TTableBrowser::SetReadOnly(bool Value) {
  // This test also protects the saved colour: a second SetReadOnly(true) would otherwise store the
  // grey as the original, and the grid would stay grey after SetReadOnly(false).
  if (Value == ReadOnly()) return;
  dataSource_->SetReadOnly(Value);
  if (Value) {
    savedFontColor_ = grid_->Font()->Color();
    grid_->Font()->SetColor(clGray);
  } else {
    grid_->Font()->SetColor(savedFontColor_);
  }
  grid_->Invalidate();
}
