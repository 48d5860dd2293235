// The standard main form and the start of every program: ExecuteMainForm
// creates the program's main form (a class derived from TStdMainForm) and
// runs the event loop until that form closes.
//
// The form loads its layout and its main-menu frame from their stored
// forms, owns the container of tabbed desktops, the status line with its
// clock and the database connection (made by the derived class's
// CreateDBC), answers the application's questions for the container and the
// connection, filters its main menu by the rights of the user who logs in,
// and closes only after the user confirmed it: the confirmed close runs at
// idle time, closes every window of every desktop first and logs the user
// out as the form closes.
//
// Its seven standard actions (the page actions of the layout; About,
// Contents and Login of the menu frame) are bound by name. Their shortcut
// keys work while the main window is active, also for the actions that no
// item of the main-menu bar carries (the page actions live in the tabs'
// popup menu, the login action in no menu at all).
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/forms.h"
#include "uiframework/shell/shell_utils.h"

class QAction;
class TCustomConnection;
class TIdleClient;
class TMultiTabbedDesktopsContainer;
class TSafeRef;
class TTBXToolbar;
class TMenuItem;

inline constexpr char kStdMainFormLayout[] = "{C2256858-04C1-4C7C-9981-7CCC130A967C}";
inline constexpr char kMainMenuFrame[] = "{F2280FDB-DF64-474A-B454-5C8B23EE0736}";

inline constexpr char _SCloseProgramQuestion[] =
    "Вы действительно хотите завершить работу с программой?";

class TStdMainForm : public TForm {
  KALO_CLASS(TStdMainForm, TForm)
 public:
  // Builds the form (layout, menu frame, status line, container, bus
  // handlers). A missing component of the stored forms raises and leaves
  // nothing behind. Derived classes finish their own constructors with
  // StartIdleLogin.
  explicit TStdMainForm(TComponent* AOwner = nullptr);
  // Frees the pending login, the desktops container and the connection.
  ~TStdMainForm() override;

  // DBC := CreateDBC. ExecuteMainForm calls it as soon as the form of the
  // derived class is complete (a base constructor reaches no override); an
  // exception passes on.
  void ConnectDBC();
  // The connection (owned). Setting another one frees the current one and
  // registers the new one in the global name space as "DBC".
  TCustomConnection* DBC() const { return dbc_; }
  void set_DBC(TCustomConnection* Connection);
  TMultiTabbedDesktopsContainer* DesktopsContainer() const { return container_; }
  // The main menu's bar ("MainMenu" of the menu frame).
  TTBXToolbar* MainMenu() const { return mainMenu_; }

  // Schedules the login for the next idle moment outside any command (held
  // back while the connection runs an asynchronous request). Nothing while
  // a login is pending already.
  void StartIdleLogin();
  bool LoginPending() const;

 protected:
  // A new connection of the program, owned by the form from now on; nil
  // for none.
  virtual TCustomConnection* CreateDBC() = 0;
  // The user's desk menu after a login / its removal after a log-out.
  virtual void BuildMainDeskMenu() {}
  virtual void DestroyMainDeskMenu() {}

 private:
  void BindActions(TComponent* Owner);
  void IdleLogin();
  void ScheduleMainFormClose();
  void IdleMainFormClose();
  void UpdateActions();
  // Gives the actions whose keys no item of the main-menu bar carries a
  // shortcut of the main window.
  void AddShortcutCarriers();

  void hnd_Action_Execute(TComEvent& event);
  void hnd_Action_Update(TComEvent& event);
  void hnd_GetDesktopsContainer(TComEvent& event);
  void hnd_MainForm_CloseQuery(TComEvent& event);
  void hnd_AfterUserLogIn(TComEvent& event);
  void hnd_AfterUserLogOut(TComEvent& event);
  void hnd_MainForm_Close(TComEvent& event);
  void hnd_GetDataBaseConnection(TComEvent& event);
  void InstallHandlers(bool Install);

  TCustomConnection* dbc_ = nullptr;
  TMultiTabbedDesktopsContainer* container_ = nullptr;
  TTBXToolbar* mainMenu_ = nullptr;
  bool closing_ = false;
  // The card the idle close last asked to close; compared, never used.
  const TCustomForm* closingCard_ = nullptr;
  TSafeRef* pendingLogin_ = nullptr;
  TIdleClient* actionUpdater_ = nullptr;
  std::vector<TComponent*> actions_;
  std::vector<QAction*> carriers_;  // children of the form's widget
};

// Filters a menu tree by the algorithm rights of the connection's user: an
// item whose action is a TSAction is shown (and enabled) only with the
// right named by the action's ID; a container in which at least one action
// item was judged, directly or in a sub-menu, is shown exactly when one of
// its direct items is shown and is no separator; other containers keep
// their visibility. Returns whether an action item was judged below Item.
bool FilterMenuByRights(TMenuItem* Item, TCustomConnection* Connection);

// The program's start: creates the main form of FormClass (a TStdMainForm,
// whose connection is made then, or any other TForm) as the application's
// main form and runs the event loop until it closes;
// then frees the form. A non-empty HelpFile becomes the application's help
// file and lets help errors be reported again. An exception of the form's
// construction passes on: the program does not start.
void ExecuteMainForm(TClass FormClass, const std::string& HelpFile);
