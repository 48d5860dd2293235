#include "app/sections/addr_reg_actuality.h"

#include "app/workspace/workspace_slots.h"

TAddrRegChangeActualityPlugin::TAddrRegChangeActualityPlugin(TTableBrowserConnector* Connector)
    : TChangeActualityPlugin(Connector) {
  FActualityFieldName = "КодАктуал";
}

namespace {

const bool kRegistered =
    (RegisterEventSlot("TAddrRegChangeActualityPlugin",
                       [](TComEvent& Event) {
                         new TAddrRegChangeActualityPlugin(
                             static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector);
                       }),
     true);

}  // namespace
