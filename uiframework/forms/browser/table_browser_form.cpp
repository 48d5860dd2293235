/*
 * Keeps a form and the table browser inside it in step, and turns such a window into a storable
 * factory and back. When the grid is first about to size its columns, the form takes the width and
 * height needed. Asked for a factory, the form builds one that captures it and keeps the grid's
 * columns as a named child. On the way back Loaded finds that child by name, and SetupForm binds
 * connection and table, checks the columns and hands them to the browser, or applies the view
 * layout when there are none.
 */
#include "uiframework/forms/browser/table_browser_form.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/closers/master_form_close.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/requests/dataset_limits.h"

KALO_PUBLISHED(TTableBrowserFormFactory) {
  using F = TTableBrowserFormFactory;
  p.Property("HierarchyView", &F::HierarchyView, &F::SetHierarchyView).Default(true);
}

namespace {

// Shared by the capturing constructor, TakeGridLayout and Loaded: the child is found again by this
// name alone, so all three must use the same one.
constexpr char kGridLayoutName[] = "GridLayout";

}  // namespace

// ---- The form ----

TTableBrowserForm::TTableBrowserForm(TComponent* Owner) : TForm(Owner) {
  InstallEventHandler(this, kEvCreateWindowFactory,
                      TComEventHandler::Bind<&TTableBrowserForm::hnd_CreateFactory>(this));
  auto* browser = new TTableBrowser(this);
  browser->SetParent(this);
  SetBrowser(browser);
  // The form starts at the browser's size.
  SetClientWidth(browser->Width());
  SetClientHeight(browser->Height());
  SetPosition(poMainFormCenter);
  SetResizeFlags(GetResizeFlags() & ~kResizeToContent);
  // Aligned last: the client size above is read from the browser's own bounds, which alignment
  // would replace with the form's.
  browser->SetAlign(alClient);
}

// Has to run before the other methods, which use browser_ without a null check.
void TTableBrowserForm::SetBrowser(TTableBrowser* Browser) {
  browser_ = Browser;
  InstallEventHandler(browser_->DataSource(), kEvDataSourceGetNameInRequests,
                      TComEventHandler::Bind<&TTableBrowserForm::hnd_DataSourceName>(this));
  InstallEventHandler(browser_->Grid(), kEvGridLayoutBeforeAutoSize,
                      TComEventHandler::Bind<&TTableBrowserForm::hnd_BeforeAutoSize>(this));
}

TCustomConnection* TTableBrowserForm::Connection() const { return browser_->Connection(); }

void TTableBrowserForm::SetConnection(TCustomConnection* Value) {
  browser_->SetConnection(Value);
  if (TDataSet* dataSet = browser_->GetDataSet()) new tfhDetailDataSetCloseFormHandler(dataSet);
}

std::string TTableBrowserForm::TableName() const { return browser_->TableName(); }
void TTableBrowserForm::SetTableName(const std::string& Value) { browser_->SetTableName(Value); }

void TTableBrowserForm::ApplyLayout(const std::string& LayoutName) {
  browser_->SetAlign(alNone);
  // The destructor realigns the browser on every way out, so a layout that throws does not leave
  // it unaligned in the form.
  struct Realign {
    TTableBrowser* browser;
    ~Realign() { browser->SetAlign(alClient); }
  } realign{browser_};
  SendApplyLayout(browser_, LayoutName);
}

void TTableBrowserForm::DoSetupHeight() {
  SetClientHeight(browser_->CalcHeight());
  const TRect area = Screen()->WorkAreaRect();
  // The browser's height sets the client area, but the limit is on the outer height, frame
  // included. With a work area from 0 to 1040, a form that comes out 1200 high is cut to 1040.
  if (area.Bottom - area.Top < Height()) SetHeight(area.Bottom - area.Top);
}

void TTableBrowserForm::SetupHeight() {
  DoSetupHeight();
  const TRect area = Screen()->WorkAreaRect();
  if (Top() + Height() > area.Bottom - area.Top) SetHeight(area.Bottom - area.Top - Top());
}

void TTableBrowserForm::hnd_BeforeAutoSize(TComEvent&) {
  // Once: the form follows the columns only when it first shows them.
  RemoveEventHandler(browser_->Grid(), kEvGridLayoutBeforeAutoSize,
                     TComEventHandler::Bind<&TTableBrowserForm::hnd_BeforeAutoSize>(this));
  const int32_t need = CalcBrowserWidth(browser_);
  const TRect area = Screen()->WorkAreaRect();
  const int32_t areaWidth = area.Right - area.Left;
  // Width() - ClientWidth() is the frame, so the sum is the outer width the columns ask for. With
  // an outer width of 816, a client width of 800 and a need of 1200 that is 1216, which fits a
  // 1920 area; a need of 1910 gives 1926, and the form takes 1920.
  if (areaWidth < Width() + need - ClientWidth())
    SetWidth(areaWidth);
  else
    SetClientWidth(need);
  SetupHeight();
}

