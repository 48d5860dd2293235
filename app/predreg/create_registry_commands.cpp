/*
 * Creates registrations from "PREDREG" records: one from a card or a browser's current row, or a
 * whole list in a batch. Each way ends in TCreateRegistryRecord; the executor opens the record
 * afresh by its id, while the card passes its own dataset. A batch gathers the ids, asks, then
 * walks them, and while it runs a handler puts a stop button into each window it is told of. That
 * button sets stop_ and cancels its window, and Walk reads stop_ once the record's run returns.
 * The slots registered at the end attach the card handler, the browser plug-in and the command
 * over the whole table.
 */
#include "app/predreg/create_registry_commands.h"

#include <vector>

#include "app/notices/buttons_panel.h"
#include "app/predreg/create_registry_record.h"
#include "app/predreg/creation_messages.h"
#include "app/predreg/duplicate_selector.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/text/words.h"
#include "descriptions/components/component_utils.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/shell/progress_forms.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/input/record_control.h"

// The three forms are those Russian puts after counts such as 1, 2 and 5.
std::string BatchAskText(int Count) {
  return Format(_SBatchAsk, Count,
                GetWordForm(Count, "регистрацию", "регистрации", "регистраций").c_str());
}

namespace {

constexpr int32_t kButtonTextPadding = 32;

// Asks whether to stop the batch; No is the default.
bool StopConfirmed() {
  return ShowCreationMessage(_SBatchStopQuestion, mtConfirmation, MsgDlgButtons({mbYes, mbNo}),
                             mbNo) == mrYes;
}

// The application handler of the windows a batch opens, installed while
// it lives.
class TWindowShownHandler {
 public:
  // The destructor takes the handler out again, also when an exception leaves the batch, so it
  // does not outlive the executor it is bound to. Copying is barred because a copy's destructor
  // would remove the handler a second time.
  explicit TWindowShownHandler(TComEventHandler Handler) : handler_(Handler) {
    InstallAppEventHandler(kEvCreateRegistryWindowShown, handler_);
  }
  ~TWindowShownHandler() { RemoveAppEventHandler(kEvCreateRegistryWindowShown, handler_); }
  TWindowShownHandler(const TWindowShownHandler&) = delete;
  TWindowShownHandler& operator=(const TWindowShownHandler&) = delete;

 private:
  TComEventHandler handler_;
};

// The cancel button of Progress's window reads "Остановить формирование".
void NameCancelButton(tProgress* Progress) {
  for (int i = 0; i < Screen()->FormCount(); ++i) {
    auto* window = As<TFormProgress>(Screen()->Forms(i));
    // Other progress windows may be open at the same time; the one showing this Progress alone is
    // changed.
    if (window == nullptr || window->Progress != Progress) continue;
    if (auto* cancel = As<TButton>(window->Button_Cancel)) {
      cancel->SetCaption(_SBatchStop);
      const int32_t width = GetTextWidth(cancel, _SBatchStop) + kButtonTextPadding;
      // The button grows to the left and its right edge stays. With a caption 120 wide and a
      // button 75 wide at 300, width is 152 and extra 77, so the button moves to 223 and still
      // ends at 375. A negative extra shrinks the button and leaves the bar alone.
      const int32_t extra = width - cancel->Width();
      cancel->SetBounds(cancel->Left() - extra, cancel->Top(), width, cancel->Height());
      // The bar gives the button the room it takes.
      if (TProgressBar* bar = window->ProgressBar; bar != nullptr && extra > 0)
        bar->SetWidth(bar->Width() - extra);
    }
  }
}

void hnd_ConfirmCancel(void*, TComEvent& Event) {
  // The answer goes back to the progress through the event's data; Handled marks the question as
  // answered.
  static_cast<tEvent_ProgressConfirmCancel*>(Event.Data)->Confirmed = StopConfirmed();
  Event.Handled = true;
}

}  // namespace

TBatchCreateRegistryRecordExecutor::TBatchCreateRegistryRecordExecutor(
    TCustomConnection* Connection)
    : connection_(Connection) {}

