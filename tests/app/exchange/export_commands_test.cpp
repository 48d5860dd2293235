// The export commands' choices before any run: the hotel's registration
// while no company id is stored (no period asked), and nothing exported
// while the configuration's required fields are not filled.
#include "app/exchange/export_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/workspace/workspace_slots.h"
#include "dbui/settings/ks_settings.h"
#include "tests/app/exchange/kalo_export_standin.h"

// Qt's headers after Python's: Qt defines "slots", a name Python uses.
#include "platform/widgets/forms.h"
#include "tests/support/modal_script.h"

namespace {

class ExportCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Application();  // the windows' application, which a shown window needs
    fx_.WritePackage(exporttest::PackageInit("1.60.0"), kalotest::kKaloPackageMain);
  }
  exporttest::Fixture fx_;
};

TEST_F(ExportCommands, WithoutACompanyIdNoPeriodIsAskedAndWithoutConfigurationNothingRuns) {
  std::vector<std::string> shown;
  auto answer = [&shown](TCustomForm* form) {
    shown.push_back(form->Caption());
    form->SetModalResult(mrOk);
  };
  {
    ModalScript windows({answer, answer});
    RunExportToTerritory(fx_.C());
    EXPECT_TRUE(shown.empty()) << "no period is asked, and the hotel's run needs the configuration";
  }
  {
    ModalScript windows({answer, answer});
    TExportToTerritoryParams params;
    ExportRegistrationsToTerritory(fx_.C(), params);
    ExportHotelToTerritory(fx_.C());
  }
  // Only the warning that the outside signer is missing.
  EXPECT_EQ(shown, std::vector<std::string>{"Внимание!"});
  EXPECT_FALSE(std::filesystem::exists(fx_.Trace())) << "the package never ran";
  EXPECT_FALSE(std::filesystem::exists(fx_.Root() / "EXPORT")) << "nothing was exported";
}

TEST_F(ExportCommands, TheProgramsStartRegistersBothCommands) {
  RegisterExportCommandSlots();
  EXPECT_NE(FindCommandSlot(kRunExportToTerritorySlot), nullptr);
  EXPECT_NE(FindCommandSlot(kExportHotelToTerritorySlot), nullptr);
  UnregisterCommandSlot(kRunExportToTerritorySlot);
  UnregisterCommandSlot(kExportHotelToTerritorySlot);
}

}  // namespace
