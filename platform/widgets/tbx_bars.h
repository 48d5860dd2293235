// The toolbar pack's dock, status bar and popup menu, standing on the plain
// panel, status bar and popup menu: the main form's stored layout names
// them, and the framework finds them by name and by these bases.
#pragma once

#include "platform/widgets/comctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"

// The strip that toolbars stand in (the main menu's bar, the clock); drawn
// without a bevel.
class TTBXDock : public TPanel {
  KALO_CLASS(TTBXDock, TPanel)
 public:
  TTBXDock() : TTBXDock(nullptr) {}
  explicit TTBXDock(TComponent* AOwner);
};

class TTBXStatusBar : public TStatusBar {
  KALO_CLASS(TTBXStatusBar, TStatusBar)
 public:
  TTBXStatusBar() : TTBXStatusBar(nullptr) {}
  explicit TTBXStatusBar(TComponent* AOwner) : TStatusBar(AOwner) {}
};

class TTBXPopupMenu : public TPopupMenu {
  KALO_CLASS(TTBXPopupMenu, TPopupMenu)
 public:
  TTBXPopupMenu() : TTBXPopupMenu(nullptr) {}
  explicit TTBXPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {}
};
