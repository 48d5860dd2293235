/*
 * Captures and reapplies the shape of a table browser, and rebuilds its dataset at idle time when
 * that shape changes. A grid layout reaches the grid in one of two ways: with an open dataset
 * SetGridLayout applies and frees it at once, otherwise it waits as the browser's pending layout.
 * Layout events on the dataset enable the idle client of TIdleDatasetRebuildHandler, whose
 * IdleRequery then rebuilds the dataset and, after a join change, the columns. RemoveUnusedJoins
 * counts the fields of a pending layout as used, so their joins survive the wait. Browsers reach
 * this code through the hooks that InstallTableBrowserLayouts sets.
 */
#include "uiframework/forms/browser/browser_layouts.h"

#include <vector>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/common_registration.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/sdataset_layout.h"
#include "uiframework/forms/browser/default_grid_layout.h"
#include "uiframework/forms/browser/meaning_columns.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/input/idle_vcl.h"

KALO_PUBLISHED(TTableBrowserLayout) {
  using L = TTableBrowserLayout;
  p.Property("Left", &L::Left, &L::SetLeft);
  p.Property("Top", &L::Top, &L::SetTop);
  p.Property("Width", &L::Width, &L::SetWidth);
  p.Property("Height", &L::Height, &L::SetHeight);
}

namespace {

constexpr char kSnapshotName[] = "TableBrowserLayout";
// The snapshot is written with these child names and Loaded looks them up again, so they must stay
// equal to the ones in stored layouts.
constexpr char kDataSetLayoutName[] = "DataSetLayout";
constexpr char kGridLayoutName[] = "GridLayout";

// Whether the table description knows the field (joined names included).
bool KnowsField(ITableSpec* Table, const std::string& Field) {
  ComPtr<IFieldSpec> spec;
  return TryGetFieldSpecByFieldName(Table->GetDBSchemaSpec().get(), Table, Field, spec);
}

// Adds the column fields of Layout that the dataset's table description
// knows; false when the dataset has no description.
bool AddKnownColumnFields(TDataSet* DataSet, TGridLayout* Layout, TStringList& Fields) {
  ComPtr<ITableSpec> table;
  if (!TryGetDataSetTableSpec(DataSet, table)) return false;
  if (TColumnInfo* columns = Layout->Columns()) {
    for (TColumnItem* item : columns->Items())
      if (KnowsField(table.get(), item->Field())) Fields.Add(item->Field());
  }
  return true;
}

// The browser's answer to "which fields must the dataset carry".
void GetBrowserDataSetFields(TTableBrowser* Browser, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetDatasetFields*>(Event.Data);
  // Set before any return, so an answer without fields carries the mark too. That happens during
  // the view dialog and for a closed dataset with no usable pending layout.
  data->Filter = true;
  if (Browser->ChangingView()) return;
  TDataSet* dataSet = Browser->GetDataSet();
  // The pending layout goes before the grid's columns, since the grid still shows the old ones
  // until the dataset is rebuilt or opened.
  if (TGridLayout* pending = Browser->PendingGridLayout();
      pending != nullptr && AddKnownColumnFields(dataSet, pending, *data->Fields))
    return;
  if (dataSet == nullptr || !dataSet->Active()) return;
  TMDBGrid* grid = Browser->Grid();
  for (int i = 0; i < grid->Columns()->Count(); ++i) {
    const std::string& field = grid->Columns()->Items(i)->FieldName();
    if (!field.empty()) data->Fields->Add(field);
  }
}

TObject* CreateIdleRebuild(TTableBrowser* Browser) {
  return new TIdleDatasetRebuildHandler(Browser);
}
void SetRebuildDataSet(TObject* Rebuild, TDataSet* DataSet) {
  static_cast<TIdleDatasetRebuildHandler*>(Rebuild)->SetDataSet(DataSet);
}
void OpenAtIdle(TObject* Rebuild) { static_cast<TIdleDatasetRebuildHandler*>(Rebuild)->NeedOpen(); }
void RemoveBrowserUnusedJoins(TTableBrowser* Browser) { RemoveUnusedJoins(Browser); }

void WriteBrowserLayout(TTableBrowser* Browser, const TGetChildProc& Proc) {
  Owned<TInternalTableBrowserLayout> layout(new TInternalTableBrowserLayout(nullptr, Browser));
  layout->SetName("Layout");
  Proc(layout.get());
}

// The components Root owns, Root first, each before those it owns.
void CollectTree(TComponent* Root, std::vector<TComponent*>& Tree) {
  Tree.push_back(Root);
  for (int i = 0; i < Root->ComponentCount(); ++i) CollectTree(Root->Components(i), Tree);
}

void ApplyLoadedLayout(TTableBrowser* Browser, TComponent* Layout) {
  Owned<TComponent> owned(Layout);
  // The reader finishes a parent before the components it owns, so a layout
  // read inside the browser is not finished yet: finish it here, in the
  // reader's order. It is freed below, so the reader never reaches it again.
  std::vector<TComponent*> tree;
  // The tree is listed in full before the first Loaded call, so a Loaded that adds or moves
  // components does not change the walk.
  CollectTree(Layout, tree);
  for (TComponent* part : tree)
    if ((part->ComponentState() & csLoading) != 0) part->Loaded();
  if (auto* layout = As<TInternalTableBrowserLayout>(Layout)) layout->Apply(Browser);
}

void DefaultApplyLayout(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_TableBrowser_ApplyLayout*>(Event.Data);
  if (data->Browser->PendingGridLayout() == nullptr) ApplyTableBrowserDefaultLayout(data->Browser);
}

}  // namespace

