/*
 * Attaches a plug-in to a table browser while it is being prepared, provided its connection has an
 * authorization. The plug-in walks the browser's menu, hides items and disables actions by right,
 * and puts its own handlers on the actions it meets, so that a later update or execution checks
 * the right again. A walk runs at construction, at idle time and before the grid's context menu
 * opens. The set of guarded actions ties these together: it keeps repeated walks from installing
 * handlers twice and tells the destructor where to remove them.
 */
#include "uiframework/forms/shell/browser_rights.h"

#include <set>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "platform/os/ticks.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"

namespace {

class TBrowserRightsPlugIn : public TTableBrowserPlugIn {
  KALO_CLASS(TBrowserRightsPlugIn, TTableBrowserPlugIn)
 public:
  TBrowserRightsPlugIn(TTableBrowserConnector* Connector, TAuthorization* Authorization)
      : TTableBrowserPlugIn(Connector), authorization_(Authorization) {
    idleClient_ = new TIdleClient(GetIdleManager(get_Browser()),
                                  TIdleMethod::Bind<&TBrowserRightsPlugIn::IdleApply>(this));
    InstallEventHandler(get_Browser()->Grid(), kEvControlContextPopup,
                        TComEventHandler::Bind<&TBrowserRightsPlugIn::hnd_Popup>(this));
    Apply();
  }

 protected:
  // The idle client goes first, so that no further pass starts while the handlers come off.
  // Actions can outlive the plug-in, and a handler left on one would be bound to a freed object.
  ~TBrowserRightsPlugIn() override {
    FreeObject(idleClient_);
    RemoveEventHandler(get_Browser()->Grid(), kEvControlContextPopup,
                       TComEventHandler::Bind<&TBrowserRightsPlugIn::hnd_Popup>(this));
    for (TSAction* action : guarded_) Guard(action, false);
  }

 private:
  bool HasRight(TSAction* Action) {
    return TTableRight::GetRight(authorization_, get_Browser()->TableName(), Action->ID());
  }

  // Walks the menu, submenus included: an item of an action the user has
  // no right of is hidden and its action disabled.
  void Apply() { ApplyTo(get_Browser()->Menu()->Items()); }
  void ApplyTo(TMenuItem* Root) {
    for (int i = 0; i < Root->Count(); ++i) {
      TMenuItem* item = Root->Items(i);
      // Submenus are entered before the checks below, since an item that only opens a submenu may
      // have no action and would be skipped.
      ApplyTo(item);
      auto* action = As<TSAction>(item->Action());
      if (action == nullptr || action->ID().empty()) continue;
      // The insertion succeeds only for an action not met before. Passes repeat and two items may
      // share one action, yet its handlers are installed once.
      if (guarded_.insert(action).second) Guard(action, true);
      const bool allowed = HasRight(action);
      // The action first: a change of it shows the item again.
      if (!allowed) action->SetEnabled(false);
      item->SetVisible(allowed);
    }
  }

  void Guard(TSAction* Action, bool Install) {
    SetupEventHandler(Action, kEvActionUpdate,
                      TComEventHandler::Bind<&TBrowserRightsPlugIn::hnd_Update>(this), Install);
    SetupEventHandler(Action, kEvActionExecute,
                      TComEventHandler::Bind<&TBrowserRightsPlugIn::hnd_Execute>(this), Install);
    SetupEventHandler(Action, kEvBeforeFree,
                      TComEventHandler::Bind<&TBrowserRightsPlugIn::hnd_ActionFree>(this), Install);
  }

  void IdleApply() {
    Apply();
    // Rights change only with a new login: a pass now and then suffices.
    idleClient_->Wait(os::TickCount() + kIdlePeriodMs);
  }

  // The rights are applied before the event is passed on, so the menu that then opens already
  // reflects them.
  void hnd_Popup(TComEvent& event) {
    Apply();
    PassEvent(event);
  }

  // The others decide first; a missing right has the last word.
  void hnd_Update(TComEvent& event) {
    PassEvent(event);
    auto* action = As<TSAction>(EventObject(event));
    if (!HasRight(action)) action->SetEnabled(false);
  }

  void hnd_Execute(TComEvent& event) {
    if (HasRight(As<TSAction>(EventObject(event)))) return;
    event.Handled = true;
  }

  // A dying action must leave the set, or the destructor would touch a freed pointer and a new
  // action at the same address would pass for guarded.
  void hnd_ActionFree(TComEvent& event) { guarded_.erase(As<TSAction>(EventObject(event))); }

  static constexpr uint64_t kIdlePeriodMs = 1000;
  TAuthorization* authorization_;
  TIdleClient* idleClient_;
  std::set<TSAction*> guarded_;
};

void AttachRights(void*, TComEvent& event) {
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(event.Data)->Connector;
  TAuthorization* authorization = nullptr;
  if (TryGetAuthorization(connector->Browser->Connection(), authorization))
    new TBrowserRightsPlugIn(connector, authorization);
}

const TComEventHandler kAttachRights = ProcToEventHandler(&AttachRights);

}  // namespace

void InstallBrowserTableRights(bool Install) {
  SetupAppEventHandler(kEvTableBrowserPrepare, kAttachRights, Install);
}
