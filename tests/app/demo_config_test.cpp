// The demo's part of the configuration: the clock check at log-in is off
// while the demo runs, and the station's own saved choice of it is neither
// taken over by the demo nor overwritten from it.
#include "app/demo_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/demo_guests.h"
#include "app/workspace/kalo_config.h"
#include "core/bus/bus.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/cnf_file.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/fconfig.h"

namespace {

uint8_t ClockCheck() {
  uint8_t value = 0xFF;
  GetDefaults(kCfgControlLogInTime, &value);
  return value;
}

void SetClockCheck(uint8_t Value) { SetDefaults(kCfgControlLogInTime, &Value); }

TEST(DemoConfiguration, HoldsTheClockCheckOffAndLeavesTheStationsSavedChoiceAlone) {
  TempDir dir;
  const std::string file = dir / "kalo.cnf";
  InstallCnfDef(true);
  // The station has saved the check on; the framework's default is on too.
  InitConfigure();
  ASSERT_EQ(ClockCheck(), 1);
  WriteParameters(file);

  InstallDemoConfiguration(true);
  InitConfigure();
  ReadParameters(file);
  EXPECT_EQ(ClockCheck(), 0) << "the station's saved value is not read in the demo";
  // The demo's settings saved (as its configuration dialog does): the
  // demo's "off" does not reach the station's file.
  WriteParameters(file);
  InstallDemoConfiguration(false);

  InitConfigure();
  SetClockCheck(0);
  ReadParameters(file);
  EXPECT_EQ(ClockCheck(), 1) << "the station's file still holds its own choice";
  DoneConfigure();
  InstallCnfDef(false);
}

int32_t ConfigInteger(const char* Name) {
  int32_t value = -1;
  GetDefaults(Name, &value);
  return value;
}

// The hotel's records the configuration names are the demo's own while it
// runs; the station's saved choices stay in its file for other databases.
TEST(DemoConfiguration, NamesTheDemosHotelRecordsAndLeavesTheStationsSavedChoicesAlone) {
  TempDir dir;
  const std::string file = dir / "kalo.cnf";
  InstallCnfDef(true);
  SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineKaloConfigFields), true);
  SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), true);
  InitConfigure();
  for (const char* name : {kCfgHostSide, kCfgCompany, kCfgFmsOrgan}) {
    const int32_t stations = 7;
    SetDefaults(name, &stations);
  }
  WriteParameters(file);

  InstallDemoConfiguration(true);
  InitConfigure();
  ReadParameters(file);
  EXPECT_EQ(ConfigInteger(kCfgHostSide), kDemoHostSide);
  EXPECT_EQ(ConfigInteger(kCfgCompany), kDemoCompany);
  EXPECT_EQ(ConfigInteger(kCfgFmsOrgan), kDemoFmsUnit);
  WriteParameters(file);
  InstallDemoConfiguration(false);

  InitConfigure();
  ReadParameters(file);
  for (const char* name : {kCfgHostSide, kCfgCompany, kCfgFmsOrgan})
    EXPECT_EQ(ConfigInteger(name), 7) << name;
  DoneConfigure();
  SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), false);
  SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineKaloConfigFields), false);
  InstallCnfDef(false);
}

}  // namespace
