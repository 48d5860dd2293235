// Request-limited sections; see request_sections.h.
#include "uiframework/forms/sections/request_sections.h"

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/factory.h"
#include "platform/classes/component_state.h"
#include "platform/classes/filer.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/buttons/actions_button.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/input/blob_controller.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/layouts/section_browser_layout.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/forms/sections/section_page_control.h"
#include "uiframework/forms/sections/workspace_insert_button.h"
#include "uiframework/forms/shell/hint_window.h"
#include "uiframework/forms/text/text_box.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_helpers.h"
#include "uiframework/requests/request_storage.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/row_command_access.h"

namespace {

constexpr char kRequestChild[] = "Request";

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing
// and the owner is not left with a dangling request.
void FreeRequest(TObject*& Request) {
  if (Request != nullptr) FreeReqHandle(Request);
  Request = nullptr;
}

// The dataset has a record to show.
bool HasData(TDataSet* DataSet) {
  // Asking has a side effect: a closed dataset is opened here, so its query may run. Bof and Eof
  // are both true only when there are no records at all, so a cursor standing on the last row
  // still counts as data.
  if (!DataSet->Active()) DataSet->Open();
  return !(DataSet->Bof() && DataSet->Eof());
}

// The image ids of a kind of section, added to the strip's list on first
// use.
void EnsureImages(TSection* Section, const char* First, const char* Second) {
  TSectionList* list = Section->SectionList();
  if (list == nullptr) return;
  TSImageList* images = list->GetPageControl()->ImageList();
  // Only First is looked up, because the two ids are added together: if First is in the list,
  // Second is too.
  if (images->ResourceIds()->IndexOf(First) < 0) {
    images->AddItem(First);
    images->AddItem(Second);
  }
}

// Does nothing for a section that has no tab or no list, so callers need not check how the section
// is shown.
void SetTabImage(TSection* Section, const std::string& Image) {
  TTabSheet* sheet = Section->Sheet();
  TSectionList* list = Section->SectionList();
  if (sheet == nullptr || list == nullptr) return;
  list->GetPageControl()->UpdateSheetState(sheet->PageIndex(), Image);
}

}  // namespace

// ---- the request and the dataset ----

TSection_RequestLimited::TSection_RequestLimited(TComponent* AOwner) : TSection(AOwner) {}

TSection_RequestLimited::~TSection_RequestLimited() {
  // Clear comes first because freeing the form may free the dataset, whose kEvBeforeFree handler
  // then resets dataSet_ while this object is still whole. set_DataSet(nullptr) takes the handlers
  // off a dataset that is still there, and set_Connection(nullptr) withdraws the free
  // notification.
  Clear();
  set_DataSet(nullptr);
  set_Connection(nullptr);
  FreeRequest(request_);
}

void TSection_RequestLimited::set_Connection(TCustomConnection* Value) {
  if (Value == connection_) return;
  if (connection_ != nullptr) connection_->RemoveFreeNotification(this);
  connection_ = Value;
  if (connection_ != nullptr) connection_->FreeNotification(this);
}

void TSection_RequestLimited::Notification(TComponent* AComponent, TOperation Operation) {
  TSection::Notification(AComponent, Operation);
  // The pointer is dropped directly and not through set_Connection, which would call
  // RemoveFreeNotification on a connection that is already being destroyed.
  if (Operation == opRemove && AComponent == connection_) connection_ = nullptr;
}

void TSection_RequestLimited::set_Request(TObject* Value) {
  // Without this test, passing the request already held would free it and then store the dead
  // pointer.
  if (Value == request_) return;
  FreeRequest(request_);
  request_ = Value;
  if (dataSet_ != nullptr && request_ != nullptr)
    AddDataSetRequest(dataSet_, kSectionRequestName, CopyReq(request_));
  SetStatus(SECTION_UNDEFINED);
}

