#include "uiframework/forms/cards/view_edit_form.h"

#include <QApplication>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/extctrls.h"
#include "uiframework/datasets/dataset_expectant.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/buttons/actions_button.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/control_focus.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"

namespace {

constexpr char kEnter = '\r';
constexpr char kEsc = 27;
constexpr char kTab = '\t';

template <class T>
T* Part(TComponent* Form, const char* Name) {
  return As<T>(FindComponentByName(Form, Name, false));
}

// A dataset's controls disabled for a cancel come back at the next idle
// pass of the card. A card that goes before that pass (a modal card is
// hidden, so its idle work stops, and then freed) gives them back at once:
// a dataset that outlives the card would otherwise stay blind for good.
class TDSHIdleEnableControls : public TSBaseClass {
  KALO_CLASS(TDSHIdleEnableControls, TSBaseClass)
 public:
  TDSHIdleEnableControls(TDataSet* DataSet, TComponent* Card) : DataSet(DataSet) {
    IdleClient = new TIdleClient(GetIdleManager(Card),
                                 TIdleMethod::Bind<&TDSHIdleEnableControls::Run>(this));
    InstallEventHandler(DataSet, kEvBeforeFree,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    InstallEventHandler(Card, kEvBeforeFree,
                        TComEventHandler::Bind<&TDSHIdleEnableControls::hnd_CardFree>(this));
  }
  TDataSet* DataSet;
  TIdleClient* IdleClient;

 protected:
  ~TDSHIdleEnableControls() override { FreeObject(IdleClient); }

 private:
  void Run() {
    DataSet->EnableControls();
    FreeObject(this);
  }
  void hnd_CardFree(TComEvent&) { Run(); }
};

}  // namespace

bool IsDataSetInEditState(TDataSet* DataSet) {
  const TDataSetState state = DataSet->State();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

bool AskRecordOpen(TCustomForm* Form, TDataSet* DataSet) {
  TEvent_AskRecordOpen data{Form, DataSet, false};
  SendEvent(GetAppEventList(), kEvAskRecordOpen, &data);
  return data.Opened;
}

void CheckDeleteRecordAvailable(tCommonViewEditForm* Form, TDataSet* DataSet) {
  if (!AskRecordOpen(Form, DataSet)) return;
  MessageBox(os::AnsiToOem(_SRecordOpenedCannotDelete), kMbKindWarning | kMbOk);
  throw EAbort("");
}

// ---- The browse dataset's link ----

void tDataChangeForm_DataLink::ActiveChanged() { Form->UpdateRecordNumber(); }
void tDataChangeForm_DataLink::DataSetChanged() { Form->UpdateRecordNumber(); }
void tDataChangeForm_DataLink::DataSetScrolled(int) {
  TDataSet* main = Form->MainDataSet();
  ComPtr<IDataSetSafeRefresh> refresh;
  // The card's own dataset follows the browse dataset's row; it shows the
  // record as stored now, not as it was read.
  if (main != nullptr && main != DataSet() && main->Active() && !IsDataSetInEditState(main) &&
      TryGetIDataSetSafeRefresh(main, refresh))
    refresh->SafeRefresh();
  Form->UpdateRecordNumber();
}

// ---- The common card ----

tCommonViewEditForm::tCommonViewEditForm(TComponent* AOwner, int) : TForm(AOwner) {
  LoadComponentFromResource(this, FormsModule(), kViewEditFormLayout);
  // Several cards live under one owner at once.
  SetName("");
  DataSource = Part<TDataSource>(this, "DataSource");
  DataSource_Scrolling = Part<TDataSource>(this, "DataSource_Scrolling");
  Edit_RecNo = Part<TEdit>(this, "Edit_RecNo");
  RecordCount = Part<TEdit>(this, "RecordCount");
  Button = Part<TButton>(this, "Button");
  DBNavigator_Scrolling = Part<TDBNavigator>(this, "DBNavigator_Scrolling");
  DBNavigator_Editting = Part<TDBNavigator>(this, "DBNavigator_Editting");
  ValidateComponentRefs({DataSource, DataSource_Scrolling, Edit_RecNo, RecordCount, Button,
                         DBNavigator_Scrolling, DBNavigator_Editting});
  InstallEventHandler(Edit_RecNo, kEvControlKeyPress,
                      TComEventHandler::Bind<&tCommonViewEditForm::hnd_RecNoKeyPress>(this));
  InstallEventHandler(Edit_RecNo, kEvControlEnter,
                      TComEventHandler::Bind<&tCommonViewEditForm::hnd_RecNoMessage>(this));
  new TKeyboardFormCloser(this);
  InstallEventHandler(this, kEvFormCloseKey,
                      TComEventHandler::Bind<&tCommonViewEditForm::hnd_FormCloseKey>(this));
  WorkSpace = Part<TPanel>(this, "WorkSpace");
  ControlPanel = Part<TPanel>(this, "ControlPanel");
  TSActionsButton* actions = CreateSActionsButton(this);
  new TResizeForm(this);
  actions->AddItem("Сохранить представление", {},
                   TNotifyEvent::Bind<&tCommonViewEditForm::onSaveLayout>(this));
  actions->AddItem("Загрузить представление", {},
                   TNotifyEvent::Bind<&tCommonViewEditForm::onLoadLayout>(this));
  DataLink = new tDataChangeForm_DataLink(this);
  DataLink->SetDataSource(DataSource_Scrolling);
  InstallAppEventHandler(kEvAskRecordOpen,
                         TComEventHandler::Bind<&tCommonViewEditForm::hnd_AskRecordOpen>(this));
  InstallEventHandler(this, kEvFormShow,
                      TComEventHandler::Bind<&tCommonViewEditForm::hnd_Show>(this));
  new TDataSetExpectant(
      this, TDataSetAppearanceCallBack::Bind<&tCommonViewEditForm::ScrollingDataSetAppears>(this),
      DataSource_Scrolling);
  UpdateRecordNumber();
}

// The card's handlers leave every list with it.
tCommonViewEditForm::~tCommonViewEditForm() { FreeObject(DataLink); }

void tCommonViewEditForm::SetContents(TWinControl* Control) {
  if (Control == nullptr || Control == Contents) return;
  TWinControl* container = WorkSpace;
  if (As<TScrollBox>(Control) == nullptr) {
    // The card's window keeps its button bar in view however low the
    // screen is; the layout scrolls above it instead of running past the
    // window's edge.
    if (ContentsPage == nullptr) {
      ContentsPage = new TScrollBox(this);
      ContentsPage->SetSingleBorder(false);
      ContentsPage->SetScrollsHeightOnly(true);
      ContentsPage->SetParent(WorkSpace);
      ContentsPage->SetAlign(alClient);
    }
    container = ContentsPage;
  }
  SetFormContents(container, Control);
  Contents = Control;
}

void tCommonViewEditForm::onSaveLayout(TObject*) {
  SendEvent(GetAppEventList(), kEvSaveEditFormLayout, this);
}

void tCommonViewEditForm::onLoadLayout(TObject*) {
  SendEvent(GetAppEventList(), kEvLoadEditFormLayout, this);
}

void tCommonViewEditForm::CheckRecordOpened() {
  TDataSet* main = MainDataSet();
  if (main == nullptr || main->State() == dsInsert) return;
  if (AskRecordOpen(this, main))
    MessageBox(os::AnsiToOem(_SRecordAlreadyOpened), kMbKindInformation | kMbOk);
}

void tCommonViewEditForm::SetupScrollingDataSetHandler(TDataSet* DataSet, bool Install) {
  const auto handler = TComEventHandler::Bind<&tCommonViewEditForm::hnd_AfterScroll>(this);
  if (Install)
    InstallEventHandler(DataSet, kEvAfterScroll, handler);
  else
    RemoveEventHandler(DataSet, kEvAfterScroll, handler);
}

void tCommonViewEditForm::ScrollingDataSetAppears(TDataSet* DataSet, bool Appears) {
  SetupScrollingDataSetHandler(DataSet, Appears);
}

void tCommonViewEditForm::UpdateRecordNumber() {
  TDataSet* browse = DataLink->Active() ? DataLink->DataSet() : nullptr;
  Edit_RecNo->SetEnabled(browse != nullptr);
  if (browse == nullptr) {
    Edit_RecNo->SetText("");
    RecordCount->SetText("");
  } else if (browse->IsEmpty()) {
    Edit_RecNo->SetText("0");
    RecordCount->SetText("0");
  } else {
    Edit_RecNo->SetText(std::to_string(browse->RecNo()));
    RecordCount->SetText(std::to_string(browse->RecordCount()));
  }
}

void tCommonViewEditForm::ChangeRecNo(bool Apply) {
  TDataSet* browse = ScrollingDataSet();
  if (browse == nullptr || !browse->Active()) return;
  if (Apply) {
    int64_t number = 0;
    if (TryStrToInt64(Edit_RecNo->Text(), number) && number >= 1 &&
        number <= browse->RecordCount() && number != browse->RecNo()) {
      browse->SetRecNo(static_cast<int>(number));
      return;
    }
    QApplication::beep();
  }
  Edit_RecNo->SetText(browse->IsEmpty() ? "0" : std::to_string(browse->RecNo()));
  Edit_RecNo->SetSelStart(0);
  Edit_RecNo->SetSelLength(static_cast<int32_t>(Edit_RecNo->Text().size()));
}

void tCommonViewEditForm::hnd_RecNoKeyPress(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_KeyPress*>(event.Data);
  const char key = data->Key;
  if (key == kTab) {
    ChangeRecNo(false);
    if (LastFocused != nullptr && LastFocused->CanFocus()) LastFocused->SetFocus();
  } else if (key == kEnter || key == kEsc) {
    ChangeRecNo(key == kEnter);
  } else if (static_cast<unsigned char>(key) >= ' ' && (key < '0' || key > '9')) {
    // Only a number goes into the box.
  } else {
    return;
  }
  data->Key = 0;
  event.Handled = true;
}

// The control that had the focus before the box took it gets it back on Tab.
void tCommonViewEditForm::hnd_RecNoMessage(TComEvent&) {
  TWinControl* previous = Screen()->ActiveControl();
  if (previous != nullptr && previous != Edit_RecNo && GetParentForm(previous) == this)
    LastFocused = previous;
}

void tCommonViewEditForm::hnd_FormCloseKey(TComEvent& event) {
  auto* data = static_cast<TEvent_FormCloseKey*>(event.Data);
  if (Edit_RecNo->Focused() && (data->Key == kEnter || data->Key == kEsc)) {
    data->CanClose = false;
    event.Handled = true;
  }
}

void tCommonViewEditForm::hnd_AskRecordOpen(TComEvent& event) {
  auto* data = static_cast<TEvent_AskRecordOpen*>(event.Data);
  TDataSet* main = MainDataSet();
  if (data->Form == this || main == nullptr || !main->Active() || main->State() == dsInsert ||
      data->DataSet == nullptr)
    return;
  std::string mine, asked;
  // Table names compare as stored, letter case included.
  if (!TryGetTableName(main, mine) || !TryGetTableName(data->DataSet, asked) || mine != asked)
    return;
  std::string id, askedId;
  if (!TryGetDataSetRecId(main, id) || id.empty() || !TryGetDataSetRecId(data->DataSet, askedId) ||
      id != askedId)
    return;
  data->Opened = true;
  event.Handled = true;
}

void tCommonViewEditForm::FocusOutOfPageControl() {
  auto* pages = As<TPageControl>(ActiveControl());
  if (pages != nullptr && pages->ControlCount() > 0) SelectControl(pages->Controls(0));
}

void tCommonViewEditForm::hnd_Show(TComEvent& event) {
  PassEvent(event);
  TDataSet* main = MainDataSet();
  if (main == nullptr) return;
  if (main->Active()) {
    FocusOutOfPageControl();
    CheckRecordOpened();
  } else {
    InstallEventHandler(main, kEvAfterOpen,
                        TComEventHandler::Bind<&tCommonViewEditForm::hnd_AfterOpen>(this));
  }
}

void tCommonViewEditForm::hnd_AfterOpen(TComEvent&) { FocusOutOfPageControl(); }

void tCommonViewEditForm::hnd_AfterScroll(TComEvent&) { CheckRecordOpened(); }

// ---- The edit card ----

tDataChangeForm::tDataChangeForm(TComponent* AOwner) : tCommonViewEditForm(AOwner, 0) {
  const auto post = TNavClickEvent::Bind<&tDataChangeForm::PostBeforeMove>(this);
  DBNavigator_Scrolling->SetBeforeAction(post);
  DBNavigator_Editting->SetBeforeAction(post);
  InstallEventHandler(Button, kEvControlClick,
                      TComEventHandler::Bind<&tDataChangeForm::hnd_ButtonClick>(this));
  InstallEventHandler(DataSource, kEvSourceSetDataSet,
                      TComEventHandler::Bind<&tDataChangeForm::hnd_SetDataSet>(this));
  InstallEventHandler(this, kEvFormClose,
                      TComEventHandler::Bind<&tDataChangeForm::hnd_Close>(this));
  IdleCaptions_ = new TIdleClient(GetIdleManager(this),
                                  TIdleMethod::Bind<&tDataChangeForm::UpdateCaptionsByState>(this));
  IdleCaptions_->Enabled = false;
}

tDataChangeForm::~tDataChangeForm() { FreeObject(IdleCaptions_); }

void tDataChangeForm::PostBeforeMove(TObject*, TNavigateBtn Button) {
  if (Button != nbPrior && Button != nbNext && Button != nbInsert) return;
  TDataSet* main = MainDataSet();
  if (main != nullptr && IsDataSetInEditState(main)) WrappedPost(main);
}

void tDataChangeForm::hnd_ButtonClick(TComEvent& event) {
  PassEvent(event);
  if (Modal()) {
    SetModalResult(mrOk);
    return;
  }
  TDataSet* main = MainDataSet();
  if (main != nullptr && IsDataSetInEditState(main)) WrappedPost(main);
}

void tDataChangeForm::hnd_SetDataSet(TComEvent& event) {
  auto* data = static_cast<TEvent_DataSource_SetDataSet*>(event.Data);
  if (data->DataSet != nullptr) {
    PassEvent(event);
    InstallEventHandler(data->DataSet, kEvDataEvent,
                        TComEventHandler::Bind<&tDataChangeForm::hnd_DataEvent>(this));
  }
  IdleCaptions_->Enabled = data->DataSet != nullptr;
}

// A field asks for its control: a hidden or disabled card swallows the
// request, so that no control behind it takes the focus.
void tDataChangeForm::hnd_DataEvent(TComEvent& event) {
  auto* data = static_cast<TEvent_DataSet_DataEvent*>(event.Data);
  if (data->Event != deFocusControl || EventObject(event) != MainDataSet()) return;
  TField* field = *reinterpret_cast<TField**>(data->Info);
  if (field == nullptr) return;
  event.Handled = !Visible() || !Enabled() || TryFocusFieldControl(field->FieldName());
}

bool tDataChangeForm::TryFocusFieldControl(const std::string& FieldName) {
  std::vector<TControl*> later;
  for (int i = 0; i < DataSource->DataLinkCount(); ++i) {
    auto* link = As<TFieldDataLink>(DataSource->DataLinks(i));
    auto* control = link != nullptr ? As<TWinControl>(link->Control()) : nullptr;
    if (control == nullptr || !SameText(link->FieldName(), FieldName)) continue;
    if (control->CanFocus() && SelectControl(control)) return true;
    later.push_back(control);
  }
  for (TControl* control : later)
    if (SelectControl(control)) return true;
  return false;
}

void tDataChangeForm::UpdateCaptionsByState() {
  TDataSet* main = MainDataSet();
  if (main == nullptr) return;
  TDataSetRecordController* controller = GetRecordController(main);
  TRowCommand command = ROW_MODIFY;
  if (!controller->CanChangeRecord())
    command = ROW_VIEW;
  else if (IsDataSetInInputMode(main))
    command = controller->Doubling() ? ROW_DOUBLE : ROW_INSERT;
  SetCaption(GetCommonFormCaption(main, command));
  Button->SetCaption(IsDataSetInEditState(main) ? "Сохранить" : "Закрыть");
}

void tDataChangeForm::hnd_Close(TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<TEvent_Form_Close*>(event.Data);
  TDataSet* main = MainDataSet();
  if (main == nullptr || !main->Active() || data->Action == caNone) return;
  if (!IsDataSetInEditState(main)) {
    TDataSet* browse = ScrollingDataSet();
    if (ModalResult() == mrOk && browse != nullptr) {
      try {
        TrySafeRefresh(browse);
      } catch (...) {
        Application()->HandleException(this);
      }
    }
  } else if (ModalResult() == mrOk) {
    WrappedPost(main);
  } else if (ModalResult() == mrCancel) {
    main->DisableControls();
    main->Cancel();
    new TDSHIdleEnableControls(main, this);
  }
}

// ---- The view card ----

tViewForm::tViewForm(TComponent* AOwner) : tCommonViewEditForm(AOwner, 0) {
  Button->SetCaption("Закрыть");
  Button->SetModalResult(mrCancel);
  Button->SetCancel(true);
  DBNavigator_Editting->SetVisibleButtons(
      DBNavigator_Editting->VisibleButtons() &
      ~((1u << nbInsert) | (1u << nbCancel) | (1u << nbRefresh)));
  DBNavigator_Editting->SetWidth(0);
}
