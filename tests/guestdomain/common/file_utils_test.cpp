#include "guestdomain/common/file_utils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sys/identity.h"
#include "guestdomain/common/service_password.h"
#include "platform/os/fault_fs.h"
#include "platform/os/handle.h"
#include "platform/rtl/exception.h"
#include "tests/guestdomain/refusing_fs.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/working_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Puts one folder on a file system of its own (another device number) and
// notes the renames, so a test sees how a file reached it.
class OtherDeviceFileSystem : public os::FaultFileSystem {
 public:
  explicit OtherDeviceFileSystem(std::string Folder) : folder_(std::move(Folder)) {}
  int Stat(const std::string& path, os::FileStat* stat) override {
    const int error = FaultFileSystem::Stat(path, stat);
    if (error == 0 && path.rfind(folder_, 0) == 0) stat->device ^= 0x5A5A;
    return error;
  }
  int Rename(const std::string& from, const std::string& to, bool replace) override {
    renames.push_back(fs::path(from).filename().string() + ">" + fs::path(to).filename().string());
    return FaultFileSystem::Rename(from, to, replace);
  }
  std::vector<std::string> renames;

 private:
  std::string folder_;
};

// Fails the n-th rename, unlink or new file (counted together) with EIO.
class FailNthChangeFileSystem : public os::FaultFileSystem {
 public:
  explicit FailNthChangeFileSystem(int Nth) : nth_(Nth) {}
  int Open(const std::string& path, unsigned flags, unsigned mode,
           std::unique_ptr<os::File>* file) override {
    if ((flags & os::kOpenCreate) != 0 && Hit()) return EIO;
    return FaultFileSystem::Open(path, flags, mode, file);
  }
  int CreateTemp(const std::string& dir, const std::string& prefix, std::string* path,
                 std::unique_ptr<os::File>* file) override {
    if (Hit()) return EIO;
    return FaultFileSystem::CreateTemp(dir, prefix, path, file);
  }
  int Rename(const std::string& from, const std::string& to, bool replace) override {
    if (Hit()) return EIO;
    return FaultFileSystem::Rename(from, to, replace);
  }
  int Unlink(const std::string& path) override {
    if (Hit()) return EIO;
    return FaultFileSystem::Unlink(path);
  }

 private:
  bool Hit() { return ++seen_ == nth_; }
  int nth_;
  int seen_ = 0;
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"EXP_SAVE", "EXP_OUT", "ARCHIVE"}) fs::create_directory(dir_ / f);
    WriteFile(dir_ / "pkg.zip", "package");
  }
  std::vector<std::string> Folders() const {
    return {dir_ / "EXP_SAVE", dir_ / "EXP_OUT", dir_ / "ARCHIVE"};
  }
  TempDir dir_;
};

TEST_F(FileUtilsTest, MovesIntoSeveralFoldersAllOrNothing) {
  {
    RefusingFileSystem refusing(dir_ / "ARCHIVE");
    os::ScopedFileSystem scoped(&refusing);
    EXPECT_THROW(CheckMoveFileTo(dir_ / "pkg.zip", Folders(), true), Exception);
  }
  for (const char* f : {"EXP_SAVE", "EXP_OUT", "ARCHIVE"}) EXPECT_TRUE(fs::is_empty(dir_ / f)) << f;
  EXPECT_TRUE(fs::exists(dir_ / "pkg.zip"));

  // Every step failing in turn leaves the source and no copy at all.
  for (int nth = 1;; ++nth) {
    FailNthChangeFileSystem failing(nth);
    bool threw = false;
    {
      os::ScopedFileSystem scoped(&failing);
      try {
        CheckMoveFileTo(dir_ / "pkg.zip", Folders(), true);
      } catch (const Exception&) {
        threw = true;
      }
    }
    // The source's delete tries twice, so its first failure goes unnoticed.
    if (!threw) break;
    EXPECT_EQ(ReadFile(dir_ / "pkg.zip"), "package") << nth;
    for (const char* f : {"EXP_SAVE", "EXP_OUT", "ARCHIVE"}) {
      EXPECT_TRUE(fs::is_empty(dir_ / f)) << f << " after failing step " << nth;
    }
  }
  for (const char* f : {"EXP_SAVE", "EXP_OUT", "ARCHIVE"}) {
    EXPECT_EQ(Names(dir_ / f), std::vector<std::string>{"pkg.zip"}) << f;
  }
  EXPECT_FALSE(fs::exists(dir_ / "pkg.zip"));
}

