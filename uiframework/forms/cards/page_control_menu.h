// The menu of a paged card: "Предыдущая вкладка" (Ctrl+PgUp) and
// "Следующая вкладка" (Ctrl+PgDn), from the stored frame, as the popup menu
// of the card's page control "MainPageControl", shown by a right click on
// it. Pages go round: after the last comes the first.
#pragma once

#include "core/bus/sbase_class.h"

class TCustomForm;
class TPageControl;
class TPopupMenu;

// The menu frame in this library's resources.
inline constexpr char kPageControlMenuLayout[] = "{F4EE24E6-2FF1-41F5-AF77-98B10BAC619A}";

class TPageControlMenu : public TSBaseClass {
  KALO_CLASS(TPageControlMenu, TSBaseClass)
 public:
  // Dies with PageControl's form (the frame joins it); nobody frees it.
  TPageControlMenu(TCustomForm* Form, TPageControl* PageControl);
  TPageControl* PageControl;
  TPopupMenu* Menu() const { return menu_; }

 private:
  void hnd_Previous(TComEvent& event);
  void hnd_Next(TComEvent& event);
  void hnd_MouseUp(TComEvent& event);
  void SelectNextPage(bool Forward);
  TPopupMenu* menu_;
};

// A TPageControlMenu for the form's "MainPageControl" when that is a page
// control of more than one page; nothing otherwise.
void InstallPageControlMenu(TCustomForm* Form);
