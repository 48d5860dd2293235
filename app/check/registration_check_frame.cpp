/*
 * Shows whether a registration is marked as checked and lets the user set or cancel the mark from
 * its card. The constructor loads the components, ties two "CHECKING" requests to the card's
 * record and hooks the card's events. Showing the form, preparing a record, changing the tab page
 * and toggling the mark all end in Refresh, which derives captions and enabled states from the
 * database. A click runs the action, whose handler calls ToggleCheck to write the change and read
 * the card again. The frame must be placed on its panel before the first Refresh, because that
 * call looks for the surrounding tab just once.
 */
#include "app/check/registration_check_frame.h"

#include "app/check/registration_checks.h"
#include "app/common/form_helpers.h"
#include "app/records/linked_rows.h"
#include "app/records/record_locks.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/fields.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/sections/auto_sections.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/record_control.h"

// The frame's slot data is the lock frame's: the card and its panel.
#include "app/records/registration_lock_frame.h"

namespace {

// A component that is missing or of another class fails the contract with its name in the text, so
// the rest of the frame uses these pointers without null tests.
template <class T>
T* Part(TComponent* Root, const char* Name) {
  auto* found = As<T>(FindComponentByName(Root, Name, true));
  Contract(found != nullptr, std::string("The check frame has ") + Name);
  return found;
}

// Vertical gap between the frame and what the panel held before.
constexpr int32_t kFrameGap = 10;

}  // namespace

TRegistrationCheckFrame::TRegistrationCheckFrame(tCommonViewEditForm* Form)
    : TFrame(Form), form_(Form), dataSet_(Form->MainDataSet()) {
  using S = TRegistrationCheckFrame;
  // The lookups below find components by the names this load gives them, so it has to come first.
  LoadComponent(this, kRegistrationCheckFrame);
  connection_ = GetIDataSetWithConnection(dataSet_)->GetDBConnection();
  action_ = Part<TAction>(this, "Action_CheckRegistration");
  button_ = Part<TBitBtn>(this, "BitBtn_CheckRegistration");
  status_ = Part<TLabel>(this, "Label_Status");
  historyLabel_ = Part<TLabel>(this, "Label_History");

  // The active check of the card's registration: its own request follows
  // the card's record, and only a check not cancelled is shown.
  checkSource_ = Part<TTableDataSource>(this, "TableDataSource_Check");
  checkSource_->SetConnection(connection_);
  checkSource_->SetTableName("CHECKING");
  checkSource_->SetReadOnly(true);
  TDataSet* checks = checkSource_->DataSet();
  AddDataSetRequest(
      checks, "Check_Registration",
      CreateMasterLinkRequest(Form->DataSource, "CHECKING", "КодРегистр", "КодРегистр"));
  // Cancelling writes a day into "ДатаОтмены", so equality with 0 keeps the check that still
  // stands. ActiveCheckingLimits uses the same condition, and the two must change together or the
  // shown check and the button would disagree.
  AddReqStr(checks, "Check_Active", GetSelectStrByDate("ДатаОтмены", slEqual, 0));
  for (const char* name : {"DBEditFrame_Date", "DBEditFrame_Time", "DBEditFrame_User"}) {
    Part<TDBEditFrame>(this, name)->SetDataSource(checkSource_);
  }

  // The list stays invisible on the card; it only carries the history section until ShowHistory
  // opens it.
  auto* list = new TSectionList(this);
  list->SetName("SectionList_History");
  list->SetVisible(false);
  list->SetDataSource(Form->DataSource);
  auto* history = new TSection_Browser(list);
  history->SetName("Section_History");
  history->SetCaption(_SCheckHistoryCaption);
  history->SetTableName("CHECKING");
  history->set_Connection(connection_);
  // Unlike the request of the shown check, this one has no limit on "ДатаОтмены", so cancelled
  // checks are listed too.
  history->set_Request(
      CreateMasterLinkRequest(Form->DataSource, "CHECKING", "КодРегистр", "КодРегистр"));
  // The lookup goes by the name given above, so the section has to be named before this line.
  history_ = Part<TSection>(this, "Section_History");

  button_->SetOnClick(TNotifyEvent::Bind<&S::ButtonClick>(this));
  InstallEventHandler(action_, kEvActionExecute, TComEventHandler::Bind<&S::hnd_Execute>(this));
  InstallEventHandler(GetRecordController(dataSet_), kEvPrepareRecord,
                      TComEventHandler::Bind<&S::hnd_PrepareRecord>(this));
  InstallEventHandler(historyLabel_, kEvControlClick,
                      TComEventHandler::Bind<&S::hnd_HistoryClick>(this));
  InstallEventHandler(Form, kEvFormShow, TComEventHandler::Bind<&S::hnd_FormShow>(this));
}

// The former handler goes back only while the page control still calls this frame, so a handler
// that other code set later is not overwritten.
TRegistrationCheckFrame::~TRegistrationCheckFrame() {
  // The page control outlives the frame only when it is not the card's.
  if (sheet_ != nullptr && sheet_->PageControl() != nullptr &&
      sheet_->PageControl()->OnChange() ==
          TNotifyEvent::Bind<&TRegistrationCheckFrame::PageChange>(this)) {
    sheet_->PageControl()->SetOnChange(pageChange_);
  }
}

// A record without a key gives 0, which Refresh takes as a registration that can have no history.
int32_t TRegistrationCheckFrame::Registration() const {
  TField* key = dataSet_->FieldByName("КодРегистр");
  return key->IsNull() ? 0 : key->AsInteger();
}