void TTableBrowserForm::hnd_DataSourceName(TComEvent& Event) {
  // The caption is read at each request, so a caption set after the browser was installed still
  // counts.
  static_cast<tEvent_DataSource_GetNameInRequests*>(Event.Data)->Name = Caption();
  Event.Handled = true;
}

void TTableBrowserForm::hnd_CreateFactory(TComEvent& Event) {
  auto* ask = static_cast<TEvent_CreateWindowFactory*>(Event.Data);
  // Not kept here: the new factory belongs to ask->Parent, and Result tells the asker that one was
  // made.
  new TTableBrowserFormFactory(ask->Parent, this);
  ask->Result = true;
  Event.Handled = true;
}

// ---- The factory ----

TTableBrowserFormFactory::TTableBrowserFormFactory(TComponent* Owner)
    : TAbstractDBFormFactory(Owner) {
  SetForm(new TTableBrowserForm(this));
}

TTableBrowserFormFactory::TTableBrowserFormFactory(TComponent* Owner, TTableBrowserForm* Form)
    : TAbstractDBFormFactory(Owner) {
  // Comes first, as the dataset layout pruned below is asked for only after the capture; it may
  // still be null.
  Capture(Form);
  TTableBrowser* browser = Form->Browser();
  if (DataSetLayout() != nullptr) RemoveUnusedJoins(DataSetLayout(), browser->GetDataSet());
  // A copy: the browser frees its pending layout once the grid took it.
  if (TGridLayout* pending = browser->PendingGridLayout())
    gridLayout_ = As<TGridLayout>(CloneComponent(pending, this, nullptr));
  else
    gridLayout_ = new TGridLayout(this, browser->Grid());
  gridLayout_->SetName(kGridLayoutName);
}

TTableBrowserForm* TTableBrowserFormFactory::GetForm() const {
  return static_cast<TTableBrowserForm*>(Form());
}

TDataSet* TTableBrowserFormFactory::GetDataSet() { return GetForm()->Browser()->GetDataSet(); }

TDataSource* TTableBrowserFormFactory::GetDataSource() {
  return GetForm()->Browser()->DataSource();
}

std::vector<std::string> TTableBrowserFormFactory::GetRequestsNames() {
  return {"UserRequest", "AdminRequest"};
}

void TTableBrowserFormFactory::TakeGridLayout(TGridLayout* Layout) {
  // Without this test, passing the layout already held would free it and then store the dangling
  // pointer.
  if (Layout == gridLayout_) return;
  if (gridLayout_ != nullptr) FreeAndNil(gridLayout_);
  gridLayout_ = Layout;
  if (Layout != nullptr) Adopt(Layout, kGridLayoutName);
}

void TTableBrowserFormFactory::Loaded() {
  TAbstractDBFormFactory::Loaded();
  gridLayout_ = As<TGridLayout>(FindComponent(kGridLayoutName));
}

void TTableBrowserFormFactory::Notification(TComponent* AComponent, TOperation Operation) {
  TAbstractDBFormFactory::Notification(AComponent, Operation);
  // Clears the pointer when the layout goes away by another route, so that SetupForm does not hand
  // over a freed object.
  if (Operation == opRemove && AComponent == gridLayout_) gridLayout_ = nullptr;
}

void TTableBrowserFormFactory::SetupForm(TCustomConnection* Connection, double XScale,
                                         double YScale) {
  TTableBrowserForm* form = GetForm();
  if (form == nullptr) return;
  // Connection and table come before the check of the columns, which is made against the browser's
  // dataset.
  form->SetConnection(Connection);
  form->SetTableName(TableName());
  ValidateGridLayout(gridLayout_, GetDataSet());
  TAbstractDBFormFactory::SetupForm(Connection, XScale, YScale);
  // The layout may be null up to here. The local keeps the pointer while the field is cleared.
  if (TGridLayout* layout = gridLayout_) {
    // Ends the factory's ownership before the browser gets the layout, so destroying the factory
    // does not free it. The handover works once: a second SetupForm finds no layout and applies
    // the view one.
    RemoveComponent(layout);
    gridLayout_ = nullptr;
    SetGridLayout(form->Browser(), layout);
  } else {
    // A desktop saved without columns shows the table's default ones, as a
    // window opened from the menu does: the grid's bare field columns have
    // neither the descriptions' titles nor widths that fit them.
    form->ApplyLayout(kLayoutKindView);
  }
}
