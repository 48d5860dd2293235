/*
 * Builds text box windows in layers: a frame that holds the field's editor, a box that gives that
 * frame its own table source, a form around it, and a factory that recreates the form. A factory
 * names the table and field and then passes the connection down to the box, which hooks refreshing
 * and requerying onto the dataset. Each reset of the edit frame's control schedules an idle pass
 * that pulls the new view's toolbars and menu into the window. An edit that is still open when the
 * box is requeried or the form is asked to close goes through the same prompt, which posts or
 * cancels it.
 */
#include "uiframework/forms/text/text_box.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/idle/idle.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/req_api_build.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/tbx_bars.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/detail_requery.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/closers/master_form_close.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/shell/deferred_calls.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/forms/text/editor_frames.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/request_presets.h"

namespace {

constexpr int32_t kDefaultRefreshSeconds = 60;

// The states in which Save and Cancel have something to act on. A null dataset counts as not
// editing, so callers need no check of their own.
bool Editing(TDataSet* DataSet) {
  return DataSet != nullptr && (DataSet->State() == dsEdit || DataSet->State() == dsInsert ||
                                DataSet->State() == dsSetKey);
}

// The stored frames: the text frame, the window's rename command and its
// dialog.
constexpr char kTextFrame[] = "{5C225169-95B1-4ED1-910C-1F93856CEFB5}";
constexpr char kRenameToolBar[] = "{EC9D77D8-DCAA-46C9-B5D3-9610949F0166}";
constexpr char kRenameFrame[] = "{6F6F17E5-D0A2-4E01-A4A7-D9165C0D84A0}";

// Built on the first call and kept from then on. The text frame, the rename toolbar and the rename
// dialog are all loaded with this one list, so a class used by any of the three belongs here.
const TObjectXMLClasses& TextBoxClasses() {
  static const TObjectXMLClasses classes{
      "TFrame",     "TSActionList",  "TSAction",     "TTBXDock", "TTBXToolbar", "TTBXItem",
      "TTBXJoiner", "TTBXPopupMenu", "TDBEditFrame", "TEdit",    "TSImageList"};
  return classes;
}

// A firm reference of the record to a master record that is not there
// (asked on Connection): posting it could only fail.
bool HasBadMasterReference(TDataSet* DataSet, TCustomConnection* Connection) {
  ComPtr<ITableSpec> table;
  // Without a connection or a table description the question can't be asked. The answer is then
  // false, and the user still gets the save prompt.
  if (Connection == nullptr || !TryGetDataSetTableSpec(DataSet, table)) return false;
  // The presets are asked for separately for a new record and for a changed one.
  const bool inserting = DataSet->State() == dsInsert;
  for (const TFieldPreset& preset : GetRecordController(DataSet)->GetPresets(inserting)) {
    if (preset.Kind != fpkConstrained) continue;
    TField* field = DataSet->FindField(preset.FieldName);
    ComPtr<IFieldSpec> spec;
    // An empty field refers to nothing, so it can't be a bad reference.
    if (field == nullptr || field->IsNull() ||
        !table->TryGetFieldSpecByName(field->FieldName(), spec))
      continue;
    ComPtr<ITableSpec> master = spec->GetMasterTableSpec();
    ComPtr<IFieldSpec> key = master ? master->GetPrimaryKey() : ComPtr<IFieldSpec>();
    if (!key) continue;
    // One query per constrained preset, freed at the end of its turn. With 7 in the field, it
    // selects the master's records whose primary key is 7; an empty result means the reference is
    // bad.
    Owned<TDataSet> found(SelectByFieldValue(Connection, master->GetName(), key->GetFieldName(),
                                             tReqValue::Var(field->Value())));
    if (found->IsEmpty()) return true;
  }
  return false;
}

}  // namespace

// The setting is read into a byte, so a usable value lies between 1 and 255: 30 gives 30 seconds.
// A stored 0 is treated like a missing setting and gives 60.
int32_t TextBoxRefreshPeriod() {
  uint8_t period = 0;
  if (!TryGetDefaults("ЧастотаОбн", &period) || period == 0) return kDefaultRefreshSeconds;
  return period;
}

// ---- the text frame ----------------------------------------------------------