// Opens one record in a dataset of its own and runs the creation over it. Unattended is true for a
// batch and false for a single record. run is declared after record and so is destroyed before the
// dataset it was given.
int TBatchCreateRegistryRecordExecutor::CreateOne(const std::string& RecId, bool Unattended) {
  Owned<TDataSet> record(CreateDataSet(connection_, "PREDREG", nullptr, false));
  SyncByRecId(record.get(), RecId);
  // A record no longer found counts as cancelled, so in a batch it leads to the question whether
  // to go on.
  if (!record->Active() || record->IsEmpty()) return kRegistryCancelled;
  TCreateRegistryRecord run(connection_, Unattended, record.get());
  return run.Run();
}

int TBatchCreateRegistryRecordExecutor::CreateForCurrent(TDataSet* DataSet) {
  return CreateOne(GetIDataSetRecId(DataSet)->GetRecId(), false);
}

void TBatchCreateRegistryRecordExecutor::CreateAll(TDataSet* DataSet) {
  if (!DataSet->Active() || DataSet->IsEmpty()) return;
  // The ids are taken before anything is created, so the walk does not depend on the list's cursor
  // or on changes to its rows.
  std::vector<std::string> recIds;
  DataSet->DisableControls();
  try {
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
      recIds.push_back(GetIDataSetRecId(DataSet)->GetRecId());
    DataSet->First();
  } catch (...) {
    // Controls are enabled again on both ways out, or an exception in the loop would leave the
    // list's display frozen.
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
  const int total = static_cast<int>(recIds.size());
  if (ShowCreationMessage(std::string(_SBatchTitle) + "\r\n\r\n" + BatchAskText(total),
                          mtConfirmation, MsgDlgButtons({mbOK, mbCancel}), mbOK) != mrOk)
    return;
  // Installed only after the user agreed; it stays until CreateAll returns, whichever way that
  // happens.
  TWindowShownHandler stopButtons(
      TComEventHandler::Bind<&TBatchCreateRegistryRecordExecutor::hnd_WindowShown>(this));
  tStandardProgressParams params;
  StandardProgressParams(params);
  params.Caption = _SBatchTitle;
  Owned<tProgress> progress = CreateProgressWindow(params);
  // Without a progress window the batch still runs: Walk takes a null Progress and skips the
  // display.
  if (progress) {
    progress->SetMin(0);
    progress->SetMax(total);
    InstallEventHandler(progress.get(), kEvProgressConfirmCancel,
                        ProcToEventHandler(&hnd_ConfirmCancel));
    progress->Show();
    // The window is looked up among the screen's forms, so this follows Show.
    NameCancelButton(progress.get());
  }
  // An executor can run more than one batch, so the flag and the count of an earlier one are
  // cleared before Walk reads them.
  stop_ = false;
  created_ = 0;
  const bool whole = Walk(recIds, progress.get());
  // The second number takes in the records never reached: of 5 records, with 3 created and a stop
  // at the fourth, the text gets 3 and 2.
  finalText_ = std::string(whole ? _SBatchDone : _SBatchStopped) + "\r\n" +
               Format(_SBatchCounts, created_, total - created_);
  DataSet->Refresh();
  if (progress) progress->Hide();
  ShowCreationMessage(std::string(_SBatchTitle) + "\r\n\r\n" + finalText_, mtInformation,
                      MsgDlgButtons({mbOK}), mbOK);
}

// Takes the records in order and returns true only when the last one is passed. It ends early when
// UpdateText returns false, when a stop button was confirmed, or when the user declines to go on
// after a cancelled record. Results other than created and cancelled are passed over without a
// question.
bool TBatchCreateRegistryRecordExecutor::Walk(const std::vector<std::string>& RecIds,
                                              tProgress* Progress) {
  const int total = static_cast<int>(RecIds.size());
  for (int n = 1; n <= total; ++n) {
    if (Progress != nullptr) {
      Progress->SetCurrent(n);
      if (!Progress->UpdateText(Format(_SBatchRecordText, n, total))) return false;
    }
    const int result = CreateOne(RecIds[n - 1], true);
    // Tested ahead of the result: a confirmed stop also cancels its window, and the user should
    // not be asked again whether to continue.
    if (stop_) return false;
    if (result == kRegistryCreated) ++created_;
    if (result == kRegistryCancelled &&
        ShowCreationMessage(_SBatchContinueQuestion, mtConfirmation, MsgDlgButtons({mbYes, mbNo}),
                            mbYes) != mrYes)
      return false;
  }
  return true;
}

void TBatchCreateRegistryRecordExecutor::hnd_WindowShown(TComEvent& Event) {
  PassEvent(Event);
  // The event's data points to a variable holding the window, hence the double pointer.
  TCustomForm* window = *static_cast<TCustomForm**>(Event.Data);
  if (As<tCommonViewEditForm>(window) != nullptr) {
    // A record card stands its extra buttons side by side on its panel.
    TButton* button = GetButtonsPanel(window)->AddButton(_SBatchStop);
    PrepareStopButton(button);
    return;
  }
  auto* bar = As<TWinControl>(FindComponentByName(window, kCardButtonArea, false));
  // A window that is neither a record card nor has this button area gets no stop button.
  if (bar == nullptr) return;
  // A borderless strip at the left of the dialog's buttons, its button
  // flush right, as high as the bar's own buttons.
  auto* strip = new TPanel(window);
  strip->SetBevelOuter(bvNone);
  strip->SetParent(bar);
  strip->SetAlign(alLeft);
  auto* button = new TButton(window);
  button->SetParent(strip);
  button->SetCaption(_SBatchStop);
  PrepareStopButton(button);
  const int32_t width = GetTextWidth(button, _SBatchStop) + kButtonTextPadding;
  // The 8 leaves 4 on either side of the button: a text 120 wide gives a button of 152 in a strip
  // of 160, placed from 4 to 156.
  strip->SetWidth(width + 8);
  // The window grows by the strip, its own buttons keep to the right.
  window->SetWidth(window->Width() + strip->Width());
  button->SetBounds(4, 3, width, 25);
}

// Shared by both kinds of window, so each stop button ends in StopClick of the running executor.
void TBatchCreateRegistryRecordExecutor::PrepareStopButton(TButton* Button) {
  Button->SetName("Button_StopBatch");
  Button->SetHint(_SBatchStopHint);
  Button->SetShowHint(true);
  Button->SetOnClick(TNotifyEvent::Bind<&TBatchCreateRegistryRecordExecutor::StopClick>(this));
}

void TBatchCreateRegistryRecordExecutor::StopClick(TObject* Sender) {
  if (!StopConfirmed()) return;
  stop_ = true;
  // Climbs from the clicked button through its parents to the first form, so it serves buttons at
  // different depths. stop_ is set before the form is cancelled, ready for Walk when the creation
  // returns.
  for (TControl* c = As<TControl>(Sender); c != nullptr; c = c->Parent()) {
    if (auto* form = As<TCustomForm>(c)) {
      form->SetModalResult(mrCancel);
      return;
    }
  }
}

TFHCreateRegistryRecord::TFHCreateRegistryRecord(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      button_(As<TButton>(FindComponentByName(Form, "Button_CreateRegistry", true))) {
  // Checked before the handlers are installed, since they and UpdateButton use button_ without a
  // test.
  Contract(button_ != nullptr, "The card's registration command is a button");
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHCreateRegistryRecord::hnd_PrepareRecord>(this));
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TFHCreateRegistryRecord::hnd_Click>(this));
  UpdateButton();
}

