#include "app/workspace/main_menus.h"

#include "app/integrity/integrity_check_menu.h"
#include "app/workspace/app_module.h"
#include "platform/rtl/format.h"
#include "platform/widgets/tb_items.h"
#include "uiframework/forms/shell/menu_modules.h"

namespace {

constexpr auto kModule = TMenuJoinKind::Module;
constexpr auto kLabel = TMenuJoinKind::Label;
constexpr auto kSeparator = TMenuJoinKind::Separator;

TMenuItem* FindAnchor(TTBXToolbar* Bar, const std::string& Name) {
  TMenuItem* item = nullptr;
  return FindTbxItemByName(Bar->Items(), Name, item) ? item : nullptr;
}

// The integrity check's three checks in their order, and its protocol's
// title.
void SetupIntegrityChecks(TMenuDataModule* Module) {
  auto* menu = As<TIntegrityCheckMenu>(Module);
  if (menu == nullptr) return;
  menu->SetCheckItems({TIntegrityCheck_CorrectDef::StaticClass(),
                       TIntegrityCheck_CheckReferences::StaticClass(),
                       TIntegrityCheck_CheckNullKeys::StaticClass()});
  menu->SetProtocolTitle("Протокол проверки семантической целостности БД проекта \"Кало\"");
}

TMenuDataModule* CreateModule(TComponent* Owner, const std::string& ClassName) {
  TClass cls = GetClass(ClassName);
  if (cls == nullptr || !cls->InheritsFrom(TMenuDataModule::StaticClass())) return nullptr;
  auto* module = static_cast<TMenuDataModule*>(cls->CreateInstance());
  Owner->InsertComponent(module);
  return module;
}

}  // namespace

TKaloServiceMenu::TKaloServiceMenu(TComponent* AOwner)
    : TServiceMenu(AOwner, KaloAppModule(), kKaloServiceMenuLayout,
                   "\rService_OpenWorkDir\rService_OpenTable\r", "TKaloServiceMenu") {}

TKaloReportsMenu::TKaloReportsMenu(TComponent* AOwner)
    : TReportsMenu(AOwner, KaloAppModule(), kKaloReportsMenuLayout, "TKaloReportsMenu") {}

const std::vector<TMenuJoin>& MainMenuJoins() {
  static const std::vector<TMenuJoin> joins = {
      {kModule, "TAdminMenu", "SubmenuItem_Help", std::nullopt},
      {kModule, "TKaloServiceMenu", "SubmenuItem_Help", std::nullopt},
      {kModule, "TFileMenu", "SubmenuItem_Help", std::nullopt},
      {kModule, "TWindowsMenu", "SubmenuItem_Help", std::nullopt},
      {kModule, "TReglamentMenu", "SubmenuItem_FMS", Add_After},
      {kModule, "TDeleteCompanyIdMenu", "Item_Compress", Add_After},
      {kModule, "TScansCleanerMenu", "Item_Compress", Add_After},
      {kModule, "TIntegrityCheckMenu", "Item_Compress", Add_After},
      {kLabel, "Тех. поддержка", "Item_OpenWorkDir", Add_Before},
      {kSeparator, "", "Item_OpenWorkDir", Add_After},
      {kModule, "TKSMiscMenu", "Item_OpenWorkDir", Add_After},
      {kModule, "TArchivationMenu", "Item_OpenWorkDir", Add_After},
      {kLabel, "Работа с %s", "Item_OpenWorkDir", Add_After},
      {kModule, "TTechSupportMenu", "Item_OpenWorkDir", Add_After},
      {kModule, "TSystemInfoMenu", "Item_OpenWorkDir", Add_After},
      {kModule, "TLogCollectorMenu", "Item_OpenWorkDir", Add_After},
      {kModule, "TShowLogMenu", "Item_OpenWorkDir", Add_After},
      {kModule, "TConfigMenu", "Item_OpenTable", Add_After},
      {kModule, "TDBParamsMenu", "Item_ProgramOptions", Add_After},
      // The configuration tree editor opens the station's settings file and
      // the database's registry tables, so it stands with the settings.
      {kModule, "TRegEditMenu", "Item_Save", Add_After},
      {kModule, "TKaloReportsMenu", "Item_OpenTable", Add_After},
      {kLabel, "Руководство пользователя", "Item_Help_Contents", Add_Before},
      {kModule, "TKaloHelpMenu", "Item_Help_Contents", Add_After},
      {kModule, "TKaloInstructionsMenu", "Item_Help_About", Add_Before},
      {kLabel, "Сведения о %s", "Item_Help_About", Add_Before},
      {kModule, "TKaloInstallationDetailsMenu", "Item_Help_About", Add_Before},
  };
  return joins;
}

std::vector<TMenuDataModule*> JoinMainMenus(TComponent* Owner, TTBXToolbar* Bar,
                                            const std::string& ProjectName) {
  std::vector<TMenuDataModule*> modules;
  for (const TMenuJoin& join : MainMenuJoins()) {
    // Without its anchor a row would land at an end of the bar.
    if (FindAnchor(Bar, join.Anchor) == nullptr) continue;
    if (join.Kind != kModule) {
      const std::string caption =
          join.Kind == kLabel ? Format(join.Name.c_str(), ProjectName.c_str()) : std::string();
      CreateMenuTuner()->AddSeparator(caption)->MergeIntoAt(Bar, join.Anchor, *join.Mode);
      continue;
    }
    TMenuDataModule* module = CreateModule(Owner, join.Name);
    if (module == nullptr) continue;
    if (join.Mode) {
      module->Setup(join.Anchor, Bar, *join.Mode);
    } else {
      module->Setup(join.Anchor, Bar);
    }
    SetupIntegrityChecks(module);
    modules.push_back(module);
  }
  return modules;
}

namespace {
const bool kServiceRegistered = RegisterClass(TKaloServiceMenu::StaticClass());
const bool kReportsRegistered = RegisterClass(TKaloReportsMenu::StaticClass());
}  // namespace
