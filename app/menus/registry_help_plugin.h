// The help on the designations of a registrations' list: a small frame at
// the right of the browser's bottom panel whose button opens the help file
// at the topic of the list's colours and marks.
#pragma once

#include <cstdint>

#include "uiframework/forms/browser/table_browser.h"

class TAction;

inline constexpr char kRegistryHelpFrame[] = "{13CFD516-B166-44B2-9ECB-1F3C05F9DEB8}";
inline constexpr int32_t kRegistryHelpTopic = 1000105;

class TShowRegistryHelpPlugin : public TTableBrowserPlugIn {
  KALO_CLASS(TShowRegistryHelpPlugin, TTableBrowserPlugIn)
 public:
  explicit TShowRegistryHelpPlugin(TTableBrowserConnector* Connector);

 private:
  void ButtonClick(TObject* Sender);
  void hnd_Execute(TComEvent& Event);
  TAction* action_ = nullptr;
};
