/*
 * Runs one modal choice window over a table browser and turns the user's OK into a new field value
 * or a list of marked rows. The adapter picks the mode: without one the current row's key goes
 * into the bound field, with one the marks go to the adapter. Preparation is offered as an event
 * to the choice, then to the application, with the built-in setup as the last default. Requests
 * and the required key field are attached before the main dataset opens, and the result is read
 * while the closed form still exists.
 */
#include "uiframework/forms/choice/choice_form.h"

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/sync_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/marked_rows.h"
#include "uiframework/forms/choice/multi_choice.h"
#include "uiframework/forms/control_arrange.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/hint_window.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"
#include "uiframework/requests/request_list.h"

namespace {

// The marked-records browser shows at least two rows and at most four.
constexpr int32_t kMarkedRowsMin = 2;
constexpr int32_t kMarkedRowsMax = 4;

// One choice window: what it attaches lives as long as the window.
class TRecordChooser : public TSBaseClass {
  KALO_CLASS(TRecordChooser, TSBaseClass)
 public:
  TRecordChooser(TDBObjectChoice* Choice, TMultiChoiceAdapter* Adapter)
      : choice_(Choice), adapter_(Adapter) {
    controller_ = GetRecordController(Choice->Field()->DataSet());
  }
  ~TRecordChooser() override {
    // The application's list outlives this window, so a handler left there would be called on a
    // destroyed chooser. This body runs before form_ is released.
    RemoveAppEventHandler(kEvTableBrowserPrepare,
                          TComEventHandler::Bind<&TRecordChooser::hnd_BrowserPrepare>(this));
  }

  bool Run();
  // The default of kEvAppPrepareChoiceBrowser.
  void DoPrepareChoiceBrowser(TComEvent& event);

 private:
  void PrepareForm();
  void PrepareSingle();
  void PrepareMulti();
  void ValidateCandidate();
  // Valid only after PrepareForm has set form_ and browser_. Focus in the marked-records grid does
  // not count, because that grid belongs to another browser.
  bool GridIsActive() const { return form_->ActiveControl() == browser_->Grid(); }
  // Whether OK was given with the focus in the grid (the form forgets its
  // focus once hidden).
  bool chosenInGrid_ = false;

  void hnd_PrepareDefault(TComEvent& event);
  void hnd_IsCurrentValue(TComEvent& event);
  void hnd_ValidateToggle(TComEvent& event);
  void hnd_CloseQuery(TComEvent& event);
  void hnd_FirstShow(TComEvent& event);
  void hnd_BrowserPrepare(TComEvent& event);
  void hnd_MarkedPresets(TComEvent& event);
  void hnd_MarkedRowCommand(TComEvent& event);

