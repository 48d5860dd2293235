// The export commands' choices before any run: the hotel's registration
// while no company id is stored (no period asked), and nothing exported
// while the configuration's required fields are not filled.
#include "app/exchange/export_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/exchange/predreg_csv_import.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/workspace_slots.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/forms/export_dates_dialog.h"
#include "tests/app/exchange/kalo_export_standin.h"
#include "tests/guestdomain/forms/packager_fixture.h"
#include "tests/support/file_bytes.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/library_start.h"

// Qt's headers after Python's: Qt defines "slots", a name Python uses.
#include "platform/widgets/forms.h"
#include "tests/support/modal_script.h"

namespace {

using testsupport::ReadFile;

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

// The tables the configuration's required fields point at, beside the
// export's, the packager's and the registrations'.
void DescribeConfiguredTables(TSchemaDef* d) {
  using ksttest::demo::AddDemoTable;
  using ksttest::demo::kInput;
  constexpr uint32_t kKey = kSfPrimaryKey | kSfShowInDetails;
  // The packager's tables too: the period dialog starts where the last
  // packed send ended.
  packagertest::DescribePackagerTables(d);
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  AddDemoTable(d, "S_FMS", "Подразделения МВД",
               {{"КодОргФМС", "Подразделение МВД", indLongInt, 11, kKey},
                {"НеВыбВКонф", "Не выбирать в конфигурации", indBoolean, 1, kInput}});
  AddDemoTable(d, "S_EXPSPL", "Режимы формирования посылки",
               {{"КодРежПос", "Режим формирования посылки", indByte, 3, kKey}});
  AddDemoTable(d, "S_EXPMOD", "Режимы выгрузки",
               {{"КодРежВыгр", "Режим выгрузки", indByte, 3, kKey}});
  AddDemoTable(d, "ADDR_REG", "Адреса гостиницы",
               {{"КодАдрРег", "Код адреса гостиницы", indLongInt, 11, kKey},
                {"КодАдреса", "Адрес", indLongInt, 11, kInput},
                {"КодАктуал", "Актуальность", indByte, 3, kInput}});
}

// The program's answer to the configuration dialog, as its wiring installs
// it above the framework's default: asked, handled, not saved.
struct ConfigureDialogAnswer {
  static inline int asked = 0;
  static void Answer(void*, TComEvent& Event) {
    ++asked;
    static_cast<TEvent_ConfigureDialog*>(Event.Data)->Result = false;
    Event.Handled = true;
  }
};

// A hotel whose configuration is complete.
class ConfiguredExportCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Application();
    StartTarqCommon();  // the framework's classes, which the period dialog's form streams
    fx_.WritePackage(exporttest::PackageInit("1.60.0"), kalotest::kKaloPackageMain);
    SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineKaloConfigFields), true);
    SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), true);
    ConfigureDialogAnswer::asked = 0;
    SetupAppEventHandler(kEvConfigureDialog, ProcToEventHandler(&ConfigureDialogAnswer::Answer),
                         true);
    InitConfigure();
    const int32_t host = Add("HOSTSIDE", {{"КодДокум", 9}, {"КодАктЗап", 1}}, "КодПрСтор");
    const int32_t company = Add("COMPANY", {{"КодАктЗап", 1}}, "КодОрганиз");
    Add("S_FMS", {{"КодОргФМС", 7}, {"НеВыбВКонф", false}});
    Add("S_EXPSPL", {{"КодРежПос", 1}});
    Add("S_EXPMOD", {{"КодРежВыгр", 2}});
    Add("ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 40}, {"КодАктуал", 1}});
    for (auto [name, value] :
         {std::pair{kCfgHostSide, host}, {kCfgCompany, company}, {kCfgFmsOrgan, 7}}) {
      SetDefaults(name, &value);
    }
    ASSERT_TRUE(MissingConfigItems(fx_.C()).empty());
  }
  void TearDown() override {
    DoneConfigure();
    SetupAppEventHandler(kEvConfigureDialog, ProcToEventHandler(&ConfigureDialogAnswer::Answer),
                         false);
    SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), false);
    SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineKaloConfigFields), false);
    StopTarqCommon();
  }
  // A new row; the value of its KeyField (the engine may assign it).
  int32_t Add(const char* table, const std::vector<std::pair<const char*, Variant>>& values,
              const char* keyField = nullptr) {
    Owned<TMeridDB_Table> rows(fx_.C()->OpenDataSet(table, true));
    rows->Append();
    for (const auto& [field, value] : values) rows->FieldByName(field)->SetValue(value);
    rows->Post();
    return keyField != nullptr ? rows->FieldByName(keyField)->AsInteger() : 0;
  }

  exporttest::Fixture fx_{DescribeConfiguredTables};
};

TEST_F(ConfiguredExportCommands, WithoutACompanyIdTheHotelIsRegisteredWithoutAPeriod) {
  std::vector<std::string> shown;
  ModalScript windows({[&shown](TCustomForm* form) {
    shown.push_back(form->Caption());
    form->SetModalResult(mrCancel);
  }});
  RunExportToTerritory(fx_.C());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ReadFile(fx_.Trace()), "hotel 0 0 0 0\n");
}

TEST_F(ConfiguredExportCommands, AMissingItemIsReportedAndNothingIsExported) {
  {
    // The hotel's address is no longer the actual one.
    Owned<TDataSet> address(SelectByReqStr(fx_.C(), "ADDR_REG", ""));
    address->Edit();
    address->FieldByName("КодАктуал")->SetAsInteger(0);
    address->Post();
  }
  exporttest::gBoxes.clear();
  RunExportToTerritory(fx_.C());
  ASSERT_EQ(exporttest::gBoxes.size(), 1u) << "the user is told what is missing";
  EXPECT_NE(exporttest::gBoxes[0].find(_SHostAddressMissing), std::string::npos)
      << exporttest::gBoxes[0];
  EXPECT_EQ(ConfigureDialogAnswer::asked, 1) << "and the configuration dialog is opened";
  EXPECT_FALSE(std::filesystem::exists(fx_.Trace())) << "the package never ran";
}

TEST_F(ConfiguredExportCommands, WithACompanyIdTheConfirmedPeriodsRegistrationsAreExported) {
  WriteStringSettingToDB(fx_.C(), "ppo_t.company_id", "1234567");
  // Registered today: inside the period the dialog offers (from the first day
  // of the year, there being no packed send yet, to now).
  const TDateTime registered = DatePartOf(Now());
  Add("REGISTRY", {{"N регистр", 1}, {"ДатаРегист", registered}});
  std::vector<std::string> shown;
  auto ok = [&shown](TCustomForm* form) {
    shown.push_back(form->Caption());
    form->SetModalResult(mrOk);
  };
  ModalScript windows({ok, ok, ok});
  RunExportToTerritory(fx_.C());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], kExportDatesCaption);
  EXPECT_EQ(ReadFile(fx_.Trace()),
            "ExportMigCase False\nExportEditMigCase False\nExportUnregMigCase False\n"
            "ExportForm5Case False\n");
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(fx_.Root() / "EXPORT"))
    files.push_back(e.path().filename());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("MigCs", 0), 0u) << files[0];
}

TEST_F(ExportCommands, TheProgramsStartRegistersBothCommands) {
  RegisterExportCommandSlots();
  EXPECT_NE(FindCommandSlot(kRunExportToTerritorySlot), nullptr);
  EXPECT_NE(FindCommandSlot(kExportHotelToTerritorySlot), nullptr);
  EXPECT_NE(FindCommandSlot(kImportPredRegCSVSlot), nullptr);
  UnregisterExportCommandSlots();
}

}  // namespace
