// The deferred deleter on a manual clock: what goes at which idle turn.
#include "uiframework/shell/temp_file_deleter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/os/fault_fs.h"
#include "platform/os/ticks.h"
#include "tests/support/temp_dir.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Refuses to delete the files named in `locked`.
class LockingFileSystem : public os::FaultFileSystem {
 public:
  std::set<std::string> locked;
  int Unlink(const std::string& path) override {
    return locked.count(path) != 0 ? EBUSY : os::FaultFileSystem::Unlink(path);
  }
};

TEST(TempFileDeleter, FilesGoAtIdleAfterTheirDelayOnceTheUserPauses) {
  // Earlier tests' files (in their own, already removed folders) may still
  // be listed: the list is checked whole.
  DeleteAllTempFiles();
  os::ManualClock clock;
  os::ScopedClock scopedClock(&clock);
  LockingFileSystem fs;
  os::ScopedFileSystem scopedFs(&fs);
  TempDir dir;
  const auto make = [&](const char* name) {
    const std::string path = dir / name;
    std::ofstream(path) << name;
    return path;
  };
  const std::string now = make("now.pdf"), later = make("later.xls"), atExit = make("exit.rtf"),
                    held = make("held.doc");
  NoteUserActivity();
  AddTempFileToDelete(now, 0);
  AddTempFileToDelete(later, 60000);
  AddTempFileToDeleteOnExit(atExit);
  AddTempFileToDelete(held, 0);
  fs.locked.insert(held);
  const auto idleAt = [&](uint64_t msSinceActivity) {
    clock.Set(msSinceActivity + 1000);
    GetIdleManager(nullptr)->Perform();
    std::set<std::string> left;
    for (const auto& name : TempFilesToDelete()) left.insert(name);
    return left;
  };
  clock.Set(1000);
  NoteUserActivity();
  const struct {
    uint64_t at;  // ms after the user's last activity
    std::set<std::string> listed;
  } turns[] = {
      {19999, {now, later, atExit, held}},  // the user has not paused long enough
      {20001, {later, atExit, held}},       // the first idle turn after 20 s; held stays
      {59999, {later, atExit, held}},      {60002, {atExit, held}},
      {3600000, {atExit, held}},  // an on-exit file never goes at idle
  };
  for (const auto& turn : turns) EXPECT_EQ(idleAt(turn.at), turn.listed) << turn.at;
  fs.locked.clear();
  EXPECT_EQ(idleAt(3601000), std::set<std::string>{atExit}) << "tried again";
  EXPECT_TRUE(std::filesystem::exists(atExit));
  EXPECT_FALSE(std::filesystem::exists(now));

  const std::string again = make("again.xls");
  AddTempFileToDelete(again, 100000);
  DeleteAllTempFiles();  // as the end of the program does
  EXPECT_TRUE(TempFilesToDelete().empty());
  EXPECT_FALSE(std::filesystem::exists(atExit));
  EXPECT_FALSE(std::filesystem::exists(again));
}

}  // namespace