TEST_F(FileUtilsTest, MovesIntoOneFolder) {
  // Same file system: a plain rename.
  CheckMoveFileTo(dir_ / "pkg.zip", dir_ / "EXP_SAVE", true);
  EXPECT_EQ(ReadFile(dir_ / "EXP_SAVE/pkg.zip"), "package");
  EXPECT_FALSE(fs::exists(dir_ / "pkg.zip"));

  // Another file system: through "pkg.tmp", over the file already there.
  WriteFile(dir_ / "EXP_OUT/pkg.zip", "old");
  OtherDeviceFileSystem other(dir_ / "EXP_OUT");
  {
    os::ScopedFileSystem scoped(&other);
    CheckMoveFileTo(dir_ / "EXP_SAVE/pkg.zip", dir_ / "EXP_OUT", true);
  }
  EXPECT_EQ(other.renames.back(), "pkg.tmp>pkg.zip");
  EXPECT_EQ(ReadFile(dir_ / "EXP_OUT/pkg.zip"), "package");
  EXPECT_FALSE(fs::exists(dir_ / "EXP_SAVE/pkg.zip"));

  // A copy that fails at any step leaves the old target or the new one and
  // no ".tmp".
  WriteFile(dir_ / "new.zip", "new");
  WriteFile(dir_ / "ARCHIVE/new.zip", "old");
  for (int nth = 1;; ++nth) {
    FailNthChangeFileSystem failing(nth);
    bool threw = false;
    {
      os::ScopedFileSystem scoped(&failing);
      try {
        CheckMoveFileTo(dir_ / "new.zip", dir_ / "ARCHIVE", false);
      } catch (const Exception&) {
        threw = true;
      }
    }
    const std::string target = ReadFile(dir_ / "ARCHIVE/new.zip");
    EXPECT_TRUE(target == "old" || target == "new") << nth;
    EXPECT_EQ(Names(dir_ / "ARCHIVE"), std::vector<std::string>{"new.zip"}) << nth;
    if (!threw) break;
  }
  EXPECT_EQ(ReadFile(dir_ / "new.zip"), "new") << "a copy keeps its source";
}

// A power cut at any step of a move, on a file system where a name is
// durable only with its folder's sync, and the source's folder synced by
// somebody else at that moment: the package is still in its source or in
// every folder it went to, also when the cut comes right after the move
// returned.
TEST_F(FileUtilsTest, APowerCutAtAnyStepOfAMoveLosesNothing) {
  struct Case {
    const char* what;
    bool several;
    bool otherDevice;
  } cases[] = {{"several folders", true, false},
               {"one folder, a rename", false, false},
               {"one folder, a copy", false, true}};
  for (const Case& c : cases) {
    const std::vector<std::string> targets =
        c.several ? Folders() : std::vector<std::string>{dir_ / "EXP_OUT"};
    for (uint64_t nth = 1;; ++nth) {
      for (const char* f : {"EXP_SAVE", "EXP_OUT", "ARCHIVE"}) {
        fs::remove_all(dir_ / f);
        fs::create_directory(dir_ / f);
      }
      WriteFile(dir_ / "pkg.zip", "package");
      const std::string root = dir_.path();
      ChildProcess child([&] {
        OtherDeviceFileSystem faults(dir_ / (c.otherDevice ? "EXP_OUT" : "NONE"));
        faults.DropUnsyncedEntries(true);
        os::ScopedFileSystem scoped(&faults);
        auto cut = [&] {
          faults.SyncDir(root);
          faults.SimulateCrash();
        };
        faults.BeforeChange(nth, [&] {
          cut();
          _exit(0);
        });
        if (c.several) {
          CheckMoveFileTo(dir_ / "pkg.zip", targets, true);
        } else {
          CheckMoveFileTo(dir_ / "pkg.zip", targets.front(), true);
        }
        cut();
        return 1;
      });
      const int rc = child.Join();
      ASSERT_TRUE(rc == 0 || rc == 1) << c.what << ", change " << nth << ": " << rc;
      bool everywhere = true;
      for (const std::string& t : targets) {
        everywhere =
            everywhere && fs::exists(t + "/pkg.zip") && ReadFile(t + "/pkg.zip") == "package";
      }
      const bool source = fs::exists(dir_ / "pkg.zip") && ReadFile(dir_ / "pkg.zip") == "package";
      EXPECT_TRUE(source || everywhere) << c.what << ": lost at change " << nth;
      if (rc == 1) {
        EXPECT_TRUE(everywhere) << c.what;
        break;
      }
    }
  }
}

