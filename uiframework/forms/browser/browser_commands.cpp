// The browser's 23 commands: what each does when executed, when each is
// enabled, and the menu's shortcuts while the grid has the focus.
#include <climits>

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/lists.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_controller.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/browser/inplace_edit.h"
#include "uiframework/forms/browser/sum_footer.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/text_link.h"
#include "uiframework/forms/common_dialogs.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/requests/request_helpers.h"
#include "uiframework/requests/temp_requests.h"
#include "uiframework/shell/enter_user_param.h"

namespace {

// The shortcut value of a key with its modifiers, as actions store it.
constexpr uint16_t kShortCutShift = 0x2000;
constexpr uint16_t kShortCutCtrl = 0x4000;
constexpr uint16_t kShortCutAlt = 0x8000;
// "Копировать в буфер обмена" also answers Ctrl+Ins.
constexpr uint16_t kSecondCopyShortCut = kShortCutCtrl | VK_INSERT;

// Ors the modifier bits onto the key code, which stays in the low bits: Ctrl+Ins is 0x2D | 0x4000
// = 0x402D, the same value as kSecondCopyShortCut.
uint16_t ShortCutOf(uint16_t Key, TShiftState Shift) {
  uint16_t value = Key;
  if ((Shift & ssShift) != 0) value |= kShortCutShift;
  if ((Shift & ssCtrl) != 0) value |= kShortCutCtrl;
  if ((Shift & ssAlt) != 0) value |= kShortCutAlt;
  return value;
}

// Searches depth first, each item before its submenu. An item with the right shortcut but no
// action is passed over and the search goes on below and after it; null means no match.
TMenuItem* FindItemByShortCut(TMenuItem* Root, uint16_t ShortCut) {
  for (int i = 0; i < Root->Count(); ++i) {
    TMenuItem* item = Root->Items(i);
    if (item->ShortCut() == ShortCut && item->Action() != nullptr) return item;
    if (TMenuItem* inner = FindItemByShortCut(item, ShortCut)) return inner;
  }
  return nullptr;
}

// A request that restricts nothing.
bool IsRequestEmpty(TObject* Request) {
  auto* root = dynamic_cast<tLogicReq*>(Request);
  return root == nullptr || root->Items().empty();
}

bool HasAppHandler(std::string_view Id) { return GetEventInfo(GetAppEventList(), Id) != nullptr; }

// The data sources of the windows that stand beside the browser on its
// desktop, for requests that follow them: all that a window owns, except the
// browser's own and those whose requests already follow the browser.
void CollectSources(TComponent* Owner, TTableBrowser* Browser, std::vector<TDataSource*>& Out) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* child = Owner->Components(i);
    auto* source = As<TDataSource>(child);
    if (source != nullptr && source != Browser->DataSource() && source->DataSet() != nullptr) {
      ComPtr<IMeridRequests> requests;
      // A dataset without the requests interface cannot follow the browser, so its source is
      // offered. One that does follow is left out, because a request pointing back at it would
      // make the two datasets depend on each other.
      bool follows = TryGetIRequests(source->DataSet(), requests) &&
                     RequestsUsesDataSet(requests->GetRequests(), Browser->GetDataSet());
      if (!follows) Out.push_back(source);
    }
    CollectSources(child, Browser, Out);
  }
}

std::vector<TDataSource*> LinkSources(TTableBrowser* Browser) {
  std::vector<TDataSource*> sources;
  TDesktop* desktop = nullptr;
  // Away from a desktop there are no neighbouring windows, and callers get an empty list. The
  // pointers are borrowed from the windows that own them.
  if (!TryGetParentDeskTop(Browser, desktop)) return sources;
  for (TCustomForm* window : desktop->GetWindows()) CollectSources(window, Browser, sources);
  return sources;
}

}  // namespace

// Finds the command by the action's position: actions_ is indexed by TTableBrowserCommand, so both
// must keep the same order. Command is left untouched when the result is false.
bool TTableBrowser::CommandOf(TObject* Action, TTableBrowserCommand& Command) const {
  for (int i = 0; i < kTableBrowserCommandCount; ++i) {
    if (actions_[i] == Action) {
      Command = static_cast<TTableBrowserCommand>(i);
      return true;
    }
  }
  return false;
}

void TTableBrowser::hnd_ActionExecute(TComEvent& event) {
  TTableBrowserCommand command;
  if (!CommandOf(EventObject(event), command)) return;
  // Handled stays as it was when the command was refused: no ChangeView hook, no desktop for the
  // text link, or EnterUserParam answering false.
  if (ExecuteCommand(command)) event.Handled = true;
}

