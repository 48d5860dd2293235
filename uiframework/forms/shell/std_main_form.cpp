/*
 * Builds the main window from two stored layouts, answers its events and takes the program from
 * start to exit. ExecuteMainForm creates the form, lets a TStdMainForm make its connection and
 * runs the event loop. Actions are told apart by the rest of their name after "Action_", so the
 * names in the layouts and the comparisons here must agree. Login and exit do not run where they
 * are asked for: each is queued as an idle action. A confirmed exit therefore passes the close
 * query twice, first to ask and then, with closing_ set, to let the form go.
 */
#include "uiframework/forms/shell/std_main_form.h"

#include <QAction>
#include <QWidget>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/refs/safe_ref.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"
#include "platform/widgets/action_update.h"
#include "platform/widgets/tb_items.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/layouts/app_resizer.h"
#include "uiframework/forms/shell/about_box.h"
#include "uiframework/forms/shell/blocked_window_close.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/shell/help_viewer_dummy.h"
#include "uiframework/forms/shell/message_service.h"
#include "uiframework/forms/shell/status_line.h"
#include "uiframework/input/idle_action.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/tarq_utils.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/login_road.h"

namespace {

// The selection in BindActions uses this prefix and the two action handlers cut it off again:
// "Action_PageNew" is handled as "PageNew".
constexpr char kActionPrefix[] = "Action_";
// Each name stands between two \r marks, the first and the last included. A name added here also
// needs a branch in hnd_Action_Execute, or it ends in the notice for unfinished functions.
constexpr char kStandardActions[] =
    "\rHelp_About\rHelp_Contents\rPageNew\rPageClose\rPageNext\rPagePrev\rLogin\r";

// Stays empty unless ExecuteMainForm receives a file name; Help_Contents then raises an error
// instead of opening anything.
std::string gHelpFile;

void Inform(const std::string& text) {
  MessageBox(os::AnsiToOem(text), kMbKindInformation | kMbOk);
}

// A missing component and one of the wrong type raise the same error, so callers use the result
// without a test.
template <class T>
T* Part(TComponent* Root, const char* Name) {
  T* part = As<T>(FindComponentByName(Root, Name, true));
  if (part == nullptr) throw EError(Format(_SWrongComponentClass, Name, T::StaticClass()->name));
  return part;
}

void OpenHelpContents() {
  if (gHelpFile.empty()) throw EHelpSystemException("Не задан файл справки.");
  if (os::OpenDocument(gHelpFile) != 0)
    throw EHelpSystemException(Format("Не удалось открыть справку \"%s\".", gHelpFile.c_str()));
}

// The shortcut keys that the items below Item carry.
void CollectShortCuts(TMenuItem* Item, std::vector<uint16_t>& Keys) {
  for (int i = 0; i < Item->Count(); ++i) {
    TMenuItem* child = Item->Items(i);
    // Zero stands for no key. The item's own key is taken before the descent, so an item that
    // opens a sub-menu counts too.
    if (child->ShortCut() != 0) Keys.push_back(child->ShortCut());
    CollectShortCuts(child, Keys);
  }
}

}  // namespace

// ---- Construction ----