// ---- The stored layout ----

TInternalTableBrowserLayout::TInternalTableBrowserLayout(TComponent* Owner)
    : factory::tSComponent(Owner) {}

TInternalTableBrowserLayout::TInternalTableBrowserLayout(TComponent* Owner, TTableBrowser* Browser)
    : TInternalTableBrowserLayout(Owner) {
  TDataSet* dataSet = Browser->GetDataSet();
  dataSetLayout_ = new TDataSetLayout(this, dataSet);
  dataSetLayout_->SetName(kDataSetLayoutName);
  RemoveUnusedJoins(dataSetLayout_, dataSet);
  // A pending layout is newer than what the grid shows, so it is the one to store. It is cloned,
  // because the browser goes on owning the original.
  if (TGridLayout* pending = Browser->PendingGridLayout())
    gridLayout_ = As<TGridLayout>(CloneComponent(pending, this, nullptr));
  else
    gridLayout_ = new TGridLayout(this, Browser->Grid());
  gridLayout_->SetName(kGridLayoutName);
  SetName(kSnapshotName);
}

void TInternalTableBrowserLayout::Loaded() {
  factory::tSComponent::Loaded();
  dataSetLayout_ = As<TDataSetLayout>(FindComponent(kDataSetLayoutName));
  gridLayout_ = As<TGridLayout>(FindComponent(kGridLayoutName));
}

void TInternalTableBrowserLayout::GetChildren(const TGetChildProc& Proc, TComponent*) {
  if (dataSetLayout_ != nullptr) Proc(dataSetLayout_);
  if (gridLayout_ != nullptr) Proc(gridLayout_);
}

void TInternalTableBrowserLayout::Notification(TComponent* AComponent, TOperation Operation) {
  factory::tSComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Drops the pointer when a child is removed or freed, so GetChildren and Apply do not touch a
  // component that is gone.
  if (AComponent == dataSetLayout_) dataSetLayout_ = nullptr;
  if (AComponent == gridLayout_) gridLayout_ = nullptr;
}

