// Installing updates on a test database: a start directory, a program folder
// and an update folder of the test's own, packages made with the 7z writer,
// outside programs as shell scripts that record how they were started, the
// program's forced end counted, and the station's installation settings in
// the test's own folder (none until a test writes them), with a publisher's
// key pair made by the test.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/sys/identity.h"
#include "descriptions/file_hash.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/date_time.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/publisher_key.h"
#include "tests/support/settings_schema.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/app_shutdown.h"
#include "uiframework/shell/seven_zip.h"

namespace updatetest {

inline int gShutdowns = 0;

// A shell script that writes its working folder and arguments into Record.
inline std::string RecordingProgram(const std::string& Record) {
  return "#!/bin/sh\n{ pwd; echo \"$@\"; } > '" + Record + ".tmp' && mv '" + Record + ".tmp' '" +
         Record + "'\n";
}

using testsupport::KeyPair;

// Each file of Folder (not below it) with its size and digest.
inline std::map<std::string, std::string> FolderListing(const std::string& Folder) {
  std::map<std::string, std::string> listing;
  for (const auto& entry : std::filesystem::directory_iterator(Folder))
    if (entry.is_regular_file())
      listing[entry.path().filename()] =
          std::to_string(entry.file_size()) + " " + GetFileHash_Hex(entry.path().string());
  return listing;
}

class UpdateFixture : public ::testing::Test {
 protected:
  UpdateFixture() {
    savedStart_ = StartDirectory;
    StartDirectory = Path("start");
    gShutdowns = 0;
    savedShutdown_ = SetForceAppShutdownProc([](TCustomConnection*) { ++gShutdowns; });
  }
  ~UpdateFixture() override {
    SetForceAppShutdownProc(savedShutdown_);
    StartDirectory = savedStart_;
  }

  // The program's clock stands on 15 June 2026 at noon UTC: every update
  // stamp of these tests (packages, downloads, the database's update) is
  // dated before it, whatever the day of the run.
  os::ManualWallClock wall_{int64_t{1781524800} * 1000000000};
  os::ScopedWallClock scopedWall_{&wall_};
  // The days before the clock on which the tests' updates are dated.
  static constexpr int kEarlier = 165, kLater = 134;
  // An update stamp Days before the program's clock in Format (the
  // packages' "dd.mm.yyyy", with "hh:nn:ss", or "/" between the date's
  // parts as the database writes it), so that no test names a day.
  static std::string Stamp(int Days, const char* Format = "dd.mm.yyyy") {
    return FormatDateTime(Format, Now() - Days);
  }
  // The line of a package's parameters that dates it.
  static std::string Dated(int Days, const char* Format = "dd.mm.yyyy") {
    return "update.date_time=" + Stamp(Days, Format) + "\r\n";
  }

  // The station's installation settings.
  void Install(const std::string& Key, const std::string& Type = "",
               const std::string& DownloadDir = "") {
    settings_.Write(Key, Type, DownloadDir);
  }

  // A folder below the test's root, made when missing.
  std::string Path(const std::string& name) {
    std::filesystem::create_directories(root_ / name);
    return root_ / name;
  }
  void Package(const std::string& file, const std::string& params,
               const std::vector<std::pair<std::string, std::string>>& items = {}) {
    Owned<TSevenZipOutArchive> out = CreateOutArchiveWrapper(kSevenZipFormatClass);
    out->AddItem("params.ini", std::string("[PARAMETERS]\r\n") + params);
    for (const auto& [name, data] : items) out->AddItem(name, data);
    out->SaveToFile(file);
  }
  void Executable(const std::string& file, const std::string& text) {
    testsupport::WriteFile(file, text);
    chmod(file.c_str(), 0755);
  }
  // The record a started program wrote, once it is there (at most 10 s).
  std::string AwaitRecord(const std::string& file) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i) usleep(10000);
    return testsupport::ReadFile(file);
  }

  TempDir root_;
  EngineConnection db_{DescribeSettingsTable};
  KeyPair publisher_;
  testsupport::ScopedInstallationSettings settings_{root_.path()};

 private:
  std::string savedStart_;
  TForceAppShutdownProc savedShutdown_;
};

}  // namespace updatetest
