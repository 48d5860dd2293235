// The record list of a browser and its link commands; see record_list.h.
#include "uiframework/forms/browser/record_list.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/refs/event_router.h"
#include "core/refs/safe_ref.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/widgets/menus.h"
#include "uiframework/browsing/record_list_key.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/sync_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/marked_rows.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

bool HasRows(TDataSet* DataSet) {
  return DataSet != nullptr && DataSet->Active() && !DataSet->IsEmpty();
}

// Takes out of Items, through its submenus, every item bound to one of
// Actions.
void RemoveItemsOf(TMenuItem* Items, const std::vector<TBasicAction*>& Actions) {
  for (int i = Items->Count() - 1; i >= 0; --i) {
    TMenuItem* item = Items->Items(i);
    const bool bound = std::find(Actions.begin(), Actions.end(), item->Action()) != Actions.end();
    if (bound)
      item->Free();
    else
      RemoveItemsOf(item, Actions);
  }
}

}  // namespace

// --- TBrwH_RecordList ---

TBrwH_RecordList::TBrwH_RecordList(TTableBrowser* Browser)
    : browser_(Browser), marks_(MakeOwned<TSafeRef>()), widthSync_(MakeOwned<TSafeRef>()) {
  ComPtr<ITableSpec> table;
  TDataSet* dataSet = browser_->GetDataSet();
  keyName_ = RecordListKeyName(TryGetDataSetTableSpec(dataSet, table) ? table.get() : nullptr);
  if (keyName_ != kRowIdKeyName) new TEnsureFieldsPresent(dataSet, {keyName_});
  InstallEventHandler(browser_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TBrwH_RecordList::~TBrwH_RecordList() {
  CloseList();
  RemoveEventHandler(browser_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TMultiSelSyncBrowserDataHandler* TBrwH_RecordList::Marks() const {
  return marks_->InstanceAs<TMultiSelSyncBrowserDataHandler>();
}

TSyncWidthLayoutsHandler* TBrwH_RecordList::WidthSync() const {
  return widthSync_->InstanceAs<TSyncWidthLayoutsHandler>();
}

bool TBrwH_RecordList::IsListBrowser(TObject* Obj) {
  auto* object = As<TSBaseClass>(Obj);
  if (object == nullptr) return false;
  const Variant mark = object->get_Attr(kRecordListAttr);
  return !mark.IsEmpty() && !mark.IsNull();
}

void TBrwH_RecordList::OpenList() {
  if (listBrowser_ != nullptr) return;
  TMDBGrid* grid = browser_->Grid();
  auto* list = new TTableBrowser(grid);
  listBrowser_ = list;
  list->set_Attr(kRecordListAttr, Variant(true));
  list->SetConnection(browser_->Connection());
  list->SetTableName(browser_->TableName());
  InstallEventHandler(list, kEvBeforeFree,
                      TComEventHandler::Bind<&TBrwH_RecordList::hnd_ListBrowserFree>(this));

  TMDBGrid* listGrid = list->Grid();
  listGrid->SetOptions(listGrid->Options() & ~(GridOpt(dgEditing) | GridOpt(dgTitles)));
  listGrid->FreeAndNilGridFilter();
  list->HideBottomPanel();
  list->SetHeight(2 * (grid->SizeGridLineHorz() + grid->DefaultRowHeight()) + 4);
  // Placed once its height is known, so that the grid keeps the rest.
  list->SetParent(browser_);
  list->SetAlign(alBottom);

  grid->SetRowSelectionAllowed(true);
  auto* marks = new TMultiSelSyncBrowserDataHandler(grid, keyName_);
  marks_->set_Instance(marks);
  marks->AddChoiceRowBrowser(list);
  auto* widths = new TSyncWidthLayoutsHandler(browser_);
  widthSync_->set_Instance(widths);
  widths->AddSecondBrowser(list);

  list->SetReadOnly(true);
  RemoveItemsOf(list->Menu()->Items(),
                {list->Action(tbcSelectionDoSelect), list->Action(tbcSelectionRequest),
                 list->Action(tbcSelectionHideRecord)});
  // The list carries the browser's fields.
  InstallEventRouter(list->GetDataSet(), browser_->GetDataSet(), kEvGetDatasetFields,
                     kEvGetDatasetFields);
  // Opened now, not at idle time: a link handler asked right after the
  // next add reads the list's rows.
  list->GetDataSet()->Open();
  list->AlignControls();
}

void TBrwH_RecordList::hnd_ListBrowserFree(TComEvent& Event) {
  PassEvent(Event);
  listBrowser_ = nullptr;
}

void TBrwH_RecordList::CloseList() {
  if (listBrowser_ == nullptr) return;
  browser_->Grid()->SetRowSelectionAllowed(false);
  if (TMultiSelSyncBrowserDataHandler* marks = Marks()) FreeObject(marks);
  if (TSyncWidthLayoutsHandler* widths = WidthSync()) FreeObject(widths);
  TTableBrowser* list = listBrowser_;
  RemoveEventHandler(list, kEvBeforeFree,
                     TComEventHandler::Bind<&TBrwH_RecordList::hnd_ListBrowserFree>(this));
  listBrowser_ = nullptr;
  FreeObject(list);
}

bool TBrwH_RecordList::IsRecordInList() const {
  TMultiSelSyncBrowserDataHandler* marks = Marks();
  return marks != nullptr && HasRows(browser_->GetDataSet()) &&
         marks->Marked()->IndexOf(marks->GetKeyValue()) >= 0;
}

void TBrwH_RecordList::AddRecord() {
  if (IsRecordInList()) return;
  OpenList();
  browser_->Grid()->ChangeRowSelection(0);
}

void TBrwH_RecordList::RemoveRecord() {
  if (IsRecordInList()) browser_->Grid()->ChangeRowSelection(0);
}

// --- TBrwH_LinkRecordsMenuHandler ---

TBrwH_LinkRecordsMenuHandler::TBrwH_LinkRecordsMenuHandler(TTableBrowser* Browser,
                                                           const std::string& FrameResourceId,
                                                           const std::string& AddActionName,
                                                           const std::string& CloseActionName)
    : browser_(Browser), recordList_(MakeOwned<TSafeRef>(new TBrwH_RecordList(Browser))) {
  TComponent* frame = LoadComponent(nullptr, FrameResourceId, {Browser->Menu()});
  Browser->InsertComponent(frame);
  addAction_ = FindComponentByName(Browser, AddActionName, true);
  closeAction_ = FindComponentByName(Browser, CloseActionName, true);
  using H = TBrwH_LinkRecordsMenuHandler;
  InstallEventHandler(addAction_, kEvActionUpdate, TComEventHandler::Bind<&H::hnd_AddUpdate>(this));
  InstallEventHandler(addAction_, kEvActionExecute,
                      TComEventHandler::Bind<&H::hnd_AddExecute>(this));
  InstallEventHandler(closeAction_, kEvActionUpdate,
                      TComEventHandler::Bind<&H::hnd_CloseUpdate>(this));
  InstallEventHandler(closeAction_, kEvActionExecute,
                      TComEventHandler::Bind<&H::hnd_CloseExecute>(this));
  InstallEventHandler(browser_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TBrwH_LinkRecordsMenuHandler::~TBrwH_LinkRecordsMenuHandler() {
  using H = TBrwH_LinkRecordsMenuHandler;
  RemoveEventHandler(addAction_, kEvActionUpdate, TComEventHandler::Bind<&H::hnd_AddUpdate>(this));
  RemoveEventHandler(addAction_, kEvActionExecute,
                     TComEventHandler::Bind<&H::hnd_AddExecute>(this));
  RemoveEventHandler(closeAction_, kEvActionUpdate,
                     TComEventHandler::Bind<&H::hnd_CloseUpdate>(this));
  RemoveEventHandler(closeAction_, kEvActionExecute,
                     TComEventHandler::Bind<&H::hnd_CloseExecute>(this));
  RemoveEventHandler(browser_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TBrwH_RecordList* TBrwH_LinkRecordsMenuHandler::GetRecordList() const {
  return recordList_->InstanceAs<TBrwH_RecordList>();
}

const std::string& TBrwH_LinkRecordsMenuHandler::KeyName() const {
  TBrwH_RecordList* list = GetRecordList();
  Contract(list != nullptr, "TBrwH_LinkRecordsMenuHandler: список записей не создан");
  return list->KeyName();
}

TDataSet* TBrwH_LinkRecordsMenuHandler::RecordList() const {
  TBrwH_RecordList* list = GetRecordList();
  TTableBrowser* shown = list != nullptr ? list->ListBrowser() : nullptr;
  return shown != nullptr ? shown->GetDataSet() : nullptr;
}

void TBrwH_LinkRecordsMenuHandler::SendAddRecord() {
  SendEventEx(this, kEvRecordListAddRecord, nullptr,
              TComEventHandler::Bind<&TBrwH_LinkRecordsMenuHandler::default_AddRecord>(this));
}

bool TBrwH_LinkRecordsMenuHandler::DoLinkRecords() {
  bool linked = false;
  SendEvent(this, kEvRecordListLinkRecords, &linked);
  return linked;
}

void TBrwH_LinkRecordsMenuHandler::default_AddRecord(TComEvent&) {
  TBrwH_RecordList* list = GetRecordList();
  if (list == nullptr) return;
  if (list->ListBrowser() == nullptr) {
    list->AddRecord();
    return;
  }
  // A record already listed links nothing new (and must not leave the list
  // when the linking is refused).
  if (list->IsRecordInList()) return;
  list->AddRecord();
  bool linked = false;
  try {
    linked = DoLinkRecords();
  } catch (...) {
    list->RemoveRecord();
    throw;
  }
  if (linked)
    list->CloseList();
  else
    list->RemoveRecord();
}

void TBrwH_LinkRecordsMenuHandler::hnd_AddUpdate(TComEvent& Event) {
  Event.Handled = true;
  TBrwH_RecordList* list = GetRecordList();
  const bool open = list != nullptr && list->ListBrowser() != nullptr;
  As<TCustomAction>(addAction_)
      ->SetEnabled(list != nullptr && HasRows(browser_->GetDataSet()) &&
                   !(open && list->IsRecordInList()));
}

void TBrwH_LinkRecordsMenuHandler::hnd_AddExecute(TComEvent& Event) {
  Event.Handled = true;
  SendAddRecord();
}

void TBrwH_LinkRecordsMenuHandler::hnd_CloseUpdate(TComEvent& Event) {
  Event.Handled = true;
  TBrwH_RecordList* list = GetRecordList();
  As<TCustomAction>(closeAction_)->SetEnabled(list != nullptr && list->ListBrowser() != nullptr);
}

void TBrwH_LinkRecordsMenuHandler::hnd_CloseExecute(TComEvent& Event) {
  Event.Handled = true;
  if (TBrwH_RecordList* list = GetRecordList()) list->CloseList();
}
