// The collected logs' archive shown in the desktop's file manager, as the
// program does it, over a session bus of the test's own with or without a
// file manager on it.
#include <gtest/gtest.h>

#include "platform/os/process.h"
#include "tests/support/session_bus.h"
#include "tests/support/standin_opener.h"

namespace {

TEST(LogsArchiveShown, TheFileManagerOnTheSessionBusShowsTheArchiveElseItsFolderOpens) {
  StandInOpener opener;
  testsupport::TSessionBus session;
  ASSERT_FALSE(session.Address().empty()) << "dbus-daemon gave no address";
  const std::string archive = "/tmp/kalo logs/Logs,1.7z";
  {
    testsupport::TFileManagerOnBus manager(session.Address());
    ASSERT_TRUE(manager.Ok());
    ASSERT_EQ(os::ShowInFileManager(archive), 0);
    EXPECT_EQ(manager.ShownItems(), QStringList{"file:///tmp/kalo%20logs/Logs%2C1.7z"});
  }
  EXPECT_FALSE(opener.Opened()) << "a file manager that answered leaves the opener alone";

  ASSERT_EQ(os::ShowInFileManager(archive), 0);
  EXPECT_EQ(opener.Arguments(), "1\n/tmp/kalo logs\n") << "without a file manager the folder opens";
}

}  // namespace
