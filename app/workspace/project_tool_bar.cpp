#include "app/workspace/project_tool_bar.h"

#include "app/workspace/new_record_form.h"
#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/refs/safe_ref.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/forms/idle_desktop_loader.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"

TProjectToolBar::TProjectToolBar(TComponent* AOwner, TModuleHandle Module,
                                 const std::string& LayoutId)
    : TFrame(AOwner), connection_(new TSafeRef) {
  LoadComponentFromResource(this, Module, LayoutId);
  SetVisible(false);
  InstallAppEventHandler(kEvUserLoggedIn,
                         TComEventHandler::Bind<&TProjectToolBar::hnd_LoggedIn>(this));
  InstallAppEventHandler(kEvUserLoggedOut,
                         TComEventHandler::Bind<&TProjectToolBar::hnd_LoggedOut>(this));
  InstallEventHandler(Application(), kEvAppActivate,
                      TComEventHandler::Bind<&TProjectToolBar::hnd_RefreshRequest>(this));
  idleClient_ =
      new TIdleClient(GetIdleManager(nullptr), TIdleMethod::Bind<&TProjectToolBar::Refresh>(this));
  idleClient_->Enabled = false;
  timeOut_ = new ThIdleClient_TimeOut(idleClient_, kToolBarRefreshPeriodMs);
}

TProjectToolBar::~TProjectToolBar() {
  RemoveEventHandler(Application(), kEvAppActivate,
                     TComEventHandler::Bind<&TProjectToolBar::hnd_RefreshRequest>(this));
  RemoveAppEventHandler(kEvUserLoggedOut,
                        TComEventHandler::Bind<&TProjectToolBar::hnd_LoggedOut>(this));
  RemoveAppEventHandler(kEvUserLoggedIn,
                        TComEventHandler::Bind<&TProjectToolBar::hnd_LoggedIn>(this));
  FreeObject(idleClient_);
  FreeObject(connection_);
}

TCustomConnection* TProjectToolBar::Connection() const {
  return connection_->InstanceAs<TCustomConnection>();
}

int32_t TProjectToolBar::RefreshPeriod() const { return timeOut_->Period(); }

void TProjectToolBar::Refresh() {
  if (Connection() == nullptr) return;
  timeOut_->SetPeriod(kToolBarRefreshPeriodMs);
  idleClient_->Enabled = false;
  try {
    RefreshCounts();
  } catch (...) {
    Forget();
    throw;
  }
  idleClient_->Enabled = true;
}

void TProjectToolBar::Forget() {
  connection_->set_Instance(nullptr);
  idleClient_->Enabled = false;
  SetVisible(false);
  StateChanged();
}

void TProjectToolBar::hnd_LoggedIn(TComEvent& Event) {
  PassEvent(Event);
  connection_->set_Instance(static_cast<TEvent_AuthConnection*>(Event.Data)->Connection);
  if (Connection() == nullptr) return;
  SetVisible(true);
  idleClient_->Enabled = true;
  timeOut_->SetPeriod(kToolBarFirstRefreshMs);
  StateChanged();
}

void TProjectToolBar::hnd_LoggedOut(TComEvent& Event) {
  PassEvent(Event);
  if (static_cast<TEvent_AuthConnection*>(Event.Data)->Connection == Connection()) Forget();
}

void TProjectToolBar::hnd_RefreshRequest(TComEvent& Event) {
  PassEvent(Event);
  timeOut_->SetPeriod(kToolBarFirstRefreshMs);
}

void TProjectToolBar::AddNewRecord(const std::string& Table, const std::string& Desktop,
                                   const std::string& Caption) {
  TCustomConnection* connection = Connection();
  if (connection == nullptr) return;
  TForm* card = nullptr;
  TDataSet* dataSet = nullptr;
  CreateNewRecordForm(connection, Table, card, dataSet);
  if (card == nullptr) return;
  // The card goes first even when ShowModal throws: its controls are bound
  // to the dataset.
  Owned<TDataSet> ownedDataSet(dataSet);
  Owned<TForm> ownedCard(card);
  if (card->ShowModal() == mrOk) {
    ComPtr<IDataSetRecId> record;
    const std::string recId =
        Supports(dataSet, IDataSetRecId::IID, record) ? record->GetRecId() : std::string();
    // Either frees itself once it has loaded.
    if (recId.empty()) {
      new TIdleDesktopLoader(connection, Desktop, Caption);
    } else {
      new TIdleDesktopLoaderWithPositioningOnRecord(connection, Desktop, Table, recId, Caption);
    }
  }
  ownedCard.reset();
  ownedDataSet.reset();
  Refresh();
}

void TProjectToolBar::OpenDesktop(const std::string& Desktop, const std::string& Caption) {
  if (Connection() == nullptr) return;
  new TIdleDesktopLoader(Connection(), Desktop, Caption);  // frees itself once it has loaded
}

void TProjectToolBar::OpenFolder(const std::string& Name) {
  const std::string folder = !Name.empty() && Name[0] == '/' ? Name : ExchangeRoot() + Name;
  if (PathExists(folder)) OpenFolderProc(folder);
}
