// The browser command "Повторить посылку" of the list of protocolled sends:
// an administrator (access level 0) sends a packed send of a registered
// export type again, for the same period, unless it was repeated before or
// the state system has answered it. The command stands in the submenu
// "Выгрузка" of the browser's menu, from the plug-in's frame, which the
// browser owns. The main program's plug-in says whether prepared exports
// are possible and runs the repeat.
#pragma once

#include "guestdomain/export/export_territory.h"
#include "uiframework/forms/browser/table_browser.h"

class TAction;

inline constexpr char kRepeatExportFrame[] = "{E8BE4086-F86D-4FCB-9C20-24AAB72BD3D0}";
inline constexpr char _SSendCannotBeRepeated[] =
    "Посылка не может быть выгружена, так как была повторно проэкспортирована ранее, или для неё "
    "получен ответ о результатах загрузки в ППО \"Территория\".";

class TRepeatExportToTerritoryPlugIn : public TTableBrowserPlugIn {
  KALO_CLASS(TRepeatExportToTerritoryPlugIn, TTableBrowserPlugIn)
 public:
  // Loads the frame into the browser and takes over its action.
  explicit TRepeatExportToTerritoryPlugIn(TTableBrowserConnector* Connector);

  // The user's access level is 0 and the browser's current send is of a
  // registered export type.
  bool IsMenuItemActive() const;
  TAction* Action() const { return action_; }

 protected:
  virtual bool CanRepeatExport() = 0;
  // Runs the export that repeats the send Params names.
  virtual void RepeatExport(const TExportToTerritoryParams& Params) = 0;

 private:
  void hnd_Action_Update(TComEvent& Event);
  // The send read afresh by its record identifier; refused with a warning
  // when a row of its type's protocol table has "ДатаОбраб" filled.
  void hnd_ActionExecute_RepeatExportToTerritory(TComEvent& Event);

  TAction* action_ = nullptr;
};