void TFHCreateRegistryRecord::UpdateButton() {
  button_->SetEnabled(GetRecordController()->CanChangeRecord());
}

void TFHCreateRegistryRecord::hnd_PrepareRecord(TComEvent& Event) {
  // The rest of the chain prepares the record first, so that CanChangeRecord is asked about its
  // new state.
  PassEvent(Event);
  UpdateButton();
}

void TFHCreateRegistryRecord::hnd_Click(TComEvent& Event) {
  Event.Handled = true;
  TCreateRegistryRecord run(GetConnection(), false, GetDataSet());
  // Only a created registration ends the card; after another result it stays open with its record.
  if (run.Run() == kRegistryCreated) Form->SetModalResult(mrCancel);
}

TCreateRegistryRecordPlugIn::TCreateRegistryRecordPlugIn(TTableBrowserConnector* Connector)
    : TTableBrowserPlugIn(Connector) {
  TComponent* frame = LoadComponent(nullptr, kCreateRegByPredRegFrame);
  get_Browser()->InsertComponent(frame);
  As<TTBXJoiner>(FindComponentByName(frame, "Joiner_CreateRegByPredReg", false))
      ->SetTarget(get_Browser()->Menu());
  create_ = As<TAction>(FindComponentByName(frame, "Action_CreateRegByPredReg", true));
  batch_ = As<TAction>(FindComponentByName(frame, "Action_BatchCreateRegByPredReg", true));
  // Both actions share one pair of handlers; hnd_Execute tells them apart by the event's object.
  for (TAction* action : {create_, batch_}) {
    InstallEventHandler(action, kEvActionUpdate,
                        TComEventHandler::Bind<&TCreateRegistryRecordPlugIn::hnd_Update>(this));
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TCreateRegistryRecordPlugIn::hnd_Execute>(this));
  }
}

