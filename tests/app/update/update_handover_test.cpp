#include "app/update/update_handover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/update/global_install_parameters.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "descriptions/common_db_utils.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "tests/app/update/update_fixture.h"
#include "tests/support/shown_messages.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

using updatetest::gShutdowns;

class UpdateHandover : public updatetest::UpdateFixture {
 protected:
  static std::set<std::string> Names(const std::string& Folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
      names.insert(entry.path().filename());
    return names;
  }
};

// The newest package that holds a program provides it, also when an older
// one holds another; what no package holds stays.
TEST_F(UpdateHandover, NewestPackageProvidesEachUpdateProgram) {
  const std::string updates = Path("updates");
  const std::string program = Path("program");
  Package(updates + "/a_kal.upd", Dated(kEarlier),
          {{"db/exe/update.exe", "old update"}, {"db/exe/instadd.dll", "old instadd"}});
  Package(updates + "/b_kal.upd", Dated(kLater) + "prev_" + Dated(kEarlier),
          {{"db/exe/update.exe", "new update"}, {"update.exe", "not in db\\exe"}});
  testsupport::WriteFile(program + "/KaloInstUtils.dll", "kept");
  testsupport::WriteFile(program + "/update.exe", "installed");
  const TUpdateFiles list = AnalyseUpdates(db_.Connection(), updates, "*kal.upd", true);
  RefreshUpdatePrograms(list, updates, program, "KaloInstUtils.dll");
  EXPECT_EQ(testsupport::ReadFile(program + "/update.exe"), "new update");
  EXPECT_EQ(testsupport::ReadFile(program + "/instadd.dll"), "old instadd");
  EXPECT_EQ(testsupport::ReadFile(program + "/KaloInstUtils.dll"), "kept");
  EXPECT_EQ(std::filesystem::status(program + "/update.exe").permissions() &
                std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
}

TEST_F(UpdateHandover, DownloadedPackagesGoToTheUpdateProgramAndTheProgramCloses) {
  const std::string updates = Path("updates");
  const std::string program = Path("program");
  const std::string record = root_ / "update.ran";
  Package(updates + "/a_kal.upd", Dated(kEarlier),
          {{"db/exe/update.exe", updatetest::RecordingProgram(record)}});
  testsupport::WriteFile(program + "/KaloInstUtils.dll", "library");

  // Without "instadd.dll" nothing is written and nothing starts.
  {
    ShownMessages shown(kMbResultNo);
    EXPECT_THROW(
        try {
          InstallDownloadedUpdates(db_.Connection(), program, updates, "", "KaloInstUtils.dll",
                                   "*kal.upd", StartDirectory, "/opt/downloader");
        } catch (const EError& e) {
          EXPECT_EQ(e.Message(), "Не найден DLL instadd.dll.");
          throw;
        },
        EError);
    EXPECT_FALSE(std::filesystem::exists(program + "/update.ini"));
    EXPECT_EQ(gShutdowns, 0);
  }

  testsupport::WriteFile(program + "/instadd.dll", "library");
  ShownMessages shown(kMbResultNo);
  InstallDownloadedUpdates(db_.Connection(), program, updates, "", "KaloInstUtils.dll", "*kal.upd",
                           StartDirectory, "/opt/downloader");
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0], _SBackupQuestion);
  EXPECT_EQ(gShutdowns, 1);
  EXPECT_EQ(AwaitRecord(record), StartDirectory + "\n\n");
  EXPECT_EQ(testsupport::ReadFile(program + "/update.ini"),
            "[PARAMETERS]\r\n"
            "UpdateFilePath=" +
                updates + "\r\n" + "SrcDBDir=" + DatabaseFolder(db_.Connection()) + "\r\n" +
                "ClientDir=" + StartDirectory + "\r\n" + "ExeDir=\r\n" + "TempDir=" +
                GetLocalDir("TEMP") + "\r\n" + "NetAddr=" + std::to_string(GetProjectId()) +
                "\r\n" + "DownloaderDir=/opt/downloader\r\n");
}

TEST_F(UpdateHandover, SetupProgramTakesItsParametersAndTheSwitch) {
  const std::string downloads = Path("downloads");
  const std::string record = root_ / "setup.ran";
  Executable(downloads + "/setup.exe", updatetest::RecordingProgram(record));
  ShownMessages shown(kMbResultNo);
  RunSetupUpdate(db_.Connection(), downloads + "/setup.exe", root_ / "db", root_ / "tmp", "");
  EXPECT_EQ(AwaitRecord(record), StartDirectory + "\n/AUTOUPDATE\n");
  EXPECT_EQ(gShutdowns, 1);
  EXPECT_EQ(testsupport::ReadFile(downloads + "/setup_params.ini"),
            "[PARAMETERS]\r\ndb_dir=" + (root_ / "db/") + "\r\ntmp_dir=" + (root_ / "tmp") +
                "\r\ndownloader_dir=\r\n");
}

