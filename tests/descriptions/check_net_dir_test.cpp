/*
 * Tests the network-folder check with a fake file system, and runs the case that ends the program
 * in a child process so that the test runner survives it.
 */
#include "descriptions/check_net_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/sys/message_box.h"
#include "platform/os/fault_fs.h"
#include "tests/support/child_process.h"

namespace {

// A file system whose every folder lies on a network volume.
class NetworkFileSystem : public os::FaultFileSystem {
 public:
  int IsOnNetwork(const std::string&, bool* network) override {
    *network = true;
    return 0;
  }
};

TEST(CheckNetWorkDir, LocalFolderRunsOn) {
  EXPECT_FALSE(WorkDirOnNetwork());
  CheckNetWorkDir();  // returns
}

TEST(CheckNetWorkDir, NetworkFolderEndsTheProgram) {
  ChildProcess child([] {
    NetworkFileSystem fs;
    os::ScopedFileSystem scoped(&fs);
    // The exit codes tell failures apart: 2 if the fake does not take effect, 3 if CheckNetWorkDir
    // returns.
    if (!WorkDirOnNetwork()) return 2;
    std::istringstream in;
    std::ostringstream out;
    SetMessageBoxConsole(&in, &out);
    CheckNetWorkDir();
    return 3;  // not reached
  });
  EXPECT_EQ(child.Join(), kNetWorkDirExitCode);
}

}  // namespace