TTextFrame::TTextFrame(TComponent* AOwner, TDataSource* DataSource) : TFrame(AOwner) {
  // The components looked up below come from this stored frame, so it has to be loaded before any
  // FindComponent.
  LoadEditorFrame(this, kTextFrame, TextBoxClasses(),
                  {"DBEditFrame", "TBXDock", "TBXPopupMenu", "Action_Save", "Action_Cancel"});
  editFrame_ = As<TDBEditFrame>(FindComponent("DBEditFrame"));
  dock_ = As<TTBXDock>(FindComponent("TBXDock"));
  popup_ = As<TTBXPopupMenu>(FindComponent("TBXPopupMenu"));
  editFrame_->SetDataSource(DataSource);
  // Both actions share one pair of handlers; hnd_Action_Execute tells them apart by component
  // name, so renaming Action_Save in the stored frame would make it act as Cancel.
  for (const char* name : {"Action_Save", "Action_Cancel"}) {
    auto* action = FindComponent(name);
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TTextFrame::hnd_Action_Execute>(this));
    InstallEventHandler(action, kEvActionUpdate,
                        TComEventHandler::Bind<&TTextFrame::hnd_Action_Update>(this));
  }
  PlaceTextBar(As<TTBXToolbar>(FindComponent("TBXToolbar1")), 0);
  // The menu's hidden Save gives F2.
  BindHiddenItemKeys(this, popup_->Items());
  InstallEventHandler(editFrame_, kEvEditFrameResetControl,
                      TComEventHandler::Bind<&TTextFrame::hnd_DBEditFrame_ResetControl>(this));
  moving_ =
      new TIdleClient(GetIdleManager(this), TIdleMethod::Bind<&TTextFrame::IdleMoveToolBars>(this));
}

// The idle client calls back into this frame, so it must not outlive it.
TTextFrame::~TTextFrame() { FreeObject(moving_); }

TDataSet* TTextFrame::GetDataSet() const { return editFrame_->get_DataSet(); }
TDataSource* TTextFrame::GetDataSource() const { return editFrame_->DataSource(); }
std::string TTextFrame::GetFieldName() const { return editFrame_->FieldName(); }
void TTextFrame::SetFieldName(const std::string& Value) { editFrame_->SetFieldName(Value); }

// The event is passed on first, and the toolbars are left for idle time, because the new control's
// view may not exist yet.
void TTextFrame::hnd_DBEditFrame_ResetControl(TComEvent& event) {
  PassEvent(event);
  moving_->Enabled = true;
}

void TTextFrame::IdleMoveToolBars() {
  // Each request runs once: the client switches itself off here and is switched on again by the
  // next reset, or below when the view is not ready.
  moving_->Enabled = false;
  TInputController* controller = editFrame_->Controller();
  auto* input =
      controller != nullptr ? dynamic_cast<TDBInputCustomBLOB*>(controller->Control()) : nullptr;
  // No controller, or a control that is not a BLOB input, has no bars to move. Nothing is retried
  // until the control is reset again.
  if (input == nullptr) return;
  // The text fills the window.
  input->SetAlign(alClient);
  // The view comes at the document frame's idle time; wait for it.
  if (input->InputControl() == nullptr) {
    moving_->Enabled = true;
    return;
  }
  // The right edge of the bars already in the dock, measured before any are moved so that the
  // newcomers don't shift their own starting point.
  int32_t left = 0;
  for (int i = 0; i < dock_->ControlCount(); ++i)
    left = std::max(left, dock_->Controls(i)->Left() + dock_->Controls(i)->Width());
  TTBXDock* from = input->Dock();
  std::vector<TControl*> bars;
  // The bars are listed first because SetParent takes them out of the dock being walked; moving
  // them inside this loop would skip some.
  for (int i = 0; i < from->ControlCount(); ++i) bars.push_back(from->Controls(i));
  for (TControl* bar : bars) {
    bar->SetParent(dock_);
    // The bars keep their distances from one another, shifted past the existing ones. If those end
    // at 120, a bar at 30 lands at 154.
    bar->SetLeft(left + 4 + bar->Left());
  }
  from->SetVisible(false);
  input->AlignControls();  // its view takes the dock's room
  // Save and Cancel lead the view's menu: copies of the frame's items, which
  // the view's menu frees with it, their pictures taken into its list.
  TMenuItem* items = input->PopupMenu()->Items();
  auto* pictures = As<TSImageList>(popup_->Images());
  auto* viewPictures = As<TSImageList>(input->PopupMenu()->Images());
  int place = 0;
  // Each copy goes in at the next place from the top, so the frame's order is kept and the view's
  // own items slide down. After two copies the separator is inserted at index 2.
  for (int i = 0; i < popup_->Items()->Count(); ++i) {
    auto* copy = As<TMenuItem>(CloneComponent(popup_->Items()->Items(i), nullptr, nullptr));
    if (pictures != nullptr && viewPictures != nullptr)
      copy->SetImageIndex(PictureIndexIn(pictures, copy->ImageIndex(), viewPictures));
    items->Insert(place++, copy);
  }
  auto* separator = new TTBXSeparatorItem(nullptr);
  items->Insert(place, separator);
}

