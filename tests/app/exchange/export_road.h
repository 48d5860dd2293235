// The steps of the export's road after the program's export, shared by the
// road below the windows and the clerk's road through them: the stand-in
// signer signs the notifications as they are and writes the plan of the
// sends its packing module reads, and the packages the built packager made
// in "EXP_SAVE" are checked by the outside tools (unzip, xmllint) and the
// independent digest script.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "guestdomain/export/export_types.h"
#include "platform/classes/dataset.h"
#include "platform/os/process.h"
#include "tests/guestdomain/forms/packager_fixture.h"
#include "uiframework/datasets/request_datasets.h"
#include "kalo_test_paths.h"

namespace exportroad {

// The exit code of the program run with the arguments (-1: not started).
inline int RunTool(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  int code = -1;
  if (os::SpawnProcess(argv, os::SpawnOptions(), &pid) != 0) return -1;
  os::WaitProcess(pid, &code);
  return code;
}

// The names in the folder, sorted; none when it does not exist.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The independent script that recomputes a notification's digest.
inline std::string DigestScript() {
  return std::string(KALO_FIXTURES_DIR) + "/../app/exchange/export_digest.py";
}

// "<prepared send> <file prefix>" of each PRJ_PROT row, a line each (the
// export types registered).
inline std::string SendsPlan(TCustomConnection* Connection) {
  std::string plan;
  Owned<TDataSet> sends(SelectByReqStr(Connection, "PRJ_PROT", ""));
  for (sends->First(); !sends->Eof(); sends->Next()) {
    const int32_t type = sends->FieldByName("ТипВыгруз")->AsInteger();
    plan += std::to_string(sends->FieldByName("КодПрВыгр")->AsInteger()) + " " +
            GetDBConstantsByExportTerritoryType(type).FilePrefix + "\n";
  }
  return plan;
}

// The stand-in signer's signing: every notification of ExportDir copied to
// SignedDir as it is, with the plan beside them.
inline void SignNotifications(const std::string& ExportDir, const std::string& SignedDir,
                              const std::string& Plan) {
  std::filesystem::create_directories(SignedDir);
  for (const std::string& name : Names(ExportDir))
    std::filesystem::copy_file(ExportDir + "/" + name, SignedDir + "/" + name);
  packagertest::WriteText(SignedDir + "/sends.txt", Plan);
}

// Checks every package in Root's "EXP_SAVE": the archive by unzip, each
// notification in it (unpacked below Root's "unpacked") by xmllint and the
// digest script. The archives' names.
inline std::vector<std::string> CheckPackages(const std::string& Root) {
  const std::vector<std::string> archives = Names(Root + "/EXP_SAVE");
  for (const std::string& archive : archives) {
    const std::string zip = Root + "/EXP_SAVE/" + archive;
    EXPECT_EQ(RunTool({"unzip", "-tq", zip}), 0) << archive;
    const std::string out = Root + "/unpacked/" + archive;
    std::filesystem::create_directories(out);
    EXPECT_EQ(RunTool({"unzip", "-q", zip, "-d", out}), 0) << archive;
    const std::vector<std::string> inside = Names(out);
    EXPECT_FALSE(inside.empty()) << archive;
    for (const std::string& name : inside) {
      const std::string file = out + "/" + name;
      EXPECT_EQ(RunTool({"xmllint", "--noout", file}), 0) << name;
      EXPECT_EQ(RunTool({"python3", DigestScript(), "--check", file}), 0) << name;
    }
  }
  return archives;
}

}  // namespace exportroad