TStdMainForm::TStdMainForm(TComponent* AOwner) : TForm(AOwner) {
  try {
    LoadComponentFromResource(this, FormsModule(), kStdMainFormLayout);
    const TFileVersionInfo info = ProjectVersionInfo();
    SetCaption(info.ProjectTitle + " v " + info.FileVersion);
    SetResizeFlags(0);
    // The stored layout's window state: the main window opens maximized.
    Widget()->setWindowState(Qt::WindowMaximized);
    // Binds the layout's own actions; the frame's follow below. Both passes append to actions_, so
    // both must be done before AddShortcutCarriers reads it.
    BindActions(this);
    Application()->SetTitle(info.ProjectTitle);

    auto* frame = As<TFrame>(LoadComponentFromResource(nullptr, FormsModule(), kMainMenuFrame));
    InsertComponent(frame);
    // Only the visual parent changes here. The lookups below still start at the frame, which the
    // form owns since InsertComponent.
    Part<TWinControl>(frame, "MainMenuDock")->SetParent(this);
    BindActions(frame);
    mainMenu_ = Part<TTBXToolbar>(frame, "MainMenu");

    // Must follow the insertion of the frame: the clock looks for "MainMenuDock" in this form and
    // raises an error without it.
    InstallDefaultStatusLineContentAndClock(this);
    container_ = new TMultiTabbedDesktopsContainer(Part<TSPageControl>(this, "PageControl"));
    // Comes after the container is made, because hnd_GetDesktopsContainer hands out container_ as
    // it stands.
    InstallHandlers(true);
    pendingLogin_ = new TSafeRef;
    actionUpdater_ = new TIdleClient(Application()->IdleManager(),
                                     TIdleMethod::Bind<&TStdMainForm::UpdateActions>(this));
    // Busy input would otherwise redraw every menu state at every event.
    if (ActionUpdateDelay() > 0) new ThIdleClient_TimeOut(actionUpdater_, ActionUpdateDelay());
    // Needs mainMenu_ and the complete actions_ list, since it compares the keys of the two.
    AddShortcutCarriers();
    // The window manager's close button asks as the exit command does,
    // with a card open over the window as well.
    WatchBlockedWindowClose(this);
    // Last: it dies with the form, which a failed construction never frees.
    new TResizeApplication(this);
  } catch (...) {
    // The destructor does not run for a half-built form.
    InstallHandlers(false);
    // The members start as nullptr, so each test tells whether construction got as far as that
    // object.
    if (actionUpdater_ != nullptr) FreeAndNil(actionUpdater_);
    if (pendingLogin_ != nullptr) FreeAndNil(pendingLogin_);
    if (container_ != nullptr) FreeAndNil(container_);
    set_DBC(nullptr);
    throw;
  }
}

TStdMainForm::~TStdMainForm() {
  // First, so that no bus event reaches a handler while the members it reads are being freed.
  InstallHandlers(false);
  // Each carrier holds a bare pointer to its action, so it goes while the form's components still
  // exist. Deleting a QAction also takes it off its parent widget, which will not free it again.
  for (QAction* carrier : carriers_) delete carrier;
  FreeAndNil(actionUpdater_);
  // The pending login's action dies with the application; the reference
  // does not own it.
  FreeAndNil(pendingLogin_);
  // The desktops go while the connection still exists; dbc_ is freed last.
  FreeAndNil(container_);
  set_DBC(nullptr);
}

void TStdMainForm::BindActions(TComponent* Owner) {
  for (TComponent* action : SelectComponents(Owner, kStandardActions, kActionPrefix)) {
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TStdMainForm::hnd_Action_Execute>(this));
    InstallEventHandler(action, kEvActionUpdate,
                        TComEventHandler::Bind<&TStdMainForm::hnd_Action_Update>(this));
    actions_.push_back(action);
  }
}

void TStdMainForm::AddShortcutCarriers() {
  std::vector<uint16_t> carried;
  CollectShortCuts(mainMenu_->Items(), carried);
  for (TComponent* component : actions_) {
    auto* action = As<TCustomAction>(component);
    // An action without a key has nothing to carry.
    if (action == nullptr || action->ShortCut() == 0) continue;
    // Qt treats one key on two active shortcuts of a window as ambiguous and triggers neither, so
    // a key that a menu item already carries gets no carrier.
    if (std::find(carried.begin(), carried.end(), action->ShortCut()) != carried.end()) continue;
    auto* carrier = new QAction(Widget());
    carrier->setShortcut(KeySequenceOf(action->ShortCut()));
    carrier->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(carrier, &QAction::triggered, [action] {
      // Qt does not support exceptions leaving a slot, so an error of the action is reported here
      // and goes no further.
      try {
        action->Execute();
      } catch (...) {
        Application()->HandleException(action);
      }
    });
    Widget()->addAction(carrier);
    carriers_.push_back(carrier);
  }
}