void TSection_RequestLimited::set_DataSet(TDataSet* Value) {
  if (Value == dataSet_) return;
  // The same two bound handlers serve for removal and installation, so what is taken off the old
  // dataset matches what an earlier call put on it. The section does not own the dataset;
  // kEvBeforeFree is what keeps dataSet_ from outliving it.
  const TComEventHandler commit =
      TComEventHandler::Bind<&TSection_RequestLimited::hnd_CommitDataChange>(this);
  const TComEventHandler freed =
      TComEventHandler::Bind<&TSection_RequestLimited::hnd_DataSetFree>(this);
  if (dataSet_ != nullptr) {
    RemoveEventHandler(dataSet_, kEvAfterPost, commit);
    RemoveEventHandler(dataSet_, kEvAfterDelete, commit);
    RemoveEventHandler(dataSet_, kEvBeforeFree, freed);
  }
  dataSet_ = Value;
  if (dataSet_ != nullptr) {
    InstallEventHandler(dataSet_, kEvAfterPost, commit);
    InstallEventHandler(dataSet_, kEvAfterDelete, commit);
    InstallEventHandler(dataSet_, kEvBeforeFree, freed);
  }
}

void TSection_RequestLimited::hnd_DataSetFree(TComEvent& event) {
  if (EventObject(event) == dataSet_) set_DataSet(nullptr);
}

void TSection_RequestLimited::hnd_CommitDataChange(TComEvent& event) {
  PassEvent(event);
  // Only a tab needs this reset. A section shown in a window is reset by TSection::Show once its
  // modal form returns.
  if (ShowInTab()) SetStatus(SECTION_UNDEFINED);
}

// The request is copied per dataset because the copy is bound to that dataset, and one section can
// have several at a time, such as the shown one and the probe in DataExists. The event goes out
// last, so its handlers find the request and the begetter in place. The begetter link is what
// TryGetSection follows later.
void TSection_RequestLimited::PrepareDataSet(TDataSet* DataSet) {
  if (request_ != nullptr) {
    TObject* copy = CopyReq(request_);
    AddDataSetRequest(DataSet, kSectionRequestName, copy);
    SetRequestDetailDataSet(copy, DataSet);
  }
  CreateBegetter(this, DataSet, BegetterRelation_EntityRelation);
  SendEvent(this, kEvSectionDataSetPrepared, DataSet);
}

// Open matters only for a dataset made here. One passed in comes back prepared but unopened, even
// with Open true, and stays with whoever owns it. A new one is held by Owned until release, so an
// exception from preparing or opening frees it; afterwards the caller owns it.
TDataSet* TSection_RequestLimited::OpenDataSet(TDataSet* DataSet, bool Open) {
  if (DataSet != nullptr) {
    PrepareDataSet(DataSet);
    return DataSet;
  }
  Owned<TDataSet> made(CreateDataSet(connection_, tableName_, nullptr, false));
  ::SetTableName(made.get(), tableName_);
  PrepareDataSet(made.get());
  if (Open) made->Open();
  return made.release();
}

// Both sides are copied, so neither the caller's request nor the section's own is altered. The
// result is either Request itself or a new object, so a caller must compare the pointers before
// freeing both.
TObject* TSection_RequestLimited::AttachRequest(TObject* Request) {
  if (request_ == nullptr) return Request;
  TObject* target = CopyReq(Request);
  TObject* source = CopyReq(request_);
  try {
    ::AttachRequest(source, target, rqAnd);
  } catch (...) {
    FreeRequest(source);
    FreeRequest(target);
    throw;
  }
  FreeRequest(source);
  return target;
}

// This can only hide a section: having the right does not show one that was hidden elsewhere. At
// design time nothing is checked, so the section stays reachable in the designer.
void TSection_RequestLimited::CheckVisible() {
  if ((ComponentState() & csDesigning) != 0) return;
  TAuthorization* authorization = nullptr;
  if (TryGetAuthorization(connection_, authorization) &&
      !TTableRight::GetRight(authorization, tableName_, kRightKindView))
    SetVisible(false);
}