// The search waits for the first Refresh because the frame gets its place on the panel after
// construction. The flag is set before the search, so a frame outside any tab does not search
// again. It also keeps the hook from being set twice: a second pass would save PageChange as its
// own predecessor, and it would then call itself without end.
void TRegistrationCheckFrame::FindSheet() {
  if (sheetSearched_) return;
  sheetSearched_ = true;
  // The nearest tab wins when tabs are nested; tabs further out are not watched.
  for (TWinControl* parent = Parent(); parent != nullptr; parent = parent->Parent()) {
    if (auto* sheet = As<TTabSheet>(parent)) {
      sheet_ = sheet;
      break;
    }
  }
  if (sheet_ == nullptr || sheet_->PageControl() == nullptr) return;
  pageChange_ = sheet_->PageControl()->OnChange();
  sheet_->PageControl()->SetOnChange(
      TNotifyEvent::Bind<&TRegistrationCheckFrame::PageChange>(this));
}

void TRegistrationCheckFrame::Refresh() {
  FindSheet();
  // On a hidden tab the queries below are spared. PageChange calls Refresh again when the user
  // turns to this tab.
  if (sheet_ != nullptr && sheet_->PageControl() != nullptr &&
      sheet_->PageControl()->ActivePage() != sheet_) {
    return;
  }
  const int32_t key = Registration();
  // The tests run from cheap to costly: the lock is looked up only for an open card that may be
  // edited.
  const bool changeable = dataSet_->Active() && !GetRecordController(dataSet_)->ViewOnly() &&
                          !IsRegistrationUserLocked(connection_, key);
  bool enabled = false;
  if (HasActiveChecking(connection_, key)) {
    action_->SetCaption(_SCheckActionCancel);
    // For example, a checked registration whose last export still waits for its answer shows the
    // cancelling caption, but with the button disabled.
    enabled = changeable && !IsRegistrationAcceptedOrWaiting(connection_, key);
    status_->SetCaption(_SCheckStatusChecked);
  } else {
    action_->SetCaption(_SCheckActionMark);
    TField* type = dataSet_->FieldByName("КодВидДок");
    // Without a document type there is no known error text to compare with, so the mark stays
    // disabled and the answers are not read.
    enabled = changeable && !type->IsNull() &&
              AnswerErrorsMatchKnownText(connection_, key, type->AsInteger());
    status_->SetCaption(_SCheckStatusUnchecked);
  }
  action_->SetEnabled(enabled);
  button_->SetCaption(action_->Caption());
  button_->SetEnabled(enabled);
  // Any "CHECKING" row counts here, so the history stays reachable after the only check was
  // cancelled. The key is tested first, which spares the query for a record without one.
  historyLabel_->SetEnabled(key >= 1 && HasLinkedRow(connection_, "CHECKING", "КодРегистр", key));
  // The first Refresh opens the dataset; later ones must query again, or a row just written or
  // cancelled would not show.
  TDataSet* checks = checkSource_->DataSet();
  if (checks->Active()) {
    RequeryDataSet(checks);
  } else {
    checks->Open();
  }
}

void TRegistrationCheckFrame::ToggleCheck() {
  // Posting first makes the key and the document type read below those of the saved record.
  if (IsDataSetInEditState(dataSet_)) WrappedPost(dataSet_);
  const int32_t key = Registration();
  // The branch follows the database and not the caption: if another station has set the mark since
  // the last Refresh, the user gets the question about cancelling.
  if (HasActiveChecking(connection_, key)) {
    CancelRegistrationCheck(connection_, key);
  } else {
    TField* type = dataSet_->FieldByName("КодВидДок");
    MarkRegistrationChecked(connection_, key, type->IsNull() ? 0 : type->AsInteger());
  }
  // This runs after a refused question as well, since neither call reports whether it changed
  // anything.
  RequeryDataSet(dataSet_);
  Refresh();
}

void TRegistrationCheckFrame::ShowHistory() { history_->Show(); }

void TRegistrationCheckFrame::ButtonClick(TObject*) { action_->Execute(); }

void TRegistrationCheckFrame::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  ToggleCheck();
}

void TRegistrationCheckFrame::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  Refresh();
}

void TRegistrationCheckFrame::hnd_HistoryClick(TComEvent& Event) {
  PassEvent(Event);
  // The handler tests the state itself, so a click opens nothing for a registration without
  // checks.
  if (historyLabel_->Enabled()) ShowHistory();
}

void TRegistrationCheckFrame::hnd_FormShow(TComEvent& Event) {
  PassEvent(Event);
  Refresh();
}

// The saved handler runs first, so the page control's own reaction is complete before the frame
// reads the database. When the user leaves this tab, Refresh returns early.
void TRegistrationCheckFrame::PageChange(TObject* Sender) {
  if (pageChange_) pageChange_(Sender);
  Refresh();
}

TRegistrationCheckFrame* AddRegistrationCheckFrame(tCommonViewEditForm* Form,
                                                   TWinControl* HostPanel) {
  // The order matters: Refresh walks up the parents to find the tab, and a search made before the
  // frame is placed would find none and not be repeated.
  auto* frame = new TRegistrationCheckFrame(Form);
  PlaceBelowPanelContent(frame, HostPanel, kFrameGap);
  frame->Refresh();
  return frame;
}

namespace {

// The constant exists for its initializer, which registers the slot at program start; the comma
// expression makes it true. Whoever raises the event must pass a TEvent_AddRegistrationLockFrame,
// since the cast tests nothing.
const bool kRegistered =
    (RegisterEventSlot("AddRegistrationCheckFrame",
                       [](TComEvent& Event) {
                         auto* data = static_cast<TEvent_AddRegistrationLockFrame*>(Event.Data);
                         AddRegistrationCheckFrame(data->Form, data->Panel);
                       }),
     true);

}  // namespace
