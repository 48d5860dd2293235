// The menu command that gathers the program's logs for the support service:
// "Архивировать все протоколы <project>" runs the program's log collector
// (the class that answers "HMPMAE9B").
#pragma once

#include <string>

#include "uiframework/forms/shell/menu_modules.h"

inline constexpr char kLogCollectorMenuLayout[] = "{B92F3C3F-A763-4E1C-8E17-E0375A6FD542}";
inline constexpr char _SCollectLogsCommand[] = "Архивировать все протоколы %s";

class TLogCollectorMenu : public TMenuDataModule {
  KALO_CLASS(TLogCollectorMenu, TMenuDataModule)
 public:
  explicit TLogCollectorMenu(TComponent* AOwner = nullptr);
  // "CollectLogs" runs the collector (true); any other name is not handled.
  bool DoActionExecute(const std::string& Name) override;
};