bool TSection_RequestLimited::DataExists(bool Full) {
  // The quick answer looks just at the dataset already attached and gives false when there is
  // none. TSection::SetSheetContent uses it right after the form has been placed in the tab.
  if (!Full) return dataSet_ != nullptr && HasData(dataSet_);
  TSectionList* list = SectionList();
  TDataSet* master =
      list != nullptr && list->DataSource() != nullptr ? list->DataSource()->DataSet() : nullptr;
  if (master == nullptr) return false;
  // While the card inserts its record, a section behind a button returns false here without any
  // query. A section in a tab gets past this test only if its dataset already holds rows.
  if (EmptyOnMasterInsert && master->State() == dsInsert &&
      (!ShowInTab() || dataSet_ == nullptr || !HasData(dataSet_)))
    return false;
  if (!ShowInTab() || DeferredBuild()) {
    // No usable dataset is attached in these cases, so a temporary one is made with the section's
    // request. It is left closed because HasData opens it, and it is freed on return.
    Owned<TDataSet> probe(OpenDataSet(nullptr, false));
    return HasData(probe.get());
  }
  ComPtr<IMeridDataSet> merid;
  if (dataSet_ == nullptr || !TryGetIMeridDataSet(dataSet_, merid)) return false;
  // A tab whose dataset has not opened yet is read for the first time.
  if (dataSet_->Active()) merid->Requery();
  return HasData(dataSet_);
}

// ---- streaming ----

void TSection_RequestLimited::Loaded() {
  // The counterpart of WriteState: the streamed child factory is turned into a live request and
  // then freed, so it does not remain as a component of the section. Recovering the request needs
  // the connection; without one no request is set.
  TSection::Loaded();
  auto* factory = As<TRequestFactory>(FindComponent(kRequestChild));
  if (factory == nullptr) return;
  if (connection_ != nullptr) set_Request(SafeRecoverRequest(connection_, factory, true));
  FreeObject(factory);
}

void TSection_RequestLimited::WriteState(TWriter* Writer) {
  // The factory is created as a child of the section just for the duration of writing, so that the
  // request is streamed under the name Loaded looks for. The local struct frees it even when
  // writing throws, and a section without a request writes no such child.
  TComponent* factory =
      request_ != nullptr ? factory::CreateFactoryByObject(request_, this, kRequestChild) : nullptr;
  struct Free {
    TComponent* f;
    ~Free() {
      if (f != nullptr) FreeObject(f);
    }
  } free{factory};
  TSection::WriteState(Writer);
}

// ---- the linked record ----

bool TSection_LinkedRecord::DataExists(bool Full) {
  TDataSet* editing = nullptr;
  if (Full && DataSet() != nullptr && TryGetEditingDataSet(DataSet(), editing) &&
      editing != nullptr) {
    // Pending edits answer the question without a query, which also avoids the Requery in the base
    // class. An insert gives false even if nothing was typed, a modified edit gives true, and a
    // modified dsSetKey gives false. An edit without changes falls through to the base check.
    const TDataSetState state = editing->State();
    if ((state == dsEdit || state == dsInsert || state == dsSetKey) &&
        (state == dsInsert || editing->Modified()))
      return state == dsEdit;
  }
  return TSection_RequestLimited::DataExists(Full);
}

// BLOB fields are exempt from the rule about enabled fields. With a disabled ID and two BLOBs A
// and B in that order, B is returned; if ID can be edited or inserted, the result is nil. Without
// a BLOB field the result is nil as well.
TField* TextOnlyBLOBField(TDataSet* DataSet) {
  TField* last = nullptr;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (IsBLOBField(field)) {
      last = field;
      continue;
    }
    const TDBFieldEnableRules rules = GetDBFieldEnableRules(field);
    if (rules.Edit || rules.Insert) return nullptr;
  }
  return last;
}

