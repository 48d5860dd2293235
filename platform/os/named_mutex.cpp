// Named mutexes: one shared record per name and process (lock file, owner
// thread, recursion count) and the lock file's OFD lock between processes.
#include "platform/os/named_mutex.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/os/runtime_folder.h"
#include "platform/os/ticks.h"

namespace os {

struct NamedMutex::Shared {
  std::unique_ptr<File> file;
  std::mutex guard;
  std::condition_variable released;
  std::thread::id owner;  // the thread that owns or is taking the file lock
  int count = 0;          // recursion levels of the owner
};

namespace {

struct Registry {
  std::mutex guard;
  pid_t pid = 0;  // the process the records belong to
  std::map<std::string, std::weak_ptr<NamedMutex::Shared>> byName;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // lives to the end: mutexes may outlive statics
  return *registry;
}

// Takes the file lock, polling when a time limit applies (an OFD lock wait
// cannot time out by itself).
bool LockFile(int fd, int timeoutMs, uint64_t start) {
  if (timeoutMs < 0) return LockRange(fd, 0, 1, LockKind::kExclusive, true) == 0;
  unsigned pause = 1;
  for (;;) {
    const int err = LockRange(fd, 0, 1, LockKind::kExclusive, false);
    if (err == 0) return true;
    if (err != EAGAIN) return false;
    const uint64_t spent = TickCount() - start;
    if (spent >= static_cast<uint64_t>(timeoutMs)) return false;
    SleepMs(static_cast<unsigned>(std::min<uint64_t>(pause, timeoutMs - spent)));
    pause = std::min(pause * 2, 10u);
  }
}

}  // namespace

int NamedMutex::Open(const std::string& name, std::unique_ptr<NamedMutex>* mutex) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.guard);
  if (registry.pid != ::getpid()) {
    // Records copied by fork share the parent's open files and so its locks:
    // the child makes its own.
    registry.byName.clear();
    registry.pid = ::getpid();
  }
  std::shared_ptr<Shared> shared = registry.byName[name].lock();
  if (!shared) {
    std::string folder;
    int err = RuntimeFolder(&folder);
    if (err != 0) return err;
    auto fresh = std::make_shared<Shared>();
    err = CurrentFileSystem()->Open(folder + "/" + RuntimeObjectFileName("mutex", name),
                                    kOpenReadWrite | kOpenCreate, 0600, &fresh->file);
    if (err != 0) return err;
    shared = fresh;
    registry.byName[name] = shared;
  }
  mutex->reset(new NamedMutex(std::move(shared)));
  return 0;
}

NamedMutex::~NamedMutex() {
  while (held_ > 0 && Release()) {
  }
}

bool NamedMutex::Acquire(int timeoutMs) {
  const uint64_t start = TickCount();
  const std::thread::id me = std::this_thread::get_id();
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.guard);
  if (s.owner == me) {
    ++s.count;
    ++held_;
    return true;
  }
  const auto free = [&] { return s.owner == std::thread::id(); };
  if (timeoutMs < 0) {
    s.released.wait(lock, free);
  } else if (!s.released.wait_for(lock, std::chrono::milliseconds(timeoutMs), free)) {
    return false;
  }
  s.owner = me;  // claims the file lock for this thread; others wait above
  lock.unlock();
  const bool locked = LockFile(s.file->Fd(), timeoutMs, start);
  lock.lock();
  if (!locked) {
    s.owner = std::thread::id();
    s.released.notify_one();
    return false;
  }
  s.count = 1;
  ++held_;
  return true;
}

bool NamedMutex::Release() {
  Shared& s = *shared_;
  std::lock_guard<std::mutex> lock(s.guard);
  if (s.owner != std::this_thread::get_id() || s.count == 0 || held_ == 0) return false;
  --held_;
  if (--s.count == 0) {
    UnlockRange(s.file->Fd(), 0, 1);
    s.owner = std::thread::id();
    s.released.notify_one();
  }
  return true;
}

}  // namespace os
