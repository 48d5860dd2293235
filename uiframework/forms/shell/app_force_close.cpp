#include "uiframework/forms/shell/app_force_close.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/refs/safe_ref.h"
#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/idle_action.h"
#include "uiframework/shell/app_shutdown.h"
#include "uiframework/shell/authorization.h"

namespace {

// Lives from the start of a forced close to the message: until the clean-up
// is scheduled it dies with the application, then with the clean-up's
// action. The connection, when given, is watched: the
// log-out is skipped once it is gone.
class TAppForceCloseWindowsHelper : public TSBaseClass {
  KALO_CLASS(TAppForceCloseWindowsHelper, TSBaseClass)
 public:
  TAppForceCloseWindowsHelper(const std::string& Message, bool Silent,
                              TCustomConnection* Connection, bool LogOut, TOnLogOutMethod Callback)
      : message_(Message),
        silent_(Silent),
        logOut_(LogOut),
        callback_(Callback),
        connection_(MakeOwned<TSafeRef>(Connection)) {
    closer_ = new TIdleClient(Application()->IdleManager(),
                              TIdleMethod::Bind<&TAppForceCloseWindowsHelper::CloseWindows>(this));
    InstallEventHandler(Application(), kEvBeforeFree,
                        TComEventHandler::Bind<&TAppForceCloseWindowsHelper::hnd_AppFree>(this));
    CancelInnermostDialog();
  }
  ~TAppForceCloseWindowsHelper() override {
    RemoveEventHandler(Application(), kEvBeforeFree,
                       TComEventHandler::Bind<&TAppForceCloseWindowsHelper::hnd_AppFree>(this));
    FreeObject(closer_);
  }

 private:
  static void CancelInnermostDialog() {
    if (Screen()->ModalLevel() > 0) Screen()->FocusedForm()->SetModalResult(mrCancel);
  }

  // Each pass: the innermost dialog is cancelled; with none left, the
  // clean-up is scheduled once.
  void CloseWindows() {
    if (Screen()->ModalLevel() > 0) {
      CancelInnermostDialog();
      return;
    }
    closer_->Enabled = false;
    // The action owns the helper from now on (and frees it with itself).
    RemoveEventHandler(Application(), kEvBeforeFree,
                       TComEventHandler::Bind<&TAppForceCloseWindowsHelper::hnd_AppFree>(this));
    auto* cleanUp = new TIdleAvoidProcessMessages(
        TIdleAvoidProcessMessages::TCallback::Bind<&TAppForceCloseWindowsHelper::CleanUp>(this),
        this);
    TCustomConnection* connection =
        connection_->Assigned() ? connection_->InstanceAs<TCustomConnection>() : nullptr;
    new TIdleProcBlockerOnAsyncReq(cleanUp->IdleClient(), connection);
  }

  void CleanUp() {
    LogPrintLogoutMessage(message_);
    ClearAllDesktops();
    if (logOut_) {
      TAuthorization* authorization = nullptr;
      Contract(connection_->Assigned() &&
                   TryGetAuthorization(connection_->get_Instance(), authorization),
               "AppForceLogOut: у соединения нет объекта авторизации");
      authorization->LogOut();
    }
    if (callback_) callback_();
    if (!silent_) MessageBox(os::AnsiToOem(message_), kMbKindWarning | kMbOk);
  }

  void hnd_AppFree(TComEvent&) { FreeObject(this); }

  std::string message_;
  bool silent_;
  bool logOut_;
  TOnLogOutMethod callback_;
  Owned<TSafeRef> connection_;
  TIdleClient* closer_ = nullptr;
};

void CallProc(void* Proc) { reinterpret_cast<void (*)()>(Proc)(); }

}  // namespace

void AppForceCloseWindows(const std::string& Message) {
  new TAppForceCloseWindowsHelper(Message, false, nullptr, false, {});
}

void AppForceLogOut(TCustomConnection* Connection, const std::string& Message, bool Silent,
                    TOnLogOutMethod Callback) {
  new TAppForceCloseWindowsHelper(Message, Silent, Connection, true, Callback);
}

TOnLogOutMethod LogOutProcToLogOutMethod(void (*Proc)()) {
  if (Proc == nullptr) return {};
  return TOnLogOutMethod::FromFunctionPointer(&CallProc, reinterpret_cast<void*>(Proc));
}
