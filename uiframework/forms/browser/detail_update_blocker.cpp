/*
 * Answers the dataset's detail update events by merely noting that one came, and replays any
 * number of them as a single update in Finish.
 */
#include "uiframework/forms/browser/detail_update_blocker.h"

#include "core/bus/bus.h"
#include "uiframework/datasets/master_detail.h"

TDetailUpdateBlocker::TDetailUpdateBlocker(TDataSet* DataSet) : dataSet_(DataSet) {
  InstallEventHandler(dataSet_, kEvDetailDoUpdate,
                      TComEventHandler::Bind<&TDetailUpdateBlocker::hnd_DoUpdate>(this));
}

TDetailUpdateBlocker::~TDetailUpdateBlocker() { Release(); }

void TDetailUpdateBlocker::Release() {
  // The destructor calls this again after Finish; the flag makes the second call do nothing.
  if (!installed_) return;
  installed_ = false;
  RemoveEventHandler(dataSet_, kEvDetailDoUpdate,
                     TComEventHandler::Bind<&TDetailUpdateBlocker::hnd_DoUpdate>(this));
}

void TDetailUpdateBlocker::Finish() {
  // Uninstalled before the update below, so this object cannot answer a request that update
  // raises.
  Release();
  if (requested_) {
    requested_ = false;
    DetailDataSetDoUpdate(dataSet_);
  }
}

void TDetailUpdateBlocker::hnd_DoUpdate(TComEvent& event) {
  requested_ = true;
  event.Handled = true;
}
