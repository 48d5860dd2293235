#include "guestdomain/forms/idle_desktop_loader.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "guestdomain/forms/desktop_file.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/idle_action.h"

namespace {
constexpr char kDesktopFileAttr[] = "9RPMWJJYP_";
}

TIdleDesktopLoader::TIdleDesktopLoader(TCustomConnection* Connection, const std::string& FileName,
                                       const std::string& Title)
    : Connection(Connection), FileName(FileName), Title(Title) {
  action_ = new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TIdleDesktopLoader::IdleLoadDesktop>(this), this);
  if (Connection != nullptr) {
    InstallEventHandler(Connection, kEvBeforeFree,
                        TComEventHandler::Bind<&TIdleDesktopLoader::hnd_ConnectionFree>(this));
  }
}

TIdleDesktopLoader::~TIdleDesktopLoader() {
  if (Connection != nullptr) {
    RemoveEventHandler(Connection, kEvBeforeFree,
                       TComEventHandler::Bind<&TIdleDesktopLoader::hnd_ConnectionFree>(this));
  }
}

void TIdleDesktopLoader::hnd_ConnectionFree(TComEvent&) { FreeObject(action_); }

void TIdleDesktopLoader::IdleLoadDesktop() { LoadDesktop(); }

TDesktop* TIdleDesktopLoader::LoadDesktop() {
  if (!Message.empty()) MessageBox(os::AnsiToOem(Message), kMbKindWarning | kMbOk);
  TDesktop* desktop = LoadNewDesktopFromFile(Connection, FileName, Title);
  if (ClosePrevious) DoClosePrevious(GetDesktopsContainer(), desktop);
  return desktop;
}

void TIdleDesktopLoader::DoClosePrevious(TDesktopsContainer* Container, TDesktop* NewDesktop) {
  const std::string attr = kDesktopFileAttr + NewDesktop->FileName();
  for (int i = Container->GetDesktopCount() - 1; i >= 0; --i) {
    TDesktop* desktop = Container->GetDesktops(i);
    if (desktop == NewDesktop || desktop->get_Attr(attr).IsNull()) continue;
    desktop->Clear();
    FreeObject(desktop);
  }
  NewDesktop->AddAttr(attr);
}
