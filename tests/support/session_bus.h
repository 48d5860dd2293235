// A session bus of the test's own (a real dbus-daemon) and a file manager
// that can stand on it, noting the items it is asked to show (the file
// managers' common call ShowItems).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os/process.h"

namespace testsupport {

inline constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";
inline constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";

// The file manager's one call; it answers and notes the items.
class TFileManager : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Bus) override {
    if (Message.interface() != kFileManagerService || Message.member() != "ShowItems") return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      items_ = Message.arguments().value(0).toStringList();
    }
    Bus.send(Message.createReply());
    return true;
  }
  QStringList Items() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }

 private:
  std::mutex mutex_;
  QStringList items_;
};

// A dbus-daemon whose address is the session bus of this process (and of
// the programs it starts) while the object lives.
class TSessionBus {
 public:
  TSessionBus() {
    const char* saved = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (saved != nullptr) saved_ = std::make_unique<std::string>(saved);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    os::SpawnOptions options;
    options.stdoutFd = fds[1];
    if (os::SpawnProcess({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, options,
                         &pid_) != 0)
      pid_ = 0;
    close(fds[1]);
    std::string line;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&wait, 1, 10000) == 1 &&
           read(fds[0], &c, 1) == 1)
      line += c;
    close(fds[0]);
    address_ = line.substr(0, line.find('\n'));
    if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~TSessionBus() {
    if (saved_ != nullptr) {
      setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
    } else {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string address_;
  std::unique_ptr<std::string> saved_;
};

inline QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "kalo-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                     ? QCoreApplication::instance()
                                     : new QCoreApplication(argc, argv);
  return *app;
}

// A file manager on the bus at Address while the object lives.
class TFileManagerOnBus {
 public:
  explicit TFileManagerOnBus(const std::string& Address)
      : bus_(QDBusConnection::connectToBus(QString::fromStdString(Address), kConnection)) {
    App();
    ok_ = bus_.isConnected() && bus_.registerVirtualObject(kFileManagerPath, &manager_) &&
          bus_.registerService(kFileManagerService);
  }
  ~TFileManagerOnBus() {
    bus_.unregisterService(kFileManagerService);
    bus_.unregisterObject(kFileManagerPath);
    QDBusConnection::disconnectFromBus(kConnection);
  }
  TFileManagerOnBus(const TFileManagerOnBus&) = delete;
  TFileManagerOnBus& operator=(const TFileManagerOnBus&) = delete;

  bool Ok() const { return ok_; }
  // The items it was asked to show, after running the event loop until a
  // call came or 10 s passed (then empty).
  QStringList ShownItems() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (manager_.Items().isEmpty() && std::chrono::steady_clock::now() < end)
      App().processEvents(QEventLoop::AllEvents, 20);
    return manager_.Items();
  }

 private:
  static constexpr char kConnection[] = "kalo-file-manager";
  QDBusConnection bus_;
  TFileManager manager_;
  bool ok_ = false;
};

}  // namespace testsupport