// The form has no owner, so the caller takes it over. The data source belongs to the form and goes
// with it, while DataSet is merely referenced and must live at least as long.
TTextForm* CreateRecordTextForm(TDataSet* DataSet, TField* Field, const std::string& Caption) {
  auto* form = new TTextForm(nullptr, static_cast<TDataSource*>(nullptr));
  auto* source = new TDataSource(form);
  source->SetDataSet(DataSet);
  form->GetTextFrame()->DBEditFrame()->SetDataSource(source);
  form->SetFieldName(Field->FieldName());
  form->SetCaption(WithoutAmpersands(Caption));
  CreateSActionsButton(form);
  new TResizeForm(form);
  InstallFormClosers(form, nullptr, CloserModes({cmKeyboard}));
  form->SetBounds(0, 0, 750, 550);
  return form;
}

TCustomForm* TSection_LinkedRecord::CreateForm() {
  Owned<TDataSet> dataSet(OpenDataSet(nullptr, true));
  // An empty result turns modify into insert, unless building is deferred, when no conclusion is
  // drawn from the missing row. Read-only wins over both, so a read-only section without a record
  // still asks for a view card.
  TRowCommand command = ROW_MODIFY;
  if (ReadOnly())
    command = ROW_VIEW;
  else if (dataSet->Bof() && dataSet->Eof() && !DeferredBuild())
    command = ROW_INSERT;
  if (!DeferredBuild()) {
    std::string message;
    // A modify card needs just the view right to open. For example, a user who may see but not
    // change the record passes this check. A refusal ends in an abort: with a hint when there is a
    // message and a button to attach it to, silently otherwise.
    const TRowCommand asked = command == ROW_MODIFY ? ROW_VIEW : command;
    if (!CheckRowCommandAccess(dataSet.get(), asked, message, command == ROW_MODIFY)) {
      TControl* at = ClickControl() != nullptr ? ClickControl()->GetControl() : nullptr;
      if (!message.empty() && at != nullptr) AbortWithHint(at, message, false);
      throw EAbort("");
    }
  }
  TDataSet* prepared = PrepareRowCommand(dataSet.get(), command, true);
  if (prepared == nullptr) return nullptr;
  // PrepareRowCommand may hand back the dataset it was given. The second owner takes only a
  // different one, otherwise the same dataset would be freed twice.
  Owned<TDataSet> preparedOwner(prepared != dataSet.get() ? prepared : nullptr);
  TField* text = TextOnlyBLOBField(prepared);
  TForm* form = text != nullptr ? CreateRecordTextForm(prepared, text, Caption())
                                : ::CreateForm(dataSet.get(), prepared, command);
  if (form == nullptr) return nullptr;
  if (auto* card = As<tCommonViewEditForm>(form)) new TFHWorkSpaceInsertButtonHelper(card);
  if (auto* card = As<tDataChangeForm>(form)) {
    // The nested card shows its one record: no scrolling, no insert; the
    // delete button only where deleting may be asked for.
    card->DBNavigator_Scrolling->SetEnabled(false);
    card->DBNavigator_Scrolling->SetVisible(false);
    TDBNavigator* editing = card->DBNavigator_Editting;
    // Each button is one bit of the set, so clearing two bits leaves the others as the card had
    // them. Delete comes back below if the record is not view-only and access is granted, or is
    // refused with a message.
    TNavButtonSet buttons = editing->VisibleButtons() & ~(1u << nbInsert) & ~(1u << nbDelete);
    std::string message;
    if (!GetRecordController(prepared)->ViewOnly() &&
        (CheckRowCommandAccess(prepared, ROW_DELETE, message, true) || !message.empty())) {
      buttons |= 1u << nbDelete;
      // The card's own action is kept before it is replaced, because
      // hnd_DBNavigator_Editting_Click calls it after its own check.
      cardBeforeAction_ = editing->BeforeAction();
      editing->SetBeforeAction(
          TNavClickEvent::Bind<&TSection_LinkedRecord::hnd_DBNavigator_Editting_Click>(this));
    }
    editing->SetVisibleButtons(buttons);
    editing->SetWidth(0);
  }
  // The datasets live as long as the form.
  for (TDataSet* ds : {dataSet.get(), preparedOwner.get()})
    if (ds != nullptr)
      InstallEventHandler(form, kEvDestroying,
                          ProcToEventHandler(ds, [](void* d, TComEvent& event) {
                            // Other handlers of the form's destruction run first, while the
                            // dataset they may still read exists.
                            PassEvent(event);
                            FreeObject(static_cast<TDataSet*>(d));
                          }));
  // From here on the form's destroying handlers free both datasets, so the local owners let go.
  // The section remembers the dataset it opened, not the one prepared for the command.
  set_DataSet(dataSet.release());
  preparedOwner.release();
  return form;
}