void TInternalTableBrowserLayout::Apply(TTableBrowser* Browser) {
  TDataSet* dataSet = Browser->GetDataSet();
  ValidateGridLayout(gridLayout_, dataSet);
  const bool wasActive = dataSet->Active();
  // Joins and sorts change while the dataset is closed, so it cannot reopen with half of the new
  // layout. A dataset that was closed before stays closed.
  dataSet->Close();
  if (dataSetLayout_ != nullptr) dataSetLayout_->Apply(dataSet);
  if (TGridLayout* grid = gridLayout_) {
    // Ownership moves to the browser: without RemoveComponent the grid layout would be freed
    // together with this object. As the dataset is closed here, SetGridLayout just makes the
    // layout pending, to be taken when the dataset opens.
    RemoveComponent(grid);
    gridLayout_ = nullptr;
    SetGridLayout(Browser, grid);
  }
  dataSet->SetActive(wasActive);
}

TTableBrowserLayout::TTableBrowserLayout(TComponent* Owner, TTableBrowser* Browser)
    : TInternalTableBrowserLayout(Owner, Browser),
      left_(Browser->Left()),
      top_(Browser->Top()),
      width_(Browser->Width()),
      height_(Browser->Height()) {}

void TTableBrowserLayout::Apply(TTableBrowser* Browser) {
  Browser->SetBounds(left_, top_, width_, height_);
  TInternalTableBrowserLayout::Apply(Browser);
}

const TObjectXMLClasses& TableBrowserLayoutClasses() {
  static const TObjectXMLClasses classes = [] {
    TObjectXMLClasses all{"TInternalTableBrowserLayout", "TTableBrowserLayout"};
    for (const auto* more : {&DataSetLayoutClasses(), &GridLayoutClasses()})
      all.insert(more->begin(), more->end());
    return all;
  }();
  return classes;
}

// ---- The pending grid layout ----

void ValidateGridLayout(TGridLayout* Layout, TDataSet* DataSet) {
  ComPtr<ITableSpec> table;
  if (Layout == nullptr || Layout->Columns() == nullptr || !TryGetDataSetTableSpec(DataSet, table))
    return;
  for (TColumnItem* item : Layout->Columns()->Items())
    if (!KnowsField(table.get(), item->Field())) item->Free();
}

bool InsertGridLayout(TTableBrowser* Browser, TGridLayout* Layout) {
  // Null and a layout that is already pending both give false, so SetGridLayout stops there. Null
  // still clears a pending layout that exists.
  if (Layout == Browser->PendingGridLayout()) return false;
  Browser->SetPendingGridLayout(Layout);
  return Layout != nullptr;
}

void SetGridLayout(TTableBrowser* Browser, TGridLayout* Layout) {
  if (!InsertGridLayout(Browser, Layout)) return;
  TDataSet* dataSet = Browser->GetDataSet();
  if (dataSet == nullptr || !dataSet->Active()) return;
  // The layout has to reach the grid before the pending one is cleared, as clearing frees it.
  Layout->Apply(Browser->Grid());
  Browser->SetPendingGridLayout(nullptr);
}

void RebuildGridLayout(TTableBrowser* Browser) {
  if (TGridLayout* pending = Browser->PendingGridLayout()) {
    ApplyColumns(Browser->Grid(), pending);
    Browser->SetPendingGridLayout(nullptr);
  } else {
    Browser->Grid()->ValidateColumns();
  }
}

void SendApplyLayout(TTableBrowser* Browser, const std::string& LayoutName) {
  TEvent_TableBrowser_ApplyLayout data{Browser, LayoutName};
  SendEventEx(GetAppEventList(), kEvTableBrowserApplyLayout, &data,
              ProcToEventHandler(&DefaultApplyLayout));
}