TEST_F(FileUtilsTest, AccessForWrite) {
  EXPECT_TRUE(IsFileAccessibleForWrite(dir_ / "pkg.zip"));
  EXPECT_THROW(IsFileAccessibleForWrite(dir_ / "absent.zip"), EOSError);
  {
    // A program of the system that keeps a share mode on it.
    os::FileHandle handle = os::kInvalidHandle;
    ASSERT_EQ(os::OpenWithMode(dir_ / "pkg.zip", 0x2 | 0x20, &handle), 0);
    ChildProcess child([&] { return IsFileAccessibleForWrite(dir_ / "pkg.zip") ? 1 : 0; });
    EXPECT_EQ(child.Join(), 0);
    os::CloseFileHandle(handle);
  }
  {
    // An outside program that writes it without any lock.
    ChildProcess writer([&](ChildProcess& self) {
      const int fd = open((dir_ / "pkg.zip").c_str(), O_WRONLY | O_APPEND);
      self.Ready();
      self.AwaitRelease();
      close(fd);
    });
    ASSERT_TRUE(writer.WaitReady());
    EXPECT_FALSE(IsFileAccessibleForWrite(dir_ / "pkg.zip"));
    writer.Release();
    writer.Join();
  }
  EXPECT_TRUE(IsFileAccessibleForWrite(dir_ / "pkg.zip"));
  {
    RefusingFileSystem refusing(dir_.path());
    os::ScopedFileSystem scoped(&refusing);
    // Refusing opens that create nothing is not its job: the file opens.
    EXPECT_TRUE(IsFileAccessibleForWrite(dir_ / "pkg.zip"));
  }
}

TEST_F(FileUtilsTest, FoldersNamesAndTheServicePassword) {
  const std::string saved = StartDirectory;
  StartDirectory = dir_.path();
  EXPECT_EQ(InitializeStartSubDirectory("EXP_ERROR/a"), dir_ / "EXP_ERROR/a/");
  EXPECT_TRUE(IsDirectoryEmpty(dir_ / "EXP_ERROR/a"));
  EXPECT_FALSE(IsDirectoryEmpty(dir_ / "EXP_ERROR/"));
  EXPECT_FALSE(IsDirectoryEmpty(dir_ / "absent"));

  TDateTime at = 0, time = 0;
  TryEncodeDate(2026, 1, 2, at);
  TryEncodeTime(3, 4, 5, 600, time);
  EXPECT_EQ(FormatExportDateTimeString(at + time), "20260102030405");
  std::vector<std::string> keys{"a"};
  AppendKeys(keys, {"b", "c"});
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));

  // The CRC register of "kalo02.01.2026" without final inversion, in decimal.
  EXPECT_EQ(ServicePasswordOfDay("kalo", at), "290430");
  testsupport::WorkingFolder here(dir_.path());
  StartIdentity();
  const std::string builtIn = GetPasswordForCompanyIdDelete("kalo");
  EXPECT_EQ(builtIn, ServicePasswordOfDay("kalo", Now()));
  WriteFile(SettingsFileName(), "[guestcore]\r\ncompany_id_delete_secret=другой\r\n");
  EXPECT_EQ(GetPasswordForCompanyIdDelete("kalo"), ServicePasswordOfDay("другой", Now()));
  EXPECT_NE(GetPasswordForCompanyIdDelete("kalo"), builtIn);
  StopIdentity();
  StartDirectory = saved;
}

}  // namespace
