/*
 * Opens a dataset from an idle pass once its masters are up to date and, if asked, the background
 * delay has passed. Constructing the handler starts the wait; the dataset's after-open event ends
 * it by calling the callback and freeing the handler. The end of the owner or the dataset closes
 * it earlier.
 */
#include "uiframework/datasets/idle_open.h"

#include "core/bus/bus.h"
#include "core/refs/obj_ref.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/input/idle_vcl.h"

TTableIdleOpenHandler::TTableIdleOpenHandler(TComponent* Owner, TDataSet* DataSet,
                                             TDataSetOpenedEvent OnOpened, bool WaitBackground,
                                             int32_t BackgroundDelay)
    : FWaitBackground(WaitBackground),
      FBackgroundDelay(BackgroundDelay),
      FIdleClient(new TIdleClient(GetIdleManager(Owner),
                                  TIdleMethod::Bind<&TTableIdleOpenHandler::IdlePass>(this))),
      FDataSet(DataSet),
      FOnOpened(OnOpened) {
  TComEventHandler close = TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this);
  if (Owner != nullptr) InstallEventHandler(Owner, kEvDestroying, close);
  InstallEventHandler(DataSet, kEvDestroying, close);
  InstallEventHandler(DataSet, kEvDetailNeedUpdate,
                      TComEventHandler::Bind<&TTableIdleOpenHandler::hnd_NeedUpdate>(this));
  InstallEventHandler(DataSet, kEvAfterOpen,
                      TComEventHandler::Bind<&TTableIdleOpenHandler::hnd_AfterOpen>(this));
  // Not stored: the blocker frees itself when the idle client ends, which the destructor here
  // brings about. Nil makes it watch the application's connection.
  new TIdleProcBlockerOnAsyncReq(FIdleClient, nullptr);
  AssignObjRef(this, FHandler, GetMasterDetailHandler(DataSet));
}

TTableIdleOpenHandler::~TTableIdleOpenHandler() { FreeObject(FIdleClient); }

void TTableIdleOpenHandler::IdlePass() {
  // The masters' update is an outside event that comes with its own pass.
  if (FHandler == nullptr || FHandler->MastersNeedUpdate()) return FIdleClient->Wait();
  // Waits with a due time, since the passing of the delay is not announced by an event.
  if (FWaitBackground && !IsComeBackgroundTime(FBackgroundDelay))
    return FIdleClient->Wait(ComeBackgroundTimeDue(FBackgroundDelay));
  // Disabled before Open, so no further pass comes and hnd_NeedUpdate stops reporting a pending
  // open while the dataset opens.
  FIdleClient->Enabled = false;
  FDataSet->Open();
}

void TTableIdleOpenHandler::hnd_NeedUpdate(TComEvent& event) {
  bool& answer = *static_cast<bool*>(event.Data);
  // Keeps a true answer already given by another handler.
  answer = answer || FIdleClient->Enabled;
}

void TTableIdleOpenHandler::hnd_AfterOpen(TComEvent& event) {
  // The other handlers run first, so the callback sees their work done. FreeObject must stay last,
  // because it destroys this object.
  PassEvent(event);
  if (FOnOpened) FOnOpened(FDataSet);
  FreeObject(this);
}

TTableIdleOpenHandler* IdleOpenTable(TComponent* Owner, TDataSet* DataSet,
                                     TDataSetOpenedEvent OnOpened, bool WaitBackground,
                                     int32_t BackgroundDelay) {
  // The handler frees itself, so a caller must not free it or keep the pointer past the opening.
  return new TTableIdleOpenHandler(Owner, DataSet, OnOpened, WaitBackground, BackgroundDelay);
}
