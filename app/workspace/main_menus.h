// The main form's menu modules and labels: which groups of commands join
// the main-menu bar, next to which anchor item and how, in creation order.
// A module is found by class name in the class registry, so a module that
// a part of the program builds later joins as soon as its class is
// registered; a row whose class is not registered is left out, and so is a
// row whose anchor item is not on the bar.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "uiframework/forms/reports/reports_menu.h"
#include "uiframework/forms/shell/standard_menus.h"

class TTBXToolbar;

inline constexpr char kKaloServiceMenuLayout[] = "{008EB0AB-CFF9-4937-BDD8-17E69840836A}";
inline constexpr char kKaloReportsMenuLayout[] = "{28492752-34EB-4988-B3B1-2B83087B702F}";

// The service menu with the program's own layout: opening a table and the
// work folder.
class TKaloServiceMenu : public TServiceMenu {
  KALO_CLASS(TKaloServiceMenu, TServiceMenu)
 public:
  explicit TKaloServiceMenu(TComponent* AOwner = nullptr);
};

// The reports menu with the program's own layout.
class TKaloReportsMenu : public TReportsMenu {
  KALO_CLASS(TKaloReportsMenu, TReportsMenu)
 public:
  explicit TKaloReportsMenu(TComponent* AOwner = nullptr);
};

enum class TMenuJoinKind { Module, Label, Separator };

struct TMenuJoin {
  TMenuJoinKind Kind;
  std::string Name;  // the module's class, or the label's caption ("%s": the project)
  std::string Anchor;
  std::optional<tAddMode> Mode;  // none: the module's own layout decides
};

// The 26 rows in creation order.
const std::vector<TMenuJoin>& MainMenuJoins();

// Creates the rows' modules with Owner as owner and joins them and the
// labels into Bar. ProjectName fills the labels' "%s". Returns the modules
// made, in order.
std::vector<TMenuDataModule*> JoinMainMenus(TComponent* Owner, TTBXToolbar* Bar,
                                            const std::string& ProjectName);
