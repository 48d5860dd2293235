// The table browser: the framework's record list. A frame that shows one
// table (narrowed by the requests laid on its dataset) in the framework's
// data grid, with a status line in a bottom panel, a popup menu of 23
// commands, a refresh at idle time and a plug-in point through which other
// packages add commands to the browsers of their tables.
//
// The browser edits nothing itself: its record commands go out on the bus
// ("GUNZWWEUG" on the browser, then "GHWLQPWKO" on the application list),
// and the framework's answer (handle_row_commands.h) opens the record card.
//
// Plug-ins: before the dataset of a table opens for the first time, the
// browser sends "GFQK08AMF" with a fresh connector; a package creates its
// TTableBrowserPlugIn on it for the tables it serves. The plug-ins die with
// the connector, which dies with the browser or when the browser opens
// another table (reopening the same table keeps them).
//
// The frame's components come from its stored frame in this library's
// resources and keep their names, which other packages look up:
// "Grid", "PopupMenu", "DataSource", "BottomPanel", "StatusBar",
// "ActionList", the actions "Action_<command>" and the menu items
// "TBXItem_..." (for example "TBXItem_Selection_HideRecord").
//
// Layouts (the browser's stored layout, the rebuild at idle time, the joins
// a grid layout needs, the change of view) live in their own unit, which
// answers the hooks of TTableBrowserLayoutHooks (below).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/graphics.h"
#include "uiframework/input/row_command.h"

class TCustomAction;
class TCustomConnection;
class TDataSet;
class TDBGridNavigatorInfo;
class TGridLayout;
class TIdleClient;
class TMDBGrid;
class TMDBGridInplaceEditHandler;
class TPanel;
class TPopupMenu;
class TSActionList;
class TStatusBar;
class TTableBrowser;
class TTableBrowserConnector;
class TTableDataSource;

// The browser's frame in this library's resources.
inline constexpr char kTableBrowserFrame[] = "{9C2C4034-B05B-4406-9C03-1EEABBF1436D}";
// The record-count frame loaded into browsers whose dataset can count.
inline constexpr char kRecordCountFrame[] = "{0D0E2236-E61F-4DBF-9AAB-1786441F8F94}";

// A record command of this browser (on the browser; data:
// TEvent_TableBrowser_RowCommand; default: the same on the application
// list as kEvPerformBrowserRowCommand). A handler that does the work sets
// Handled.
inline constexpr std::string_view kEvTableBrowserRowCommand = "GUNZWWEUG";
// Perform a browser's row command (application; same data; no default:
// the framework's answer is installed by InstallHandleRowCommands).
inline constexpr std::string_view kEvPerformBrowserRowCommand = "GHWLQPWKO";
// The browser is about to open a table (application; data:
// TEvent_TableBrowser_Prepare): packages attach plug-ins, set up the grid.
inline constexpr std::string_view kEvTableBrowserPrepare = "GFQK08AMF";
// The height the browser needs (on the browser; data:
// TEvent_TableBrowser_CalcHeight; default: adds the browser's own height).
inline constexpr std::string_view kEvTableBrowserCalcHeight = "IU4VA9DXP";
// Start the memo (text) search in a grid (application; data: the grid).
inline constexpr std::string_view kEvGridStartMemoSearch = "IJJJ7PIXK";

struct TEvent_TableBrowser_RowCommand {
  TTableBrowser* Browser = nullptr;
  TRowCommand Command = ROW_VIEW;
};
struct TEvent_TableBrowser_CalcHeight {
  TTableBrowser* Browser = nullptr;
  int32_t Height = 0;  // accumulated
};
struct TEvent_TableBrowser_Prepare {
  TTableBrowserConnector* Connector = nullptr;
};

// The user's selection request, kept among the temporary requests.
inline constexpr char kUserSelectionRequest[] = "3P44DUTPM-2HH9Q74AI";
// The request whose parameters "Изменить параметры" asks for.
inline constexpr char kUserRequestName[] = "UserRequest";

inline constexpr char _SNoRightToViewTable[] = "У вас недостаточно прав для просмотра таблицы";
inline constexpr char _SRecordDeletedByOtherUser[] = "Запись была удалена другим пользователем!";

// The browser's commands, in the order the browser finds their actions.
enum TTableBrowserCommand : uint8_t {
  tbcRecordAdd,
  tbcRecordChange,
  tbcRecordView,
  tbcRecordDelete,
  tbcRecordCopy,
  tbcRecordCalcSum,
  tbcRecordEditField,
  tbcChangeView,
  tbcAutoSizeColumns,
  tbcCalcOptimalColumnSize,
  tbcSelectionDoSelect,
  tbcSelectionRequest,
  tbcSelectionHideRecord,
  tbcSelectionRequery,
  tbcStartIncrSearch,
  tbcSearchField,
  tbcSearchMemo,
  tbcSearchNext,
  tbcCopyToClipboard,
  tbcCopyToPrinter,
  tbcChangeParameters,
  tbcGotoLine,
  tbcTextLink,
};
inline constexpr int kTableBrowserCommandCount = tbcTextLink + 1;
// The command words: the action of a command is "Action_" + its word.
extern const std::array<std::string_view, kTableBrowserCommandCount> kTableBrowserCommandNames;
inline constexpr char kBrowserActionPrefix[] = "Action_";