// Installing and removing share this one list, so a handler added here is also removed by the
// destructor. Close query and close are heard from this form alone, the others from the
// application.
void TStdMainForm::InstallHandlers(bool Install) {
  SetupAppEventHandler(kEvGetDesktopsContainer,
                       TComEventHandler::Bind<&TStdMainForm::hnd_GetDesktopsContainer>(this),
                       Install);
  SetupEventHandler(this, kEvFormCloseQuery,
                    TComEventHandler::Bind<&TStdMainForm::hnd_MainForm_CloseQuery>(this), Install);
  SetupAppEventHandler(kEvUserLoggedIn,
                       TComEventHandler::Bind<&TStdMainForm::hnd_AfterUserLogIn>(this), Install);
  SetupAppEventHandler(kEvUserLoggedOut,
                       TComEventHandler::Bind<&TStdMainForm::hnd_AfterUserLogOut>(this), Install);
  SetupEventHandler(this, kEvFormClose,
                    TComEventHandler::Bind<&TStdMainForm::hnd_MainForm_Close>(this), Install);
  SetupAppEventHandler(kEvGetDataBaseConnection,
                       TComEventHandler::Bind<&TStdMainForm::hnd_GetDataBaseConnection>(this),
                       Install);
}

void TStdMainForm::ConnectDBC() {
  set_DBC(CreateDBC());
  // The notices start with the connection, so a form only built (never
  // started as the program's main form) keeps no notice store.
  CreateMessageService(this);
}

void TStdMainForm::set_DBC(TCustomConnection* Connection) {
  // Without this test, setting the current connection again would free it and then keep the dead
  // pointer.
  if (Connection == dbc_) return;
  if (dbc_ != nullptr) FreeAndNil(dbc_);
  dbc_ = Connection;
  // A null connection is only stored; there is nothing to register then.
  if (dbc_ != nullptr && GlobalNameSpace() != nullptr) GlobalNameSpace()->Add(dbc_, "DBC");
}

// ---- Login ----

void TStdMainForm::StartIdleLogin() {
  // The reference counts as assigned only while the queued action lives, so a new login can be
  // queued once the last one has gone.
  if (LoginPending()) return;
  auto* action = new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TStdMainForm::IdleLogin>(this), nullptr);
  new TIdleProcBlockerOnAsyncReq(action->IdleClient(), dbc_);
  pendingLogin_->set_Instance(action);
}

bool TStdMainForm::LoginPending() const {
  return pendingLogin_ != nullptr && pendingLogin_->Assigned();
}

// Reads dbc_ when it runs, not when it is queued: a login scheduled in a derived constructor uses
// the connection that ConnectDBC makes afterwards.
void TStdMainForm::IdleLogin() { CheckUserPassword(dbc_, "", ""); }

// ---- Actions ----

void TStdMainForm::hnd_Action_Execute(TComEvent& event) {
  auto* action = As<TComponent>(*static_cast<TObject**>(event.Data));
  // Cutting by length is enough, because BindActions selects by this prefix: "Action_PageClose"
  // gives "PageClose".
  const std::string suffix = action->Name().substr(std::string(kActionPrefix).size());
  if (suffix == "Help_About") {
    ExecuteAboutDialog();
  } else if (suffix == "Help_Contents") {
    OpenHelpContents();
  } else if (suffix == "PageClose") {
    // With no active desktop the command does nothing.
    if (TDesktop* desktop = GetDesktopsContainer()->GetActiveDesktop()) SafeCloseTab(desktop);
  } else if (suffix == "PageNew") {
    GetDesktopsContainer()->NewDesktop();
  } else if (suffix == "PageNext") {
    GetDesktopsContainer()->NextDesktop();
  } else if (suffix == "PagePrev") {
    GetDesktopsContainer()->PrevDesktop();
  } else if (suffix == "Login") {
    StartIdleLogin();
  } else {
    Inform(_SFunctionInProgress);
  }
}

