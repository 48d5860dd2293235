#include "guestdomain/forms/idle_desktop_loader.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "guestdomain/forms/desktop_file.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/merid_db_intf.h"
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

namespace {

// Moves each dataset of Table among Owner's components (at any depth) to
// the record.
void PositionDataSets(TComponent* Owner, const std::string& Table, const std::string& RecId) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* component = Owner->Components(i);
    ComPtr<IDataSetWithConnection> data;
    ComPtr<IScrollSynchronize> scroll;
    if (Supports(component, IDataSetWithConnection::IID, data) &&
        AnsiSameText(data->GetTableName(), Table) &&
        Supports(component, IScrollSynchronize::IID, scroll)) {
      scroll->SyncByRecID(RecId);
    }
    PositionDataSets(component, Table, RecId);
  }
}

}  // namespace

TIdleDesktopLoaderWithPositioningOnRecord::TIdleDesktopLoaderWithPositioningOnRecord(
    TCustomConnection* Connection, const std::string& FileName, const std::string& Title,
    const std::string& Table, const std::string& RecId)
    : TIdleDesktopLoader(Connection, FileName, Title), Table(Table), RecId(RecId) {}

TDesktop* TIdleDesktopLoaderWithPositioningOnRecord::LoadDesktop() {
  TDesktop* desktop = TIdleDesktopLoader::LoadDesktop();
  for (TCustomForm* window : desktop->GetWindows()) PositionDataSets(window, Table, RecId);
  return desktop;
}
