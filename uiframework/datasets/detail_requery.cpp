/*
 * Reloads a detail dataset in answer to the do-update event, either inside the event or later from
 * an idle client. In the idle variant the client's Enabled flag is itself the pending mark:
 * do-update sets it, a requery or opening from elsewhere clears it, and IdleTurn clears it just
 * before reloading. Several do-update events before that turn therefore end in one requery. Both
 * handlers close themselves when the dataset is about to be freed.
 */
#include "uiframework/datasets/detail_requery.h"

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/requests/temp_requests.h"

namespace {

// The last idle turn that may wait for the user to pause.
constexpr uint8_t kMaxBackgroundWait = 25;

// Setting a search key counts as editing as well, so a requery does not cut it short.
bool Editing(TDataSet* DataSet) {
  TDataSetState state = DataSet->State();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

}  // namespace

TDetailRequeryHandler::TDetailRequeryHandler(TDataSet* DataSet) {
  ComPtr<IMeridDataSet> intf;
  if (TryGetIMeridDataSet(DataSet, intf)) FMeridDataSet = intf.get();
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvDetailDoUpdate,
                      TComEventHandler::Bind<&TDetailRequeryHandler::hnd_DoUpdate>(this));
}

void TDetailRequeryHandler::hnd_DoUpdate(TComEvent&) {
  if (FMeridDataSet != nullptr) FMeridDataSet->Requery();
}

TIdleDetailRequeryHandler::TIdleDetailRequeryHandler(TComponent* Component, TDataSet* DataSet)
    : FIdleClient(new TIdleClient(GetIdleManager(Component),
                                  TIdleMethod::Bind<&TIdleDetailRequeryHandler::IdleTurn>(this))),
      FDataSet(DataSet) {
  FIdleClient->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(FIdleClient, nullptr);
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvDetailDoUpdate,
                      TComEventHandler::Bind<&TIdleDetailRequeryHandler::hnd_DoUpdate>(this));
  InstallEventHandler(DataSet, kEvDetailNeedUpdate,
                      TComEventHandler::Bind<&TIdleDetailRequeryHandler::hnd_NeedUpdate>(this));
  TComEventHandler drop = TComEventHandler::Bind<&TIdleDetailRequeryHandler::hnd_Drop>(this);
  InstallEventHandler(DataSet, kEvRequeryDataSet, drop);
  InstallEventHandler(DataSet, kEvBeforeOpen, drop);
}

TIdleDetailRequeryHandler::~TIdleDetailRequeryHandler() { FreeObject(FIdleClient); }

void TIdleDetailRequeryHandler::hnd_DoUpdate(TComEvent&) { FIdleClient->Enabled = true; }

void TIdleDetailRequeryHandler::hnd_NeedUpdate(TComEvent& event) {
  bool& answer = *static_cast<bool*>(event.Data);
  // The answer is shared by the handlers of the event, so a true given by another one is kept.
  answer = answer || FIdleClient->Enabled;
}

void TIdleDetailRequeryHandler::hnd_Drop(TComEvent&) { FIdleClient->Enabled = false; }

void TIdleDetailRequeryHandler::IdleTurn() {
  if (!FRequestsValidated) {
    // Set before the loop, so validation is tried once even if a request raises; requests added
    // later are not validated here.
    FRequestsValidated = true;
    ComPtr<IMeridRequests> requests;
    if (TryGetIRequests(FDataSet, requests)) {
      TStringList* list = requests->GetRequests();
      for (int i = 0; i < list->Count(); ++i) ValidateRequest(list->GetObject(i));
    }
  }
  // The count stops at 255 because wrapping to 0 would start the waiting anew. It also runs during
  // an edit: after 30 turns of editing the limit of 25 is past, and the requery comes at the first
  // turn after the edit without waiting for a pause.
  if (FIdleCount < 255) ++FIdleCount;
  if (UseBackgroundTime && !IsComeBackgroundTime(BackgroundTime) &&
      FIdleCount <= kMaxBackgroundWait)
    return FIdleClient->Wait(ComeBackgroundTimeDue(BackgroundTime));
  // The end of the edit is an outside event that comes with its own pass.
  if (!RequeryInEditState && Editing(FDataSet)) return FIdleClient->Wait();
  FIdleCount = 0;
  // Cleared before the reload, so a requery that raises is not repeated at every idle turn.
  FIdleClient->Enabled = false;
  // The browsers' filters and searches belong to the rows shown before the
  // master moved.
  ComPtr<IMeridRequests> requests;
  if (TryGetIRequests(FDataSet, requests)) RemoveTempRequests(FDataSet);
  RequeryDataSet(FDataSet);
}