void TCreateRegistryRecordPlugIn::hnd_Update(TComEvent& Event) {
  Event.Handled = true;
  TDataSet* shown = get_Browser()->GetDataSet();
  const bool active = shown != nullptr && shown->Active() && !shown->IsEmpty();
  create_->SetEnabled(active);
  // A batch needs at least two records; with one, the single command alone is enabled. The test of
  // active comes first and keeps a null dataset from being asked for its count.
  batch_->SetEnabled(active && shown->RecordCount() > 1);
}

void TCreateRegistryRecordPlugIn::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  // Called directly to renew both enabled states, so an action fired on an outdated state does
  // nothing below.
  hnd_Update(Event);
  TDataSet* shown = get_Browser()->GetDataSet();
  TBatchCreateRegistryRecordExecutor executor(get_Browser()->Connection());
  TSBaseClass* action = EventObject(Event);
  if (action == create_ && create_->Enabled()) {
    executor.CreateForCurrent(shown);
    // CreateForCurrent leaves the list as it was, so it is refreshed here; CreateAll refreshes it
    // itself once its walk is over.
    shown->Refresh();
  } else if (action == batch_ && batch_->Enabled()) {
    executor.CreateAll(shown);
  }
}

void BatchCreateRegistrationsFromPredReg(TCustomConnection* Connection) {
  // The whole table serves as the batch's list; when it is empty CreateAll returns without a
  // message.
  Owned<TDataSet> all(CreateDataSet(Connection, "PREDREG", nullptr, false));
  all->Open();
  TBatchCreateRegistryRecordExecutor executor(Connection);
  executor.CreateAll(all.get());
}

namespace {

// The comma expression runs the three registrations while the program's static objects are
// initialised, and the constant only gives them a place to run.
const bool kRegistered =
    (RegisterEventSlot("TFHCreateRegistryRecord",
                       [](TComEvent& Event) {
                         auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
                         // A form that is not a record card gets no handler.
                         if (auto* form = As<tCommonViewEditForm>(data->Form))
                           new TFHCreateRegistryRecord(form);
                       }),
     RegisterEventSlot("TCreateRegistryRecordPlugIn",
                       [](TComEvent& Event) {
                         new TCreateRegistryRecordPlugIn(
                             static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector);
                       }),
     RegisterCommandSlot(kBatchCreateRegistrationsSlot,
                         [] { BatchCreateRegistrationsFromPredReg(GetDataBaseConnection()); }),
     true);

}  // namespace