void TStdMainForm::hnd_Action_Update(TComEvent& event) {
  auto* action = As<TCustomAction>(*static_cast<TObject**>(event.Data));
  if (action == nullptr) return;
  const std::string suffix = action->Name().substr(std::string(kActionPrefix).size());
  // With no desktop, close, next and previous are all disabled; with one, only close is enabled;
  // from two on, all three are.
  const int desktops = container_->GetDesktopCount();
  if (suffix == "PageClose")
    action->SetEnabled(desktops > 0);
  else if (suffix == "PagePrev" || suffix == "PageNext")
    action->SetEnabled(desktops > 1);
  else
    action->SetEnabled(true);
}

// Once after every outside event: the menus show the actions' states.
void TStdMainForm::UpdateActions() {
  // Update reaches hnd_Action_Update through the handlers that BindActions installed. Wait comes
  // last and ends the round.
  for (TComponent* action : actions_) As<TBasicAction>(action)->Update();
  actionUpdater_->Wait();
}

// ---- Application questions ----

void TStdMainForm::hnd_GetDesktopsContainer(TComEvent& event) {
  *static_cast<TDesktopsContainer**>(event.Data) = container_;
  event.Handled = true;
}

void TStdMainForm::hnd_GetDataBaseConnection(TComEvent& event) {
  static_cast<TEvent_GetDataBaseConnection*>(event.Data)->Connection = dbc_;
  // Set even while dbc_ is null, so the asker then gets "no connection" as a final answer.
  event.Handled = true;
}

// ---- Log-in and log-out ----

void TStdMainForm::hnd_AfterUserLogIn(TComEvent&) {
  TAuthorization* authorization = nullptr;
  // If the menu, the connection or the authorization is lacking, the main menu keeps its present
  // state; the desk menu is built in either case.
  if (mainMenu_ != nullptr && dbc_ != nullptr && TryGetAuthorization(dbc_, authorization))
    FilterMenuByRights(mainMenu_->Items(), dbc_);
  BuildMainDeskMenu();
}

void TStdMainForm::hnd_AfterUserLogOut(TComEvent&) { DestroyMainDeskMenu(); }

bool FilterMenuByRights(TMenuItem* Item, TCustomConnection* Connection) {
  TAuthorization* authorization = nullptr;
  TryGetAuthorization(Connection, authorization);
  bool judged = false;
  for (int i = 0; i < Item->Count(); ++i) {
    TMenuItem* child = Item->Items(i);
    // The recursive call stands left of || on purpose: the other way round, a true judged would
    // skip it and leave later sub-menus unfiltered. Sub-menus go first because their visibility
    // counts for this container below.
    if (child->Count() > 0) judged = FilterMenuByRights(child, Connection) || judged;
    if (auto* action = As<TSAction>(child->Action())) {
      const bool allowed = TAlgorithmRight::GetRight(authorization, action->ID());
      // Both outcomes are written, so a later login with more rights brings hidden items back.
      child->SetVisible(allowed);
      child->SetEnabled(allowed);
      judged = true;
    }
  }
  // Example: a menu holds a denied action, a separator and a sub-menu. If the sub-menu kept an
  // allowed action it is visible, and so is this menu; if not, only the separator is left and the
  // menu is hidden.
  if (judged) {
    bool shown = false;
    for (int i = 0; i < Item->Count() && !shown; ++i)
      shown = Item->Items(i)->Visible() && Item->Items(i)->Caption() != "-";
    Item->SetVisible(shown);
  }
  return judged;
}

// ---- Closing ----