void ApplyTableBrowserDefaultLayout(TTableBrowser* Browser) {
  const bool choice = VarToStr(Browser->get_Attr(kLayoutKindAttr)) == kLayoutKindChoice;
  if (!choice) {
    SetGridLayout(Browser,
                  GetDefaultGridLayout(Browser->Connection(), Browser->TableName(), false));
    return;
  }
  // A clerk chooses a record by what it means: its references read as the
  // names they stand for ("Паспорт", not 103), the focus on its meaningful
  // field as the plain layout has it.
  Owned<TGridLayout> plain(GetDefaultGridLayout(Browser->Connection(), Browser->TableName(), true));
  TJoinInfo* joins = nullptr;
  Owned<TGridLayout> layout(
      GetMeaningGridLayout(Browser->Connection(), Browser->TableName(), joins));
  const int focused = plain->FocusedColumn();
  const std::vector<TColumnItem*> columns = layout->Columns()->Items();
  const std::vector<TColumnItem*> plainColumns = plain->Columns()->Items();
  // The two layouts may order their columns differently, so the focus is carried over by field
  // name. If column 2 of the plain layout is focused and its field stands at index 4 here, the
  // focus becomes 4; with no match, or a plain focus of 0, the layout keeps its own.
  if (focused > 0 && focused < static_cast<int>(plainColumns.size())) {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i]->Field() == plainColumns[focused]->Field())
        layout->SetFocusedColumn(static_cast<int32_t>(i));
  }
  ShowMeaningColumns(Browser, layout.release(), joins);
}

// ---- Joins nobody uses ----

void RemoveUnusedJoins(TTableBrowser* Browser) {
  TDataSet* dataSet = Browser->GetDataSet();
  ComPtr<ISDataSetLayout> layout;
  if (!TryGetIDataSetLayout(dataSet, layout) || layout->GetJoinInfo() == nullptr) return;
  bool filtered = false;
  Owned<TStringList> used = GetDatasetFieldsEx(dataSet, filtered);
  // Columns still waiting are not in the grid yet; without their fields the joins they need could
  // be dropped before they are shown.
  if (TGridLayout* pending = Browser->PendingGridLayout())
    AddKnownColumnFields(dataSet, pending, *used);
  RemoveUnusedJoinsEx(*used, layout->GetJoinInfo(), layout->GetSortInfo());
}

void RemoveUnusedJoins(TDataSetLayout* Layout, TDataSet* DataSet) {
  if (Layout->JoinInfo() == nullptr) return;
  bool filtered = false;
  Owned<TStringList> used = GetDatasetFieldsEx(DataSet, filtered);
  RemoveUnusedJoinsEx(*used, Layout->JoinInfo(), Layout->SortInfo());
}

// ---- Rebuilding at idle time ----

TIdleDatasetRebuildHandler::TIdleDatasetRebuildHandler(TTableBrowser* Browser)
    : FClient(new TIdleClient(GetIdleManager(Browser),
                              TIdleMethod::Bind<&TIdleDatasetRebuildHandler::IdleRequery>(this))),
      FBrowser(Browser) {
  FClient->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(FClient, Browser->Connection());
}

TIdleDatasetRebuildHandler::~TIdleDatasetRebuildHandler() {
  // The dataset's handlers are bound to this object and must go first, or a later event would call
  // into a freed one.
  SetDataSet(nullptr);
  FreeObject(FClient);
}

void TIdleDatasetRebuildHandler::Watch(bool Install) {
  // The same four handlers are installed and removed here, so the two directions stay in step.
  // Without a dataset there is nothing to watch.
  if (FDataSet == nullptr) return;
  SetupEventHandler(FDataSet, kEvDataSetLayoutChanged,
                    TComEventHandler::Bind<&TIdleDatasetRebuildHandler::hnd_LayoutChanged>(this),
                    Install);
  SetupEventHandler(FDataSet, kEvDataSetRebuilt,
                    TComEventHandler::Bind<&TIdleDatasetRebuildHandler::hnd_Rebuilt>(this),
                    Install);
  SetupEventHandler(FDataSet, kEvDetailNeedUpdate,
                    TComEventHandler::Bind<&TIdleDatasetRebuildHandler::hnd_NeedUpdate>(this),
                    Install);
  SetupEventHandler(FDataSet, kEvBeforeFree,
                    TComEventHandler::Bind<&TIdleDatasetRebuildHandler::hnd_DataSetFree>(this),
                    Install);
}

// A browser may free its dataset (another connection) before it names the
// next one; the bus drops the freed dataset's handlers itself.
void TIdleDatasetRebuildHandler::hnd_DataSetFree(TComEvent&) { FDataSet = nullptr; }