// True means that the command was taken up, not that something changed: hiding a record without a
// dataset, for example, still counts as executed.
bool TTableBrowser::ExecuteCommand(TTableBrowserCommand Command) {
  switch (Command) {
    case tbcRecordAdd:
      SendRecordCommand(ROW_INSERT);
      return true;
    case tbcRecordChange:
      SendRecordCommand(ROW_MODIFY);
      return true;
    case tbcRecordView:
      SendRecordCommand(ROW_VIEW);
      return true;
    case tbcRecordDelete:
      SendRecordCommand(ROW_DELETE);
      return true;
    case tbcRecordCopy:
      SendRecordCommand(ROW_DOUBLE);
      return true;
    case tbcRecordCalcSum:
      ToggleSumFooter(this);
      return true;
    case tbcRecordEditField:
      inplaceEdit_->ShowEditor();
      return true;
    case tbcChangeView:
      if (TableBrowserLayoutHooks().ChangeView == nullptr) return false;
      TableBrowserLayoutHooks().ChangeView(this);
      return true;
    case tbcAutoSizeColumns:
      grid_->SetAutoSizeColumns(!grid_->AutoSizeColumns());
      return true;
    case tbcCalcOptimalColumnSize:
      CalcAndSetColWidthByText(grid_, false);
      return true;
    case tbcSelectionDoSelect:
      EditUserSelection();
      return true;
    case tbcSelectionRequest:
      EditRequests();
      return true;
    case tbcSelectionHideRecord:
      HideRecord();
      return true;
    case tbcSelectionRequery:
      CancelTempRequest();
      return true;
    case tbcStartIncrSearch:
      ToggleIncrSearch();
      return true;
    case tbcSearchField:
    case tbcSearchNext: {
      TEvent_GridFieldSearch data{grid_, Command == tbcSearchNext};
      SendEvent(GetAppEventList(), kEvGridFieldSearch, &data);
      return true;
    }
    case tbcSearchMemo:
      SendEvent(GetAppEventList(), kEvGridStartMemoSearch, grid_);
      return true;
    case tbcCopyToClipboard:
    case tbcCopyToPrinter:
      CopyGrid(Command == tbcCopyToPrinter);
      return true;
    case tbcChangeParameters:
      return ChangeParameters();
    case tbcGotoLine:
      GotoLine();
      return true;
    case tbcTextLink:
      if (!IsOnDesktop()) return false;
      ShowTextLink(this);
      return true;
  }
  return false;
}

void TTableBrowser::hnd_ActionUpdate(TComEvent& event) {
  TTableBrowserCommand command;
  if (!CommandOf(EventObject(event), command)) return;
  TCustomAction* action = actions_[command];
  switch (command) {
    case tbcAutoSizeColumns:
      action->SetChecked(grid_->AutoSizeColumns());
      break;
    case tbcTextLink:
      action->SetEnabled(IsOnDesktop() && HasAppHandler(kEvOpenLinkedText));
      break;
    case tbcSelectionHideRecord: {
      TGridFilter* filter = grid_->GridFilter();
      // Disabled while the filter has the focus, which also makes hnd_GridKeyDown leave this
      // command's key alone.
      action->SetEnabled(!IsDataSetEmpty() && (filter == nullptr || !filter->IsFilterFocused()));
      break;
    }
    case tbcRecordChange:
    case tbcRecordView:
    case tbcRecordEditField:
    case tbcRecordDelete:
    case tbcRecordCopy:
    case tbcRecordCalcSum:
      action->SetEnabled(!IsDataSetEmpty());
      break;
    // Work that other parts of the program answer.
    case tbcChangeView:
      action->SetEnabled(TableBrowserLayoutHooks().ChangeView != nullptr);
      break;
    case tbcSelectionDoSelect:
      action->SetEnabled(HasAppHandler(kEvExecReqForm));
      break;
    case tbcSelectionRequest:
      action->SetEnabled(HasAppHandler(kEvEditRequests));
      break;
    case tbcSearchField:
    case tbcSearchNext:
      action->SetEnabled(HasAppHandler(kEvGridFieldSearch));
      break;
    case tbcCopyToClipboard:
    case tbcCopyToPrinter:
      action->SetEnabled(HasAppHandler(kEvGridCopy));
      break;
    // Commands without a rule here, such as tbcGotoLine or tbcRecordAdd, keep the enabled state
    // they have, yet the update still counts as handled.
    default:
      break;
  }
  event.Handled = true;
}

void TTableBrowser::hnd_GridDblClick(TComEvent& event) {
  PassEvent(event);
  if (!event.Handled) actions_[tbcRecordChange]->Execute();
}

void TTableBrowser::hnd_GridKeyDown(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_Key*>(event.Data);
  uint16_t shortCut = ShortCutOf(data->Key, data->Shift);
  // Swaps in the copy action's own shortcut, so the menu search below can find it for Ctrl+Ins
  // whatever shortcut that action currently has.
  if (shortCut == kSecondCopyShortCut) shortCut = actions_[tbcCopyToClipboard]->ShortCut();
  TMenuItem* item = FindItemByShortCut(popupMenu_->Items(), shortCut);
  auto* action = item != nullptr ? As<TCustomAction>(item->Action()) : nullptr;
  if (action == nullptr) return;
  // A disabled command leaves the key to the grid.
  action->Update();
  if (!action->Enabled()) return;
  // The key is consumed before the command runs, so it stays consumed even if Execute throws.
  data->Key = 0;
  action->Execute();
}

// ---- Commands ----

