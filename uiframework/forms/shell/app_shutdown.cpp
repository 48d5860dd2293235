#include "uiframework/forms/shell/app_shutdown.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/idle/idle.h"
#include "lib/log/log_print.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/shell/authorization.h"

namespace {

// Lives on the main form until it is freed.
class TAppCloseHelper : public TSBaseClass {
  KALO_CLASS(TAppCloseHelper, TSBaseClass)
 public:
  TAppCloseHelper(TCustomConnection* Connection, TCustomForm* Form)
      : connection_(Connection), form_(Form) {
    InstallEventHandler(form_, kEvFormCloseQuery, Handler<&TAppCloseHelper::hnd_CloseQuery>());
    InstallEventHandler(form_, kEvFormClose, Handler<&TAppCloseHelper::hnd_Close>());
    InstallEventHandler(form_, kEvBeforeFree, Handler<&TAppCloseHelper::hnd_FormFree>());
    closer_ = new TIdleClient(Application()->IdleManager(),
                              TIdleMethod::Bind<&TAppCloseHelper::CloseForm>(this));
  }
  ~TAppCloseHelper() override {
    RemoveEventHandler(form_, kEvFormCloseQuery, Handler<&TAppCloseHelper::hnd_CloseQuery>());
    RemoveEventHandler(form_, kEvFormClose, Handler<&TAppCloseHelper::hnd_Close>());
    RemoveEventHandler(form_, kEvBeforeFree, Handler<&TAppCloseHelper::hnd_FormFree>());
    FreeObject(closer_);
  }
  void CloseForm() { form_->Close(); }

 private:
  template <void (TAppCloseHelper::*M)(TComEvent&)>
  TComEventHandler Handler() {
    return TComEventHandler::Bind<M>(this);
  }
  void hnd_CloseQuery(TComEvent& event) {
    static_cast<TEvent_Form_CloseQuery*>(event.Data)->CanClose = true;
    event.Handled = true;
  }
  void hnd_Close(TComEvent& event) {
    static_cast<TEvent_Form_Close*>(event.Data)->Action = caFree;
    event.Handled = true;
    if (loggedOut_) return;
    loggedOut_ = true;
    TAuthorization* authorization = nullptr;
    try {
      if (TryGetAuthorization(connection_, authorization)) authorization->LogOut();
    } catch (const Exception& e) {
      LogPrintLine(e.Message());
    }
  }
  void hnd_FormFree(TComEvent&) { FreeObject(this); }

  TCustomConnection* connection_;
  TCustomForm* form_;
  TIdleClient* closer_;
  bool loggedOut_ = false;
};

}  // namespace

namespace {

void PrintLogoutLine(const std::string& Message) {
  LogPrintLine(Format("\r\n%s\r\n%s", DateTimeToStr(Now()).c_str(), Message.c_str()));
}

void CloseMainForm(TCustomConnection* Connection) {
  LogPrintLogoutMessage("Инициировано автоматическое завершение программы.");
  TCustomForm* main = Application()->MainForm();
  if (main == nullptr) return;
  new TAppCloseHelper(Connection, main);
  main->Close();
}

}  // namespace

void LogPrintMaintenanceStarted() {
  LogPrintLogoutMessage("Обнаружено начало регламентных работ, программа будет закрыта.");
}

void InstallAppShutdown(bool Install) {
  SetForceAppShutdownProc(Install ? &CloseMainForm : nullptr);
  SetLogoutMessageProc(Install ? &PrintLogoutLine : nullptr);
}