class TTableBrowser : public TFrame {
  KALO_CLASS(TTableBrowser, TFrame)
 public:
  TTableBrowser() : TTableBrowser(nullptr) {}
  // Loads the stored frame (a damaged one raises and leaves nothing), makes
  // the browser the request storage of its data source, finds the 23
  // actions and takes over their execution and update, and puts the record
  // position into the status line.
  explicit TTableBrowser(TComponent* AOwner);
  ~TTableBrowser() override;

  TMDBGrid* Grid() const { return grid_; }
  TTableDataSource* DataSource() const { return dataSource_; }
  TPanel* BottomPanel() const { return bottomPanel_; }
  // Nil once HideBottomPanel ran.
  TStatusBar* StatusBar() const { return statusBar_; }
  TSActionList* ActionList() const { return actionList_; }
  // The command menu of the grid (also the frame's PopupMenu).
  TPopupMenu* Menu() const { return popupMenu_; }
  TCustomAction* Action(TTableBrowserCommand Command) const { return actions_[Command]; }

  // The data source's dataset; nil while no connection is set.
  TDataSet* GetDataSet() const;
  TCustomConnection* Connection() const;
  // A new connection gives the data source a new dataset, which the
  // browser equips (idle refresh, presets, record count, its handlers).
  void SetConnection(TCustomConnection* Value);
  std::string TableName() const;
  void SetTableName(const std::string& Value);
  bool Active() const;
  // While loading only remembered; true opens through the data source (at
  // idle time at run time), false closes and hides the grid.
  void SetActive(bool Value);
  bool ReadOnly() const;
  // Read-only browsers show the grid in grey; the framework then turns a
  // change into a view and drops the other record commands.
  void SetReadOnly(bool Value);

  // Runs a record command on the current row: nothing on an empty dataset
  // for ROW_MODIFY, ROW_DELETE and ROW_VIEW; for ROW_DELETE the record must
  // be free for deletion; the dataset is refreshed first, and when the
  // current record is gone the user is told
  // "Запись была удалена другим пользователем!" and the command ends
  // silently (EAbort). Otherwise kEvTableBrowserRowCommand goes out. A
  // detail that asks to update meanwhile is updated once, afterwards.
  void SendRecordCommand(TRowCommand Command);
  // Back to the full selection: the grid's filter goes, the temporary
  // requests ("3P44DUTPM-...") go, the joins no field uses go, and the
  // dataset is re-read.
  void CancelTempRequest();
  // Sends kEvTableBrowserCalcHeight and returns the accumulated height.
  int32_t CalcHeight();
  // Frees the status line's helper and hides the bottom panel.
  void HideBottomPanel();

  // Idle work: the refresh every "ЧастотаОбн" seconds, and counting the
  // records of a dataset that counts on request.
  void DoIdleRefresh();
  void IdleCalcRecordCount();
  void CalcRecordCount();

  // The connector of the plug-ins; nil before the first open.
  TTableBrowserConnector* Connector() const { return connector_; }
  // The table the plug-ins were last prepared for.
  const std::string& PreparedTableName() const { return preparedTableName_; }
  TMDBGridInplaceEditHandler* InplaceEdit() const { return inplaceEdit_; }
  // The grid layout kept for the next open (nil: none). The browser takes
  // ownership of a layout set here and frees it once applied.
  TGridLayout* PendingGridLayout() const { return gridLayout_; }
  void SetPendingGridLayout(TGridLayout* Layout);
  // The layout side's rebuild handler (see TTableBrowserLayoutHooks).
  TObject* IdleRebuild() const { return idleRebuild_; }
  bool ChangingView() const { return changingView_; }
  void SetChangingView(bool Value) { changingView_ = Value; }
  // Whether the browser stands on a desktop (dockable form on a page).
  bool IsOnDesktop() const;

