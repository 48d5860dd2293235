// Named mutexes: one shared page per name ("mutex-<name>" in the run-time
// folder) holding a robust pthread mutex, mapped once per process.
//
// The page (a file of this machine and user only, never a stored format):
//   offset 0   uint32  kReady once the fields below are set up
//   offset 4   char[40] boot id of the machine's run that set them up
//   offset 44  uint32  1 while the mutex stays abandoned (see the header)
//   offset 64  pthread_mutex_t, process-shared, robust, recursive
// Setting up happens under an exclusive lock on byte 0 of the file, so of
// several processes opening a new name at once exactly one makes the mutex
// and the others find it ready.
#include "platform/os/named_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/os/mapping.h"
#include "platform/os/runtime_folder.h"

namespace os {

namespace {

constexpr uint32_t kReady = 0x584D544B;  // "KTMX"
constexpr size_t kBootIdSize = 40;
constexpr size_t kPageSize = 4096;

struct Page {
  uint32_t ready;
  char boot[kBootIdSize];
  uint32_t abandoned;
  alignas(64) pthread_mutex_t mutex;
};
static_assert(sizeof(Page) <= kPageSize);

// The kernel's id of this run of the machine, read once. Read with plain
// system calls: it is no file of ours and must not meet a test's replaced
// file layer.
const std::string& BootId() {
  static const std::string id = [] {
    char buf[kBootIdSize] = {};
    const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      const ssize_t n = ::read(fd, buf, sizeof buf - 1);
      ::close(fd);
      if (n > 0) return std::string(buf, static_cast<size_t>(n));
    }
    return std::string("unknown");
  }();
  return id;
}

bool MadeInThisRun(const Page& page) {
  const std::string& id = BootId();
  return __atomic_load_n(&page.ready, __ATOMIC_ACQUIRE) == kReady &&
         std::memcmp(page.boot, id.data(), id.size()) == 0 && page.boot[id.size()] == '\0';
}

int MakeMutex(Page* page) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  const int err = pthread_mutex_init(&page->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  if (err != 0) return err;
  const std::string& id = BootId();
  std::memset(page->boot, 0, kBootIdSize);
  std::memcpy(page->boot, id.data(), std::min(id.size(), kBootIdSize - 1));
  page->abandoned = 0;
  __atomic_store_n(&page->ready, kReady, __ATOMIC_RELEASE);
  return 0;
}

// Maps the page of `path`, setting it up when no process of this run has.
int MapPage(const std::string& path, std::unique_ptr<File>* file, Page** page) {
  int err = CurrentFileSystem()->Open(path, kOpenReadWrite | kOpenCreate, 0600, file);
  if (err != 0) return err;
  const int fd = (*file)->Fd();
  err = LockRange(fd, 0, 1, LockKind::kExclusive, true);
  if (err != 0) return err;
  uint64_t size = 0;
  err = (*file)->Size(&size);
  if (err == 0 && size < kPageSize) err = (*file)->Truncate(kPageSize);  // never smaller
  void* view = nullptr;
  if (err == 0) err = MapView(fd, 0, kPageSize, true, &view);
  if (err == 0) {
    *page = static_cast<Page*>(view);
    if (!MadeInThisRun(**page)) err = MakeMutex(*page);
    if (err != 0) UnmapView(view, kPageSize);
  }
  UnlockRange(fd, 0, 1);
  return err;
}

}  // namespace

struct NamedMutex::Shared {
  std::unique_ptr<File> file;
  Page* page = nullptr;
  ~Shared() {
    if (page != nullptr) UnmapView(page, kPageSize);
  }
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

}  // namespace

int NamedMutex::Open(const std::string& name, std::unique_ptr<NamedMutex>* mutex) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.guard);
  if (registry.pid != ::getpid()) {
    // Records copied by fork belong to the parent: the child makes its own.
    registry.byName.clear();
    registry.pid = ::getpid();
  }
  std::shared_ptr<Shared> shared = registry.byName[name].lock();
  if (!shared) {
    std::string folder;
    int err = RuntimeFolder(&folder);
    if (err != 0) return err;
    auto fresh = std::make_shared<Shared>();
    err = MapPage(folder + "/" + RuntimeObjectFileName("mutex", name), &fresh->file, &fresh->page);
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

MutexWait NamedMutex::Acquire(int timeoutMs) {
  Page& page = *shared_->page;
  int err;
  if (timeoutMs < 0) {
    err = pthread_mutex_lock(&page.mutex);
  } else if (timeoutMs == 0) {
    err = pthread_mutex_trylock(&page.mutex);
  } else {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
      deadline.tv_nsec -= 1000000000;
      ++deadline.tv_sec;
    }
    err = pthread_mutex_clocklock(&page.mutex, CLOCK_MONOTONIC, &deadline);
  }
  if (err == EOWNERDEAD) {
    // The holder died: we own the mutex now. It stays abandoned for every
    // owner until the guarded state is declared sound.
    __atomic_store_n(&page.abandoned, 1u, __ATOMIC_RELAXED);
    pthread_mutex_consistent(&page.mutex);  // fails only for a mutex that is not robust
    err = 0;
  }
  if (err == EBUSY || err == ETIMEDOUT) return MutexWait::kTimeout;
  if (err != 0) return MutexWait::kFailed;
  ++held_;
  return __atomic_load_n(&page.abandoned, __ATOMIC_RELAXED) != 0 ? MutexWait::kAbandoned
                                                                 : MutexWait::kOwned;
}

bool NamedMutex::Release() {
  if (held_ <= 0 || pthread_mutex_unlock(&shared_->page->mutex) != 0) return false;
  --held_;
  return true;
}

void NamedMutex::MarkConsistent() {
  if (held_ > 0) __atomic_store_n(&shared_->page->abandoned, 0u, __ATOMIC_RELAXED);
}

bool NamedMutex::TryTake() {
  const MutexWait wait = Acquire(0);
  return wait == MutexWait::kOwned || wait == MutexWait::kAbandoned;
}

}  // namespace os