// The event's data points to a variable holding the action, hence the double indirection. The
// action is enabled just while the record is being edited.
void TTextFrame::hnd_Action_Update(TComEvent& event) {
  event.Handled = true;
  As<TCustomAction>(*static_cast<TObject**>(event.Data))->SetEnabled(Editing(GetDataSet()));
}

void TTextFrame::hnd_Action_Execute(TComEvent& event) {
  event.Handled = true;
  TDataSet* ds = GetDataSet();
  // The state is tested again here, since it may have changed after the action was last updated.
  if (!Editing(ds)) return;
  const std::string& name = As<TComponent>(*static_cast<TObject**>(event.Data))->Name();
  if (name == "Action_Save") {
    // Text still sitting in the control is written to the record first; Post would otherwise store
    // the record without it.
    ds->UpdateRecord();
    ds->Post();
    return;
  }
  // Cancelling drops the whole record's edit: a change made to another
  // field, which the box does not show, is not the box's to throw away.
  if (Modified(ds, editFrame_->Field())) return;
  ds->UpdateRecord();
  ds->Cancel();
}

// ---- the text box ----------------------------------------------------------------

TTextBox::TTextBox(TComponent* AOwner)
    : TTextFrame(AOwner, nullptr), tableSource_(new TTableDataSource(this)) {
  tableSource_->SetName("TableDataSource");
  // The frame was constructed with a null source because the table source is a member of this
  // class and exists only after the base is built.
  DBEditFrame()->SetDataSource(tableSource_);
  DBEditFrame()->SetNoValidate(true);
  InstallEventHandler(DBEditFrame(), kEvControlEnter,
                      TComEventHandler::Bind<&TTextBox::hnd_DBEditFrame_Enter>(this));
}

std::string TTextBox::TableName() const { return tableSource_->TableName(); }
void TTextBox::SetTableName(const std::string& Value) { tableSource_->SetTableName(Value); }
TCustomConnection* TTextBox::Connection() const { return tableSource_->Connection(); }

void TTextBox::SetConnection(TCustomConnection* Value) {
  // Setting the same connection again must not hang a second refresher and requery handler on the
  // dataset.
  if (Value == Connection()) return;
  tableSource_->SetConnection(Value);
  TDataSet* ds = tableSource_->DataSet();
  // Clearing the connection, or a source without a dataset, leaves nothing to attach the handlers
  // to.
  if (Value == nullptr || ds == nullptr) return;
  GetRecordController(ds);
  auto* refresher = new TIdleRefresher(ds, TextBoxRefreshPeriod(),
                                       TObjectProc::Bind<&TTextBox::DoIdleRefresh>(this));
  new TIdleProcBlockerOnAsyncReq(refresher->IdleClient(), Value);
  // A note added in a box limited by its requests lands on their record.
  if (GetDataSetRequestPresets(ds) == nullptr) new TDataSetRequestPresets(ds);
  // The box follows its master at idle time. Not while its text is edited:
  // a table's requery drops the edit before the box hears of it, so the
  // typed text would be lost unasked; the requery waits for the edit to end.
  auto* requery = new TIdleDetailRequeryHandler(this, ds);
  requery->BackgroundTime = 100;
  requery->UseBackgroundTime = true;
  // Puts hnd_Requery in the way of each requery, so an open edit is settled before the records are
  // replaced.
  InstallEventHandler(ds, kEvRequeryDataSet, TComEventHandler::Bind<&TTextBox::hnd_Requery>(this));
}

// Only a browsing dataset is refreshed; one that is being edited, or that is missing, is left
// alone.
void TTextBox::DoRefresh() {
  TDataSet* ds = GetDataSet();
  if (ds != nullptr && ds->State() == dsBrowse) TrySafeRefresh(ds);
}