void TStdMainForm::hnd_MainForm_CloseQuery(TComEvent& event) {
  auto* data = static_cast<TEvent_Form_CloseQuery*>(event.Data);
  event.Handled = true;
  // The second query, raised by Close in IdleMainFormClose after the user has already agreed.
  if (closing_) {
    data->CanClose = true;
    return;
  }
  // Stays false even after a yes: this close is refused, and the queued one does the work later.
  data->CanClose = false;
  if (MessageBox(os::AnsiToOem(_SCloseProgramQuestion), kMbKindConfirmation | kMbYesNo) !=
      kMbResultYes)
    return;
  ScheduleMainFormClose();
}

void TStdMainForm::ScheduleMainFormClose() {
  auto* action = new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TStdMainForm::IdleMainFormClose>(this), nullptr);
  // On the application's own turn: the main form's waits while a card is
  // in front, and the close must reach that card.
  action->IdleClient()->SetManager(GetIdleManager(nullptr));
  new TIdleProcBlockerOnAsyncReq(action->IdleClient(), dbc_);
}

void TStdMainForm::IdleMainFormClose() {
  // A card open in front (a modal window; the question came by Alt+X from
  // it) closes first through its own close, which asks about unsaved
  // changes; one that refuses keeps the program running with it open. Its
  // modal loop ends after this step, so the rest waits for a later one.
  if (Screen()->ModalLevel() > 0) {
    TCustomForm* card = Screen()->FocusedForm();
    // A card whose result is already set is on its way out; it is not asked again, and the close
    // just waits for another turn.
    if (card != nullptr && card->Modal() && card->ModalResult() == mrNone) {
      // The card was asked on an earlier turn and is in front again with no result, so it refused.
      // The exit is dropped, and forgetting the card lets the next exit ask it anew.
      if (card == closingCard_) {
        closingCard_ = nullptr;
        return;
      }
      closingCard_ = card;
      card->SetModalResult(mrCancel);
    }
    ScheduleMainFormClose();
    return;
  }
  closingCard_ = nullptr;
  // Runs before closing_ is set: if it raises, the form stays open and the next close asks again.
  container_->SafeClear();
  // Up only while Close runs and lowered on both ways out; left set, it would let a later close
  // through without the question.
  closing_ = true;
  try {
    Close();
  } catch (...) {
    closing_ = false;
    throw;
  }
  closing_ = false;
}

void TStdMainForm::hnd_MainForm_Close(TComEvent&) {
  TAuthorization* authorization = nullptr;
  if (dbc_ == nullptr || !TryGetAuthorization(dbc_, authorization)) return;
  // A failed log-out is shown but not passed on, so it does not stop the form from closing.
  try {
    authorization->LogOut();
  } catch (const Exception& e) {
    Application()->ShowException(e);
  }
}

// ---- The program's start ----

void ExecuteMainForm(TClass FormClass, const std::string& HelpFile) {
  Application();
  if (!HelpFile.empty()) {
    InstallHelpViewerDummy(false);
    gHelpFile = HelpFile;
  }
  // Holds the new form from the start, so it is freed if the contract or ConnectDBC raises.
  Owned<TObject> made(FormClass->CreateInstance());
  auto* form = As<TForm>(made.get());
  Contract(form != nullptr, "ExecuteMainForm: класс главной формы не наследует TForm");
  // A program without a database (the export packager) has a plain form.
  if (auto* standard = As<TStdMainForm>(form)) standard->ConnectDBC();
  // Whoever frees the form on the way (a forced close) leaves nothing to
  // free here.
  Owned<TSafeRef> alive = MakeOwned<TSafeRef>(form);
  Application()->SetMainForm(form);
  // Declared last and so destroyed first, also when Run raises: the application forgets the form
  // before made frees it. If the form is already gone, made gives up its pointer, which would
  // otherwise be freed twice.
  struct Done {
    Owned<TObject>& made;
    TSafeRef* alive;
    ~Done() {
      Application()->SetMainForm(nullptr);
      if (!alive->Assigned()) (void)made.release();
    }
  } done{made, alive.get()};
  Application()->Run();
}
