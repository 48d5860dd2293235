/*
 * Joins program file name, computer name and addresses with semicolons; the parameterless form
 * collects these facts from the system.
 */
#include "dbui/settings/workstation_info.h"

#include <algorithm>
#include <filesystem>

#include "platform/os/host.h"
#include "platform/os/process_info.h"

std::string GetWorkStationInfo() {
  return WorkStationInfo(os::ProgramPath(), os::HostName(), os::NetworkAddresses());
}

std::string WorkStationInfo(const std::string& ProgramPath, const std::string& ComputerName,
                            std::vector<std::string> Addresses) {
  // Sorting the by-value copy makes the line independent of the order in which addresses arrive.
  std::sort(Addresses.begin(), Addresses.end());
  std::string out = std::filesystem::path(ProgramPath).filename().string() + ";" + ComputerName;
  for (const std::string& address : Addresses) out += ";" + address;
  return out;
}