// A refresh under the caret would disturb someone reading or about to type, so the turn is skipped
// and the next period tries again.
void TTextBox::DoIdleRefresh() {
  if (DBEditFrame()->ContainsFocus()) return;
  DoRefresh();
}

void TTextBox::SaveTextWithPrompt() {
  TDataSet* ds = GetDataSet();
  if (!Editing(ds)) return;
  // Brings the typed text into the record before the checks and the possible Post.
  ds->UpdateRecord();
  if (!HasBadMasterReference(ds, Connection()) &&
      MessageBox(os::AnsiToOem(_STextChangedSave), kMbKindConfirmation | kMbYesNo) == kMbResultYes)
    ds->Post();
  else
    ds->Cancel();
}

// Refreshes as the user comes in, so that typing starts from the current text. It calls DoRefresh
// directly because DoIdleRefresh does nothing once the focus is inside.
void TTextBox::hnd_DBEditFrame_Enter(TComEvent& event) {
  PassEvent(event);
  DoRefresh();
}

// The order matters: the edit is posted or cancelled first, and only then does the requery go on.
void TTextBox::hnd_Requery(TComEvent& event) {
  SaveTextWithPrompt();
  PassEvent(event);
}

// ---- the windows --------------------------------------------------------------------

TTextForm::TTextForm(TComponent* AOwner, TDataSource* DataSource) : TForm(AOwner) {
  Adopt(new TTextFrame(this, DataSource));
}

TTextForm::TTextForm(TComponent* AOwner, TTextFrame* TextFrame) : TForm(AOwner) {
  if (TextFrame != nullptr) Adopt(TextFrame);
}

// Moves the frame from any former owner to this window. The client size is taken from the frame
// before it is aligned; once aligned, the frame follows the window's size instead.
void TTextForm::Adopt(TTextFrame* Frame) {
  frame_ = Frame;
  if (Frame->Owner() != this) {
    if (Frame->Owner() != nullptr) Frame->Owner()->RemoveComponent(Frame);
    InsertComponent(Frame);
  }
  Frame->SetParent(this);
  SetClientWidth(Frame->Width());
  SetClientHeight(Frame->Height());
  Frame->SetAlign(alClient);
  // The focus waits until the window is shown, because a control in a hidden window can't take it.
  SetOnShow(TNotifyEvent::Bind<&TTextForm::FocusText>(this));
}

void TTextForm::FocusText(TObject*) {
  if (frame_ != nullptr && frame_->DBEditFrame()->CanFocus()) frame_->DBEditFrame()->SetFocus();
}

// The cast picks the constructor that takes a frame, which skips a null one; a bare nullptr would
// fit both constructors. The box is then made with this form as owner and adopted here.
TTextBoxForm::TTextBoxForm(TComponent* AOwner)
    : TTextForm(AOwner, static_cast<TTextFrame*>(nullptr)) {
  auto* box = new TTextBox(this);
  box->SetName("TextBox");
  Adopt(box);
  InstallEventHandler(this, kEvCreateWindowFactory,
                      TComEventHandler::Bind<&TTextBoxForm::hnd_CreateFactory>(this));
  SetOnCloseQuery(TCloseQueryEvent::Bind<&TTextBoxForm::hnd_CloseQuery>(this));
  // Renaming the window, from its own toolbar and the text's menu.
  auto* rename = new TFrame(this);
  LoadEditorFrame(rename, kRenameToolBar, TextBoxClasses(),
                  {"Action_RenameWindow", "TBXToolbar", "TBXJoiner"});
  auto* action = As<TAction>(rename->FindComponent("Action_RenameWindow"));
  action->SetOnExecute(
      TNotifyEvent::Bind<&TTextBoxForm::hnd_Action_RenameWindowCaptionExecute>(this));
  auto* first = As<TControl>(box->FindComponent("TBXToolbar1"));
  auto* bar = As<TTBXToolbar>(rename->FindComponent("TBXToolbar"));
  // The box's menu and bars show the pictures of the box's list.
  auto* pictures = As<TSImageList>(box->PopupMenu()->Images());
  // The picture index and the list are changed together: an index into the old list would show a
  // wrong picture from the new one.
  if (auto* own = As<TSImageList>(bar->Images()); own != nullptr && pictures != nullptr) {
    action->SetImageIndex(PictureIndexIn(own, action->ImageIndex(), pictures));
    bar->SetImages(pictures);
  }
  bar->SetParent(box->Dock());
  // Placed 4 pixels to the right of the first bar: one at 0 with a width of 90 puts this one at
  // 94.
  PlaceTextBar(bar, first->Left() + first->Width() + 4);
  As<TTBXJoiner>(rename->FindComponent("TBXJoiner"))->SetTarget(box->PopupMenu());
}

