// The refresh socket with a real client: a "refresh" line raises the
// application's refresh event once, anything else raises nothing, the
// socket's file is the user's alone, and a socket left by a killed run is
// replaced. (A peer of another user is refused by its credentials; a test
// process cannot change its user, so that road is not run here.)
#include "app/workspace/refresh_socket.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "tests/support/temp_dir.h"

namespace {

int gRefreshes = 0;
void CountRefresh(void*, TComEvent&) { ++gRefreshes; }

// Serves events until Done or 5 s of real time (a hang fails, not blocks).
template <class Done>
bool PumpUntil(Done done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// One client connection that writes Bytes and closes.
void Send(const std::string& Path, const QByteArray& Bytes) {
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(Path));
  ASSERT_TRUE(PumpUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
  client.write(Bytes);
  client.flush();
  PumpUntil([&] { return client.bytesToWrite() == 0; });
  client.disconnectFromServer();
}

class RefreshSocket : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    chmod(runtime_.path().c_str(), 0700);
    InstallEventHandler(Application(), kEvAppActivate, ProcToEventHandler(&CountRefresh));
    gRefreshes = 0;
  }
  void TearDown() override {
    RemoveEventHandler(Application(), kEvAppActivate, ProcToEventHandler(&CountRefresh));
    unsetenv("XDG_RUNTIME_DIR");
  }
  TempDir runtime_;
};

TEST_F(RefreshSocket, ARefreshLineRaisesTheRefreshAndOtherTextNothing) {
  TRefreshSocket socket;
  struct stat st {};
  ASSERT_EQ(stat(socket.Path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Send(socket.Path(), "refresh\n");
  EXPECT_TRUE(PumpUntil([] { return gRefreshes == 1; }));
  Send(socket.Path(), "reboot\nrefreshing\n");
  Send(socket.Path(), QByteArray(4096, 'x'));  // no line end at all: cut off
  Send(socket.Path(), "refresh\r\n");
  EXPECT_TRUE(PumpUntil([] { return gRefreshes == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(gRefreshes, 2);
}

TEST_F(RefreshSocket, WhatAKilledRunLeftAtItsPlaceIsReplaced) {
  std::ofstream(RefreshSocketPath()) << "left over";
  TRefreshSocket socket;
  Send(socket.Path(), "refresh\n");
  EXPECT_TRUE(PumpUntil([] { return gRefreshes == 1; }));
}

}  // namespace