void TTableBrowser::HideRecord() {
  TDataSet* dataSet = GetDataSet();
  ComPtr<IMeridDataSet> merid;
  if (dataSet == nullptr || !TryGetIMeridDataSet(dataSet, merid)) return;
  TMasterController* controller = GetMasterController(dataSet);
  // The controller stays locked while the row is excluded. The unlock must happen on both paths,
  // or a failing ExcludeRow would leave it locked; the exception itself goes on to the caller.
  controller->Lock();
  try {
    merid->ExcludeRow();
  } catch (...) {
    controller->UnLock(false);
    throw;
  }
  controller->UnLock(false);
}

void TTableBrowser::ToggleIncrSearch() {
  TGridFilter* filter = grid_->GridFilter();
  if (filter == nullptr) return;
  // Tries to hide first and shows the filter when hiding answers false, which makes one command
  // work as a toggle.
  if (!filter->HideFilterAndSetFocus()) filter->ShowFilterAndSetFocus();
}

void TTableBrowser::EditRequests() {
  TDataSet* dataSet = GetDataSet();
  if (dataSet != nullptr) {
    std::vector<TDataSource*> sources = LinkSources(this);
    // The event carries the address of a local vector, so a handler may use the sources only until
    // SendEvent returns.
    TEvent_EditRequests data{dataSet, &sources, "", false};
    SendEvent(GetAppEventList(), kEvEditRequests, &data);
    if (data.Changed) grid_->RemoveFilter();
  }
  // Checked whether or not the requests changed: a source that is still closed is left to open at
  // idle time rather than here.
  if (!dataSource_->Active() && TableBrowserLayoutHooks().OpenAtIdle != nullptr)
    TableBrowserLayoutHooks().OpenAtIdle(idleRebuild_);
}

void TTableBrowser::EditUserSelection() {
  TDataSet* dataSet = GetDataSet();
  if (dataSet == nullptr) return;
  TStringList* list = GetIRequests(dataSet)->GetRequests();
  int index = list->IndexOf(kUserSelectionRequest);
  TObject* old = index >= 0 ? list->GetObject(index) : nullptr;
  std::vector<TDataSource*> sources = LinkSources(this);
  TEvent_ExecReqForm data;
  data.Connection = Connection();
  data.LinkSources = &sources;
  data.DataSet = dataSet;
  // The form edits a copy, so a cancel leaves the entry in the list as it was.
  data.Request = old != nullptr ? CopyReq(old) : CreateRequest(Connection(), TableName(), "");
  Owned<TObject> edited;
  try {
    SendEvent(GetAppEventList(), kEvExecReqForm, &data);
  } catch (...) {
    // No Owned holds the request during the event, because data.Request is read again afterwards
    // and may then be another object. Until that point an exception has to free it by hand.
    FreeObject(data.Request);
    throw;
  }
  edited.reset(data.Request);
  if (!data.Result) return;
  // Removing before adding keeps the old selection from standing beside the new one. An edited
  // request without conditions is not added, so clearing the form removes the selection.
  if (index >= 0) DeleteRequestEntry(list, index);
  if (!IsRequestEmpty(edited.get())) list->AddObject(kUserSelectionRequest, edited.release());
}

// False comes just from EnterUserParam declining, and then nothing is requeried. Having no dataset
// or no user request counts as done, so the command is still reported as handled.
bool TTableBrowser::ChangeParameters() {
  TDataSet* dataSet = GetDataSet();
  ComPtr<IMeridDataSet> merid;
  if (dataSet == nullptr || !TryGetIMeridDataSet(dataSet, merid)) return true;
  TStringList* list = GetIRequests(dataSet)->GetRequests();
  int index = list->IndexOf(kUserRequestName);
  if (index < 0) return true;
  if (!EnterUserParam(Connection(), GetReqProperty(list->GetObject(index)).ParamRec)) return false;
  merid->Requery();
  return true;
}

void TTableBrowser::GotoLine() {
  TDataSet* dataSet = GetDataSet();
  // With one record or none there is no line to go to, so the number is not even asked for.
  if (dataSet == nullptr || dataSet->RecordCount() <= 1) return;
  ComPtr<INeedCalcRecordCount> count;
  // A dataset that counts on request may know only part of its records.
  int64_t bound = TryGetINeedCalcRecordCount(dataSet, count) ? INT32_MAX : dataSet->RecordCount();
  // With 50 records and the cursor on 10, an entry of 80 is clamped to 50 and moves by +40, while
  // an entry of 0 becomes 1 and moves by -9. The bound of INT32_MAX keeps a far line reachable
  // when RecordCount() is still too low.
  int64_t line = std::clamp<int64_t>(EnterLineNumber(), 1, bound);
  dataSet->MoveBy(static_cast<int>(line - dataSet->RecNo()));
}

void TTableBrowser::CopyGrid(bool ToPrinter) {
  TDataSet* dataSet = GetDataSet();
  if (dataSet == nullptr || !dataSet->Active()) return;
  TEvent_GridCopy data{grid_, ToPrinter, ToPrinter ? _SCopyingToPrinter : _SCopyingToClipboard};
  SendEvent(GetAppEventList(), kEvGridCopy, &data);
}