void TTextBoxForm::SetConnection(TCustomConnection* Value) {
  GetTextBox()->SetConnection(Value);
  if (TDataSet* ds = GetDataSet()) new tfhDetailDataSetCloseFormHandler(ds);
}

// Answers a request for a factory by capturing this live form in a new one, owned by the asker's
// parent.
void TTextBoxForm::hnd_CreateFactory(TComEvent& event) {
  auto* ask = static_cast<TEvent_CreateWindowFactory*>(event.Data);
  new TTextBoxFormFactory(ask->Parent, this);
  ask->Result = true;
  event.Handled = true;
}

// The prompt decides what happens to the edit, not whether the window closes: after Yes the text
// is posted, after No it is dropped, and closing is allowed either way.
void TTextBoxForm::hnd_CloseQuery(TObject*, bool& CanClose) {
  GetTextBox()->SaveTextWithPrompt();
  CanClose = true;
}

void TTextBoxForm::hnd_Action_RenameWindowCaptionExecute(TObject*) {
  auto* frame = new TFrame(nullptr);
  LoadEditorFrame(frame, kRenameFrame, TextBoxClasses(), {"Edit"});
  auto* edit = As<TEdit>(frame->FindComponent("Edit"));
  edit->SetText(Caption());
  Owned<TCustomForm> dialog(BuildSimpleDialogWithFrame(frame, _SNewWindowCaption));
  // The caption changes only on OK. The new text is read while the dialog still exists, since it
  // holds the edit.
  if (dialog->ShowModal() == mrOk) SetCaption(edit->Text());
}

// The form stays in an owning pointer until it has been made dockable, so an exception on the way
// frees it.
TTextBoxForm* BuildDockableTextBoxForm(TComponent* Owner) {
  Owned<TTextBoxForm> form = MakeOwned<TTextBoxForm>(Owner);
  MakeFormDockable(form.get());
  return form.release();
}

// ---- the factory ----------------------------------------------------------------------

TTextBoxFormFactory::TTextBoxFormFactory(TComponent* Owner) : TAbstractDBFormFactory(Owner) {
  SetForm(new TTextBoxForm(this));
}

// Takes over an existing form. Form must not be null: its field name is read before the body runs.
TTextBoxFormFactory::TTextBoxFormFactory(TComponent* Owner, TTextBoxForm* Form)
    : TAbstractDBFormFactory(Owner), fieldName_(Form->GetFieldName()) {
  Capture(Form);
}

// The cast is unchecked and relies on both constructors supplying a TTextBoxForm.
TTextBoxForm* TTextBoxFormFactory::GetForm() const { return static_cast<TTextBoxForm*>(Form()); }
TDataSet* TTextBoxFormFactory::GetDataSet() { return GetForm()->GetDataSet(); }
TDataSource* TTextBoxFormFactory::GetDataSource() { return GetForm()->GetDataSource(); }
std::vector<std::string> TTextBoxFormFactory::GetRequestsNames() { return {"TextBoxRequest"}; }

// The table and field are named before the connection is set, because setting it is what makes the
// box fetch its dataset and attach handlers. The base class's setup follows once the form has its
// data.
void TTextBoxFormFactory::SetupForm(TCustomConnection* Connection, double XScale, double YScale) {
  if (TTextBoxForm* form = GetForm()) {
    form->SetTableName(TableName());
    form->SetFieldName(fieldName_);
    form->SetConnection(Connection);
  }
  TAbstractDBFormFactory::SetupForm(Connection, XScale, YScale);
}

// Publishes the field name as a property of the factory, beside what its base class publishes.
KALO_PUBLISHED(TTextBoxFormFactory) {
  p.Property("FieldName", &TTextBoxFormFactory::FieldName, &TTextBoxFormFactory::SetFieldName);
}

void InstallTextBoxes(bool Install) {
  if (Install) RegisterDBFormFactory(TTextBoxFormFactory::StaticClass());
}