void TSection_LinkedRecord::hnd_DBNavigator_Editting_Click(TObject* Sender, TNavigateBtn Button) {
  auto* card = As<tDataChangeForm>(Form());
  if (card == nullptr) return;
  // If the check throws, the saved action is not called and the deletion stops here.
  if (Button == nbDelete) CheckDeleteRecordAvailable(card, DataSet());
  if (cardBeforeAction_) cardBeforeAction_(Sender, Button);
}

void TSection_LinkedRecord::UpdateSheetState() {
  EnsureImages(this, "im_Dialog", "im_DialogWithTick");
  SetTabImage(this, Status() == SECTION_UNDEFINED ? "im_Question"
                    : Status() == SECTION_CHECKED ? "im_DialogWithTick"
                                                  : "im_Dialog");
}

factory::tSComponent* TSection_LinkedRecord::DoGetLayout() {
  // Only a nested card has a layout of its own to store; the text window falls back to the plain
  // section layout.
  if (auto* card = As<tCommonViewEditForm>(Form())) return new TCommonViewEditFormLayout(card);
  return TSection_RequestLimited::DoGetLayout();
}

// ---- the browser ----

TCustomForm* TSection_Browser::CreateBrowserForm() {
  TCustomForm* form = GetFormForLayout(Connection(), layoutId_, TableName(), kLayoutKindView);
  if (auto* browserForm = As<TTableBrowserForm>(form)) {
    TTableBrowser* browser = browserForm->Browser();
    // The browser's own dataset is prepared with the section's request and not opened yet. It
    // opens later, in DoShowModalForm or when DataExists first looks at it. A form of another
    // class is returned unchanged and leaves the section's dataset unset.
    set_DataSet(OpenDataSet(browser->GetDataSet(), false));
    if (ReadOnly()) browser->SetReadOnly(true);
  }
  return form;
}

TCustomForm* TSection_Browser::CreateForm() {
  TCustomForm* form = CreateBrowserForm();
  TResizeAbstract* resizer = nullptr;
  // An existing resizer is taken as the sign that the form is already equipped, so neither the
  // actions button nor a second resizer is added.
  if (form != nullptr && !TryGetFormResizer(form, resizer)) {
    CreateSActionsButton(form);
    new TResizeForm(form);
  }
  return form;
}

TModalResult TSection_Browser::DoShowModalForm() {
  auto* browserForm = As<TTableBrowserForm>(Form());
  Contract(browserForm != nullptr && browserForm->Browser() != nullptr,
           "У раздела нет просмотрщика таблицы.");
  TDataSet* dataSet = browserForm->Browser()->GetDataSet();
  // The masters must be dealt with before the dataset opens, because the section's request takes
  // its limits from the card's current record.
  PrepostMasters(dataSet);
  dataSet->Open();
  return browserForm->ShowModal();
}

factory::tSComponent* TSection_Browser::DoGetLayout() {
  auto* browserForm = As<TTableBrowserForm>(Form());
  if (browserForm != nullptr && browserForm->Browser() != nullptr)
    return new tSectionBrowserLayout(browserForm->Browser());
  return TSection_RequestLimited::DoGetLayout();
}