// A missing library, and a cancel of the closing question, leave the program
// folder byte for byte as it was: the programs wait in the temporary folder
// until the user agreed.
TEST_F(UpdateHandover, NothingIsCopiedBeforeTheChecksAndTheQuestion) {
  const std::string updates = Path("updates");
  const std::string program = Path("program");
  const std::string record = root_ / "update.ran";
  Package(updates + "/a_kal.upd", Dated(kEarlier),
          {{"db/exe/update.exe", updatetest::RecordingProgram(record)},
           {"db/exe/KaloInstUtils.dll", "new library"}});
  testsupport::WriteFile(program + "/update.exe", "installed");
  testsupport::WriteFile(program + "/KaloInstUtils.dll", "old library");
  const auto before = updatetest::FolderListing(program);
  {
    ShownMessages shown(kMbResultNo);
    EXPECT_THROW(InstallDownloadedUpdates(db_.Connection(), program, updates, "",
                                          "KaloInstUtils.dll", "*kal.upd", StartDirectory, ""),
                 EError);
  }
  EXPECT_EQ(updatetest::FolderListing(program), before);

  // The command's closing question answered with Cancel: the running
  // program's folder keeps what it had, and the packages brought all three.
  Package(updates + "/a_kal.upd", Dated(kEarlier),
          {{"db/exe/update.exe", updatetest::RecordingProgram(record)},
           {"db/exe/KaloInstUtils.dll", "new library"},
           {"db/exe/instadd.dll", "new instadd"}});
  static std::string picked;
  picked = updates + "/a_kal.upd";
  const TOpenSaveDialogProc saved = OpenSaveDialogProc;
  OpenSaveDialogProc = [](TOpenSaveDialog& Dialog) {
    Dialog.FileName = picked;
    return true;
  };
  const std::string binaries = ExtractFilePath(os::ProgramPath());
  const std::set<std::string> temporary = Names(GetLocalDir("TEMP"));
  std::map<std::string, std::uintmax_t> sizes;
  for (const auto& entry : std::filesystem::directory_iterator(binaries))
    sizes[entry.path().filename()] = entry.is_regular_file() ? entry.file_size() : 0;
  {
    ShownMessages shown(kMbResultCancel);
    RunDatabaseUpdate(db_.Connection(), "KaloInstUtils.dll", "*kal.upd");
    EXPECT_EQ(shown.texts, (std::vector<std::string>{_SBackupQuestion, _SClosingForUpdate}));
  }
  OpenSaveDialogProc = saved;
  std::map<std::string, std::uintmax_t> after;
  for (const auto& entry : std::filesystem::directory_iterator(binaries))
    after[entry.path().filename()] = entry.is_regular_file() ? entry.file_size() : 0;
  EXPECT_EQ(after, sizes);
  EXPECT_FALSE(std::filesystem::exists(binaries + "update.exe"));
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_EQ(gShutdowns, 0);
  // The temporary copies are gone with their folder.
  EXPECT_EQ(Names(GetLocalDir("TEMP")), temporary);
}

// The administrator's command takes the folder of the file picked in the
// open dialog; it checks everything before it writes or starts anything.
TEST_F(UpdateHandover, CommandTakesTheFolderOfThePickedFile) {
  static std::string picked;
  static TOpenSaveDialog asked;
  const TOpenSaveDialogProc saved = OpenSaveDialogProc;
  OpenSaveDialogProc = [](TOpenSaveDialog& Dialog) {
    asked = Dialog;
    Dialog.FileName = picked;
    return !picked.empty();
  };
  const auto errorOf = [&] {
    try {
      RunDatabaseUpdate(db_.Connection(), "KaloInstUtils.dll", "*kal.upd");
    } catch (const EAbort&) {
      return std::string("EAbort");
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("none");
  };
  ShownMessages shown(kMbResultNo);
  picked.clear();
  EXPECT_EQ(errorOf(), "EAbort");
  EXPECT_EQ(asked.Title, "Выберите каталог с файлами обновлений");
  EXPECT_EQ(asked.InitialDir, StartDirectory);

  const std::string updates = Path("updates");
  picked = updates + "/readme.txt";
  EXPECT_EQ(errorOf(), Format(_SNoUpdates, (updates + "/").c_str()));
  Package(updates + "/a_kal.upd", Dated(kEarlier));
  const std::string program = ExtractFilePath(os::ProgramPath()) + "update.exe";
  EXPECT_EQ(errorOf(), Format(_SUpdateProgramMissing, program.c_str()));
  EXPECT_EQ(shown.texts, std::vector<std::string>{_SBackupQuestion});
  EXPECT_EQ(gShutdowns, 0);
  OpenSaveDialogProc = saved;
}

}  // namespace