void TIdleDatasetRebuildHandler::SetDataSet(TDataSet* DataSet) {
  if (DataSet == FDataSet) return;
  // Watch works on FDataSet, so the old handlers must be taken off before the pointer changes.
  Watch(false);
  FDataSet = DataSet;
  Watch(true);
}

void TIdleDatasetRebuildHandler::NeedOpen() {
  FNeedOpen = true;
  FClient->Enabled = true;
}

// Enabling twice is the same as once, so several changes before the next idle time lead to a
// single rebuild.
void TIdleDatasetRebuildHandler::hnd_LayoutChanged(TComEvent&) { FClient->Enabled = true; }

void TIdleDatasetRebuildHandler::hnd_Rebuilt(TComEvent&) {
  FClient->Enabled = false;
  FNeedOpen = false;
}

void TIdleDatasetRebuildHandler::hnd_NeedUpdate(TComEvent& Event) {
  bool& answer = *static_cast<bool*>(Event.Data);
  // A true answer from an earlier handler is kept; this one adds its own yes while the idle client
  // is active.
  answer = answer || FClient->IsActive();
}

void TIdleDatasetRebuildHandler::IdleRequery() {
  if (FNeedOpen && FDataSet != nullptr && !FDataSet->Active()) {
    // Cleared before Open, so an open that throws is not tried again: the next turn finds the
    // dataset closed and switches the client off.
    FNeedOpen = false;
    FDataSet->Open();
    return;
  }
  TMasterDetailHandler* masters = FDataSet != nullptr ? FindMasterDetailHandler(FDataSet) : nullptr;
  if (FDataSet == nullptr || !FDataSet->Active() ||
      (masters != nullptr && masters->MastersNeedUpdate())) {
    // While masters still need an update, a rebuild could work from outdated master records, so
    // the turn is given up. The client stays off until a layout change or NeedOpen enables it
    // again.
    FClient->Enabled = false;
    return;
  }
  FClient->Enabled = false;
  // Read before Rebuild, because the test below asks what had changed, and the rebuild may reset
  // it. After a change of sorts alone the columns stay as they are.
  const TSDataSetLayoutStateSet state = GetIDataSetLayout(FDataSet)->GetState();
  GetIDataSet(FDataSet)->Rebuild();
  if ((state & LayoutStateBit(dslsJoin)) == 0) return;
  // The columns are renewed before the event goes out, so its handlers see the new ones.
  RebuildGridLayout(FBrowser);
  TEvent_TableBrowser_ColumnsRebuilt data{FBrowser};
  SendEvent(FBrowser, kEvTableBrowserColumnsRebuilt, &data);
}

// ---- Installation ----

void InstallTableBrowserLayouts(bool Install) {
  // Stays empty when Install is false, which takes the hooks back; callers such as tbcChangeView
  // test for null first. Classes registered earlier stay registered.
  TTableBrowserLayoutHooks hooks;
  if (Install) {
    // Reading a stored layout creates components by class name, so the classes must be registered
    // before a layout is read.
    RegisterCommonClasses();
    RegisterClasses({TInternalTableBrowserLayout::StaticClass(), TTableBrowserLayout::StaticClass(),
                     TDataSetLayout::StaticClass(), TGridLayout::StaticClass(),
                     TColumnInfo::StaticClass(), TColumnItem::StaticClass()});
    hooks.CreateIdleRebuild = &CreateIdleRebuild;
    hooks.SetRebuildDataSet = &SetRebuildDataSet;
    hooks.OpenAtIdle = &OpenAtIdle;
    hooks.RemoveUnusedJoins = &RemoveBrowserUnusedJoins;
    hooks.GetDataSetFields = &GetBrowserDataSetFields;
    hooks.ChangeView = &DoChangeView;
    hooks.ApplyDefaultLayout = &ApplyTableBrowserDefaultLayout;
    hooks.WriteLayout = &WriteBrowserLayout;
    hooks.ApplyLoadedLayout = &ApplyLoadedLayout;
  }
  SetTableBrowserLayoutHooks(hooks);
}