void TSection_Browser::UpdateSheetState() {
  TTabSheet* sheet = Sheet();
  if (sheet == nullptr) return;
  EnsureImages(this, "im_TableWindow", "im_TableWindowWithTick");
  // The plain caption is put back first so that a count from an earlier check does not linger.
  // With the caption "Orders" and 12 records a checked tab reads "Orders (12)", and once it
  // becomes undefined it reads "Orders" again.
  if (Status() != SECTION_CHECKED) sheet->SetCaption(Caption());
  switch (Status()) {
    case SECTION_UNDEFINED:
      SetTabImage(this, "im_Question");
      break;
    case SECTION_UNCHECKED:
      SetTabImage(this, "im_TableWindow");
      break;
    case SECTION_CHECKED:
      SetTabImage(this, "im_TableWindowWithTick");
      if (DataSet() != nullptr)
        sheet->SetCaption(Caption() + Format(" (%d)", DataSet()->RecordCount()));
      break;
    default:
      SetTabImage(this, "");
      break;
  }
}

// ---- recognising a section's dataset ----

bool TryGetSection(TDataSet* DataSet, TSection_RequestLimited*& Section) {
  Section = nullptr;
  // A chain of command datasets is short; the bound keeps a cycle of
  // begetters from holding the caller.
  constexpr int kMaxBegetterSteps = 16;
  // Climbs from a dataset to whatever begot it. For a list's own dataset the first step finds the
  // section; for a command dataset the first step finds the list's dataset and the second the
  // section. A begetter that is neither ends the loop, and Section is nil whenever the result is
  // false.
  TSBaseClass* target = DataSet;
  for (int step = 0; step < kMaxBegetterSteps && target != nullptr; ++step) {
    TContext* context = nullptr;
    if (!TryGetContext(target, kBegetterContextId, context)) return false;
    auto* begetter = As<TBegetterContext>(context);
    if (begetter == nullptr) return false;
    Section = As<TSection_RequestLimited>(begetter->Begetter());
    if (Section != nullptr) return true;
    target = As<TDataSet>(begetter->Begetter());
  }
  return false;
}

bool IsSectionDataSet(TDataSet* DataSet) {
  TSection_RequestLimited* section = nullptr;
  return TryGetSection(DataSet, section);
}

bool TryGetSectionCardTableName(TDataSet* DataSet, std::string& Name) {
  Name.clear();
  TSection_RequestLimited* section = nullptr;
  if (!TryGetSection(DataSet, section)) return false;
  TSectionList* list = section->SectionList();
  Contract(list != nullptr && list->DataSource() != nullptr,
           "У списка разделов нет источника данных.");
  // The result of this call is ignored: true means that a section was found, and Name may still be
  // empty when the card's dataset has no known table.
  TryGetTableName(list->DataSource()->DataSet(), Name);
  return true;
}

// The request is absent here because it travels as a child component. Connection is bound to its
// setter, so a connection read from a stream is also watched for being freed.
KALO_PUBLISHED(TSection_RequestLimited) {
  using S = TSection_RequestLimited;
  p.Property<const std::string&>("TableName", &S::TableName, &S::SetTableName);
  p.Property("Connection", &S::Connection, &S::set_Connection);
}
KALO_PUBLISHED(TSection_Browser) {
  p.Property<const std::string&>("LayoutId", &TSection_Browser::LayoutId,
                                 &TSection_Browser::SetLayoutId);
}
KALO_PUBLISHED(TSection_CustomForm) {
  p.Property<const std::string&>("FormClassId", &TSection_CustomForm::FormClassId,
                                 &TSection_CustomForm::SetFormClassId);
}
KALO_WIDGET_CLASS(TSection_RequestLimited);
KALO_WIDGET_CLASS(TSection_LinkedRecord);
KALO_WIDGET_CLASS(TSection_Browser);
KALO_WIDGET_CLASS(TSection_CustomForm);