  void Loaded() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return nullptr; }

 private:
  friend void default_CalcBrowserHeight(void* Self, TComEvent& Event);
  void SetupDataSet();
  void SetupDataSetHandlers(TDataSet* DataSet, bool Install);
  void ShowRecordCountCommand(TDataSet* DataSet);
  void hnd_BeforeOpen(TComEvent& event);
  void hnd_AfterOpen(TComEvent& event);
  void hnd_BeforeClose(TComEvent& event);
  void hnd_DetailDoUpdate(TComEvent& event);
  void hnd_GetDataSetFields(TComEvent& event);
  void hnd_GridDblClick(TComEvent& event);
  // The menu's shortcuts while the grid has the focus.
  void hnd_GridKeyDown(TComEvent& event);
  void hnd_ActionExecute(TComEvent& event);
  void hnd_ActionUpdate(TComEvent& event);
  void PrepareConnector();
  bool IsDataSetEmpty() const;
  // The command of an action of this browser (false for another action).
  bool CommandOf(TObject* Action, TTableBrowserCommand& Command) const;
  // Runs the command; false when it is left unhandled.
  bool ExecuteCommand(TTableBrowserCommand Command);
  void EditUserSelection();
  void EditRequests();
  bool ChangeParameters();
  void GotoLine();
  void CopyGrid(bool ToPrinter);
  void HideRecord();
  void ToggleIncrSearch();

  TMDBGrid* grid_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  TTableDataSource* dataSource_ = nullptr;
  TPanel* bottomPanel_ = nullptr;
  TStatusBar* statusBar_ = nullptr;
  TSActionList* actionList_ = nullptr;
  std::array<TCustomAction*, kTableBrowserCommandCount> actions_{};

  TTableBrowserConnector* connector_ = nullptr;
  TObject* idleRebuild_ = nullptr;     // owned
  TGridLayout* gridLayout_ = nullptr;  // owned
  bool activeOnLoad_ = false;
  // A layout read with the browser before its connection gave it a dataset:
  // applied when the connection comes (owned as a component till then).
  TComponent* loadedLayout_ = nullptr;
  TMDBGridInplaceEditHandler* inplaceEdit_ = nullptr;  // owned
  std::string preparedTableName_;
  bool changingView_ = false;
  TColor savedFontColor_ = clBlack;
  TDBGridNavigatorInfo* navigatorInfo_ = nullptr;  // dies with the grid
};

// The plug-ins' anchor on a browser: freed when the browser announces its
// destruction or opens another table, taking its plug-ins along.
class TTableBrowserConnector : public TSBaseClass {
  KALO_CLASS(TTableBrowserConnector, TSBaseClass)
 public:
  explicit TTableBrowserConnector(TTableBrowser* Browser);
  TTableBrowser* Browser;
};

// The base of plug-ins: lives until its connector is freed. Nobody frees a
// plug-in; it may find the browser's components by name, install handlers
// on them, load its own frame or menu joiner into the browser and add
// controls to the bottom panel.
class TTableBrowserPlugIn : public TSBaseClass {
  KALO_CLASS(TTableBrowserPlugIn, TSBaseClass)
 public:
  explicit TTableBrowserPlugIn(TTableBrowserConnector* Connector);
  TTableBrowserConnector* Connector() const { return connector_; }
  TTableBrowser* get_Browser() const { return connector_->Browser; }

 private:
  TTableBrowserConnector* connector_;
};

// False for a nil browser or one without a connector.
bool TryGetConnector(TTableBrowser* Browser, TTableBrowserConnector*& Connector);
// The same, as a Contract.
TTableBrowserConnector* GetConnector(TTableBrowser* Browser);
// The width the grid's columns need.
int32_t CalcBrowserWidth(TTableBrowser* Browser);
// Puts Control at the bottom of the browser's bottom panel, which grows to
// hold it; the status bar loses its size grip.
void AddTableBrowserBottomControl(TTableBrowser* Browser, TControl* Control);
// The default of kEvTableBrowserCalcHeight: adds the height of the title
// row and of the records (at least 1, at most 26), the horizontal lines,
// two spare rows, the frame and the bottom panel.
void default_CalcBrowserHeight(void* Self, TComEvent& Event);

// What a browser asks of its layout side. The layouts' unit sets its
// answers once (SetTableBrowserLayoutHooks); a nil entry leaves the step
// out: the browser then opens through its data source, keeps every join,
// has no stored layout and no change of view. Each runs on the UI thread.
struct TTableBrowserLayoutHooks {
  // The browser's rebuild handler, made at creation (the browser owns it and
  // frees it with FreeObject).
  TObject* (*CreateIdleRebuild)(TTableBrowser* Browser) = nullptr;
  // The browser's dataset appeared or opens (nil: it went).
  void (*SetRebuildDataSet)(TObject* Rebuild, TDataSet* DataSet) = nullptr;
  // Open the closed dataset at the next idle moment (after its requests
  // changed).
  void (*OpenAtIdle)(TObject* Rebuild) = nullptr;
  // Before the dataset opens: the joins that neither the pending grid
  // layout nor the dataset's fields use go.
  void (*RemoveUnusedJoins)(TTableBrowser* Browser) = nullptr;
  // The dataset lists its fields ("HK73JX4PO" on the dataset); the hook
  // passes the event on itself when it wants the others to run first.
  void (*GetDataSetFields)(TTableBrowser* Browser, TComEvent& Event) = nullptr;
  // The command "Изменить представление..." (nil: the command is disabled).
  void (*ChangeView)(TTableBrowser* Browser) = nullptr;
  // Opening in the designer without a pending layout that names a field.
  void (*ApplyDefaultLayout)(TTableBrowser* Browser) = nullptr;
  // Streaming: write the browser's layout as a child named "Layout", and
  // apply (and free) a "Layout" component found after loading.
  void (*WriteLayout)(TTableBrowser* Browser, const TGetChildProc& Proc) = nullptr;
  void (*ApplyLoadedLayout)(TTableBrowser* Browser, TComponent* Layout) = nullptr;
};
const TTableBrowserLayoutHooks& TableBrowserLayoutHooks();
void SetTableBrowserLayoutHooks(const TTableBrowserLayoutHooks& Hooks);
