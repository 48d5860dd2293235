// The main menu's command of the scans cleaner, beside the database's
// packing: enabled for an administrator (access level 0) while a database
// is open, it opens the cleaner's dialog.
#pragma once

#include "uiframework/forms/shell/menu_modules.h"

inline constexpr char kScansCleanerMenuLayout[] = "{25D90267-AAC6-4EF2-9E26-C704462C2FD1}";

class TScansCleanerMenu : public TMenuWithConnection {
  KALO_CLASS(TScansCleanerMenu, TMenuWithConnection)
 public:
  explicit TScansCleanerMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;
};
