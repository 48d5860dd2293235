// "Изменить актуальность" in the lists of the hotel's own addresses.
#pragma once

#include "guestdomain/forms/change_actuality_plugin.h"

class TAddrRegChangeActualityPlugin : public TChangeActualityPlugin {
  KALO_CLASS(TAddrRegChangeActualityPlugin, TChangeActualityPlugin)
 public:
  // Connector's browser shows "ADDR_REG"; dies with the connector.
  explicit TAddrRegChangeActualityPlugin(TTableBrowserConnector* Connector);
};
