// The one-line description of this working station that the archiver and
// the export write into their logs and settings:
// "program;computer;address;address" (program file name without folder,
// computer name, the station's addresses sorted as text).
#pragma once

#include <string>
#include <vector>

std::string GetWorkStationInfo();
// The description from given facts (addresses in any order).
std::string WorkStationInfo(const std::string& ProgramPath, const std::string& ComputerName,
                            std::vector<std::string> Addresses);
