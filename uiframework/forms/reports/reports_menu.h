// The reports menu: a menu module that creates a report, opens a report
// file or opens a report from the desk-menu storage, each in the report
// designer. A report kept in the storage with its output template opens so
// that saving writes their archive again. A program derives its own menu
// from this one with its own layout, which must hold the same actions and
// a joiner.
#pragma once

#include <string>

#include "uiframework/forms/shell/menu_modules.h"

inline constexpr char kReportsMenuLayout[] = "{7C76D477-A48F-4E97-AA61-6CD806FCF2D5}";

class TReportsMenu : public TMenuWithConnection {
  KALO_CLASS(TReportsMenu, TMenuWithConnection)
 public:
  // Without a desk-menu storage the storage action is disabled and hidden
  // (a layout without it raises).
  explicit TReportsMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;

  // "\rReports_RWF_Create\rReports_RWF_Open\r", and
  // "Reports_RWF_OpenFromStorage\r" when a storage is available.
  static std::string ReportsKnownActions();

 protected:
  // A program's menu: its own layout in its own module, root class
  // RootClass.
  TReportsMenu(TComponent* AOwner, TModuleHandle Module, const std::string& ClassId,
               const std::string& RootClass);

 private:
  void Setup();
  void OpenFromFile();
  void OpenFromStorage();
};
