/*
 * Connects a frame loaded from a resource to a table browser: the frame's action asks the browser
 * for a count, and an idle client asks it for the idle count. The object closes itself when the
 * dataset is about to be freed. The frame may go earlier, with the browser, so hnd_FrameFree
 * clears the pointer and the destructor frees the frame only if it is still there.
 */
#include "uiframework/forms/browser/browser_record_count.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/input/idle_vcl.h"

TBrowserRecordCount::TBrowserRecordCount(TTableBrowser* Browser, TDataSet* DataSet)
    : browser_(Browser),
      frame_(As<TWinControl>(LoadComponentFromResource(nullptr, FormsModule(), kRecordCountFrame))),
      idleClient_(new TIdleClient(GetIdleManager(Browser),
                                  TIdleMethod::Bind<&TBrowserRecordCount::IdleCount>(this))) {
  Browser->InsertComponent(frame_);
  // The browser frees the frame itself when it goes before the dataset.
  InstallEventHandler(frame_, kEvBeforeFree,
                      TComEventHandler::Bind<&TBrowserRecordCount::hnd_FrameFree>(this));
  InstallEventHandler(FindComponentByName(frame_, "Action_CalcRecordCount", false),
                      kEvActionExecute,
                      TComEventHandler::Bind<&TBrowserRecordCount::hnd_Execute>(this));
  As<TTBXJoiner>(FindComponentByName(frame_, "TBXJoiner_RecordCount", false))
      ->SetTarget(Browser->Menu());
  new ThIdleClient_TimeOut(idleClient_, kRecordCountIdleMs);
  new TIdleProcBlockerOnAsyncReq(idleClient_, Browser->Connection());
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TBrowserRecordCount::~TBrowserRecordCount() {
  // Freed ahead of the early return, since the idle client is owned here whether or not the frame
  // is still alive.
  FreeObject(idleClient_);
  if (frame_ == nullptr) return;
  // Unhooked first; otherwise freeing the frame would call hnd_FrameFree on an object already
  // being destroyed.
  RemoveEventHandler(frame_, kEvBeforeFree,
                     TComEventHandler::Bind<&TBrowserRecordCount::hnd_FrameFree>(this));
  FreeObject(frame_);
}

void TBrowserRecordCount::hnd_FrameFree(TComEvent&) { frame_ = nullptr; }

void TBrowserRecordCount::hnd_Execute(TComEvent& event) {
  browser_->CalcRecordCount();
  event.Handled = true;
}

void TBrowserRecordCount::IdleCount() { browser_->IdleCalcRecordCount(); }
