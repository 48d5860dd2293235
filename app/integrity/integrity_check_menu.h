// `TIntegrityCheckMenu`: the administration menu's command "Проверка
// целостности БД...". It runs at idle time (without processing messages),
// closes every desktop, runs a TIntegrityChecker over the menu's
// connection with the checks and the protocol title the main form gave it,
// and opens the desktops again as they were.
#pragma once

#include <string>

#include "app/integrity/integrity_items.h"
#include "uiframework/forms/shell/menu_modules.h"

inline constexpr char kIntegrityCheckMenuLayout[] = "{A3ED6C7B-42CB-4346-99DC-C9A75E1EC595}";

class TIntegrityCheckMenu : public TMenuWithConnection {
  KALO_CLASS(TIntegrityCheckMenu, TMenuWithConnection)
 public:
  explicit TIntegrityCheckMenu(TComponent* AOwner = nullptr);

  // IntegrityCheck: enabled while the connection is connected.
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;

  void SetCheckItems(const TAbstractIntegrityCheckArray& Classes) { classes_ = Classes; }
  void SetProtocolTitle(const std::string& Title) { title_ = Title; }
  const TAbstractIntegrityCheckArray& CheckItems() const { return classes_; }
  const std::string& ProtocolTitle() const { return title_; }

 private:
  TAbstractIntegrityCheckArray classes_;
  std::string title_;
};
