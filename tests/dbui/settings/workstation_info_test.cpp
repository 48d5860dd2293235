/*
 * Checks that the workstation text joins program name, computer and sorted addresses with
 * semicolons, first on fixed input, then on the running host.
 */
#include "dbui/settings/workstation_info.h"

#include <gtest/gtest.h>

#include "platform/os/host.h"

namespace {

TEST(WorkStationInfo, ProgramNameComputerAndAddressesSortedAsText) {
  EXPECT_EQ(
      WorkStationInfo("/opt/kalo/bin/hotel", "desk1", {"192.168.1.20", "10.0.0.7", "fe80::1"}),
      "hotel;desk1;10.0.0.7;192.168.1.20;fe80::1");
  // Without addresses there is no trailing semicolon.
  EXPECT_EQ(WorkStationInfo("hotel", "desk1", {}), "hotel;desk1");
  const std::string real = GetWorkStationInfo();
  EXPECT_EQ(real.rfind("kalo-tarqks-tests;" + os::HostName(), 0), 0u) << real;
  EXPECT_EQ(real.find(";127.0.0.1"), std::string::npos) << real;
}

}  // namespace