  TDBObjectChoice* choice_;
  // Null means a single choice; the preparation, the validation and the result branch on this.
  TMultiChoiceAdapter* adapter_;
  TDataSetRecordController* controller_;
  // Owns the window; browser_ and dataSet_ are borrowed from it and must not be used once it is
  // gone.
  Owned<TCustomForm> form_;
  TTableBrowser* browser_ = nullptr;
  TDataSet* dataSet_ = nullptr;
  TTableBrowser* choiceRowBrowser_ = nullptr;
};

void DefaultValidateCandidate(void*, TComEvent& event);

void TRecordChooser::PrepareForm() {
  form_.reset(BuildModalTableBrowserForm(choice_->Connection(), choice_->TableName,
                                         kLayoutKindChoice, omNone,
                                         CloserModes({cmKeyboard, cmDblClick})));
  browser_ = static_cast<TTableBrowserForm*>(form_.get())->Browser();
  dataSet_ = browser_->GetDataSet();
  CreateBegetter(choice_, dataSet_, BegetterRelation_Other);
  // The key is later read by name for marking, validation and the result, so the dataset must have
  // this field even if the layout does not show it.
  new TEnsureFieldsPresent(dataSet_, {choice_->KeyName});
  if (choice_->Field()->ReadOnly()) browser_->SetReadOnly(true);
  TRequestList* requests = choice_->RequestList();
  // The browser's dataset gets its own copies, so the choice's request list keeps its objects for
  // the next window.
  for (int i = 0; i < requests->Count(); ++i)
    AddDataSetRequest(dataSet_, requests->Get(i), CopyReq(requests->GetObject(i)));
  // The record lives on the stack, so handlers may use it only during the call.
  TEvent_DBObjectChoice_PrepareChoiceBrowser data{choice_, form_.get(), browser_,
                                                  adapter_ != nullptr, adapter_};
  SendEventEx(choice_, kEvPrepareChoiceBrowser, &data,
              TComEventHandler::Bind<&TRecordChooser::hnd_PrepareDefault>(this));
}

void TRecordChooser::hnd_PrepareDefault(TComEvent& event) {
  SendEventEx(GetAppEventList(), kEvAppPrepareChoiceBrowser, event.Data,
              TComEventHandler::Bind<&TRecordChooser::DoPrepareChoiceBrowser>(this));
}

void TRecordChooser::DoPrepareChoiceBrowser(TComEvent&) {
  if (adapter_ == nullptr)
    PrepareSingle();
  else
    PrepareMulti();
}

void TRecordChooser::PrepareSingle() {
  // The field's present value shows as the marked row.
  InstallEventHandler(browser_->Grid(), kEvMDBGridIsRowMarked,
                      TComEventHandler::Bind<&TRecordChooser::hnd_IsCurrentValue>(this));
  browser_->Grid()->SetRowSelectionAllowed(true);
}

// The result goes back through event.Data. With 17 in the field, only a row whose key is 17 is
// reported as marked. The tests for a closed or empty dataset come first because there is then no
// row to compare.
void TRecordChooser::hnd_IsCurrentValue(TComEvent& event) {
  event.Handled = true;
  *static_cast<bool*>(event.Data) =
      dataSet_->Active() && !dataSet_->IsEmpty() &&
      dataSet_->FieldByName(choice_->KeyName)->AsVariant() == choice_->Field()->AsVariant();
}

void TRecordChooser::PrepareMulti() {
  TMDBGrid* grid = browser_->Grid();
  auto* marked = new TTableBrowser(grid);
  // Set before the prepare handler is installed, since that handler recognises the marked-records
  // browser by this pointer.
  choiceRowBrowser_ = marked;
  marked->SetName("ChoiceRowBrowser");
  marked->SetParent(browser_);
  marked->SetConnection(browser_->Connection());
  marked->SetTableName(browser_->TableName());
  marked->SetTabOrder(browser_->TabOrder());
  TDataSet* markedDs = marked->GetDataSet();
  CreateBegetter(dataSet_, markedDs, BegetterRelation_Other);
  // No plug-in attaches to the marked records.
  InstallAppEventHandler(kEvTableBrowserPrepare,
                         TComEventHandler::Bind<&TRecordChooser::hnd_BrowserPrepare>(this));
  InstallEventHandler(markedDs, kEvCollectPresets,
                      TComEventHandler::Bind<&TRecordChooser::hnd_MarkedPresets>(this));
  InstallEventHandler(markedDs, kEvRowCommandDataSetMade,
                      TComEventHandler::Bind<&TRecordChooser::hnd_MarkedRowCommand>(this));

  (new TSyncBrowserActionHandler(browser_, true))->AddSecondBrowser(marked);
  auto* heights = new TSyncHeightLayoutsHandler(browser_);
  heights->ShowSlaveStatus = true;
  heights->MinRowCount = kMarkedRowsMin;
  heights->MaxRowCount = kMarkedRowsMax;
  heights->AllowZeroRows = true;
  TStringList* initial = adapter_->InitiallyMarked();
  // The starting height follows the initial marks: three marks ask for three rows, and none asks
  // for zero, which AllowZeroRows permits despite the minimum of two.
  heights->set_DrivenRowCount(initial->Count());
  heights->AddSecondBrowser(marked);
  (new TSyncWidthLayoutsHandler(browser_))->AddSecondBrowser(marked);

  auto* marks = new TMultiSelSyncBrowserDataHandler(grid, choice_->KeyName);
  grid->SetRowSelectionAllowed(true);
  grid->SetRowSelection(initial);
  marks->AddChoiceRowBrowser(marked);
  // Opened last, when the handlers on this dataset and the links between both browsers are in
  // place.
  markedDs->Open();
}

// The application event also arrives for other browsers, so only the one created here is stopped
// and the rest are passed on. Connector may be null.
void TRecordChooser::hnd_BrowserPrepare(TComEvent& event) {
  auto* data = static_cast<TEvent_TableBrowser_Prepare*>(event.Data);
  if (data->Connector != nullptr && data->Connector->Browser == choiceRowBrowser_) {
    event.Handled = true;
    return;
  }
  PassEvent(event);
}

// Hands over the main dataset's presets, so both browsers work with the same ones. They are
// appended, keeping what the list already holds.
void TRecordChooser::hnd_MarkedPresets(TComEvent& event) {
  auto* data = static_cast<TEvent_CollectPresets*>(event.Data);
  for (const TFieldPreset& preset : GetRecordController(dataSet_)->GetAllPresets())
    data->Presets->push_back(preset);
  event.Handled = true;
}

void TRecordChooser::hnd_MarkedRowCommand(TComEvent& event) {
  // Passed on first, because NewDataSet is read only after the other handlers had their chance to
  // fill it; it stays null when no dataset was made.
  PassEvent(event);
  // A card opened from the marked records edits no new record.
  if (TDataSet* made = static_cast<TEvent_RowCommand*>(event.Data)->NewDataSet)
    made->set_Attr(kOneKeyForChangeAttr, Variant(true));
}

// The candidate is the current row of dataSet_. Nothing is read back from the event, so a handler
// can refuse only by raising an exception.
void TRecordChooser::ValidateCandidate() {
  SendEventEx(choice_, kEvValidateChoiceCandidate, dataSet_,
              ProcToEventHandler(choice_, &DefaultValidateCandidate));
}

void DefaultValidateCandidate(void* Self, TComEvent& event) {
  auto* choice = static_cast<TDBObjectChoice*>(Self);
  auto* ds = static_cast<TDataSet*>(event.Data);
  // A field that cannot be modified is not checked here; Run turns it down after OK.
  if (!choice->DataLink()->CanModify()) return;
  ValidateDBObjectChoiceValue(ds->FieldByName(choice->KeyName)->AsVariant(), choice->Field(),
                              choice->EditorControl());
}

void TRecordChooser::hnd_ValidateToggle(TComEvent& event) {
  // Checked before the event is passed on, so an exception keeps the mark from being toggled.
  if (dataSet_->Active() && !dataSet_->IsEmpty()) ValidateCandidate();
  PassEvent(event);
}

void TRecordChooser::hnd_CloseQuery(TComEvent& event) {
  // Recomputed at each attempt to close, so a Cancel after a refused OK clears the flag. Marked
  // rows were checked when toggled, so only a single choice is validated here.
  chosenInGrid_ = form_->ModalResult() == mrOk && GridIsActive();
  if (chosenInGrid_ && adapter_ == nullptr) ValidateCandidate();
  PassEvent(event);
}

void TRecordChooser::hnd_FirstShow(TComEvent& event) {
  PassEvent(event);
  // Removes itself, so a later show does not reset the size and position.
  RemoveEventHandler(form_.get(), kEvFormShow,
                     TComEventHandler::Bind<&TRecordChooser::hnd_FirstShow>(this));
  TWinControl* focused = form_->ActiveControl();
  if (auto* form = dynamic_cast<TForm*>(form_.get())) SetDefaultFormSize(form, choice_);
  SetDefaultFormPosition(form_.get(), choice_);
  // The focus matters beyond comfort: a single choice counts only when OK is given from the grid.
  if (focused != nullptr && focused->CanFocus()) focused->SetFocus();
}

bool TRecordChooser::Run() {
  PrepareForm();
  dataSet_->Open();
  if (adapter_ != nullptr) {
    InstallEventHandler(browser_->Grid(), kEvMDBGridToggleRowMark,
                        TComEventHandler::Bind<&TRecordChooser::hnd_ValidateToggle>(this));
  } else {
    InstallEventHandler(form_.get(), kEvFormShow,
                        TComEventHandler::Bind<&TRecordChooser::hnd_FirstShow>(this));
  }
  InstallEventHandler(form_.get(), kEvFormCloseQuery,
                      TComEventHandler::Bind<&TRecordChooser::hnd_CloseQuery>(this));
  // In single mode, OK given while another control has the focus counts as no choice and leaves
  // the field untouched. In multi mode the focus is ignored.
  if (form_->ShowModal() != mrOk || (adapter_ == nullptr && !chosenInGrid_)) return false;
  TFieldDataLink* link = choice_->DataLink();
  if (!link->CanModify()) AbortWithHint(choice_->EditorControl(), _SChoiceFieldReadOnly, true);
  if (adapter_ != nullptr) {
    // The selection is released when this block ends, so the adapter must copy what it wants to
    // keep. It receives null if the object is not a TStrings.
    Owned<TObject> marks(browser_->Grid()->GetRowSelection());
    return adapter_->ApplyChoiceResults(dynamic_cast<TStrings*>(marks.get()));
  }
  // The field's dataset must be in an edit state before the assignment below; a refused edit ends
  // in the hint instead.
  if (!link->Edit()) AbortWithHint(choice_->EditorControl(), _SChoiceFieldReadOnly, true);
  choice_->Field()->SetAsVariant(dataSet_->FieldByName(choice_->KeyName)->AsVariant());
  return true;
}

}  // namespace

// Returns false on cancel; with an adapter, the answer after OK is the adapter's own. The chooser
// and its window are destroyed on return and also when an exception leaves Run.
bool ChooseRecord(TDBObjectChoice* Choice, TMultiChoiceAdapter* Adapter) {
  Owned<TRecordChooser> chooser(new TRecordChooser(Choice, Adapter));
  return chooser->Run();
}
