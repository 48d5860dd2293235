// The layout plug-in of a table browser: the submenu "Представление" of the
// browser's popup menu with "Сохранить" and "Загрузить" for the two kinds of
// list layout, "View" (browsing) and "Choice" (choosing from a list). The
// command "Изменить..." of the view settings moves into that submenu. Made
// by the handler of kEvTableBrowserPrepare (layout_manager.h) for browsers
// whose connection stores layouts; lives as long as the browser's plug-in
// connector.
#pragma once

#include <string>

#include "core/refs/safe_ref.h"
#include "uiframework/forms/browser/table_browser.h"

class TMenuItem;

// The plug-in's menu frame in this library's resources.
inline constexpr char kLayoutPlugInFrame[] = "{59D0FBA1-F548-4101-83FF-E03040F6BF27}";

inline constexpr char _SChangeViewCaption[] = "Изменить...";

class TLayoutPlugIn : public TTableBrowserPlugIn {
  KALO_CLASS(TLayoutPlugIn, TTableBrowserPlugIn)
 public:
  // Loads the frame into the browser and joins its submenu to the popup
  // menu before "TBXItem_commands_ChangeView".
  explicit TLayoutPlugIn(TTableBrowserConnector* Connector);
  // Frees the frame; the view item goes back where it was first, so the
  // browser's menu outlives the plug-in whole.
  ~TLayoutPlugIn() override;

  // Asks, then stores the browser's current layout of the kind.
  void SaveLayout(bool Choice);
  // Asks, then applies the stored layout of the kind (no fallback from
  // Choice to View); warns when there is none.
  void LoadLayout(bool Choice);

 private:
  void hnd_Save(TComEvent&) { SaveLayout(false); }
  void hnd_SaveChoice(TComEvent&) { SaveLayout(true); }
  void hnd_Load(TComEvent&) { LoadLayout(false); }
  void hnd_LoadChoice(TComEvent&) { LoadLayout(true); }
  // The frame goes (with the browser or the plug-in): the view item leaves
  // the submenu before the joiner frees it.
  void hnd_FrameFree(TComEvent& event);
  void RestoreChangeView();

  TComponent* frame_ = nullptr;
  TMenuItem* changeView_ = nullptr;
  Owned<TSafeRef> viewParent_;  // watches the item's first parent
  int viewIndex_ = 0;
  std::string viewCaption_;
};
