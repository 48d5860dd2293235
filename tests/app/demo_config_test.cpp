// The demo's part of the configuration: the clock check at log-in is off
// while the demo runs, and the station's own saved choice of it is neither
// taken over by the demo nor overwritten from it.
#include "app/demo_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

}  // namespace
