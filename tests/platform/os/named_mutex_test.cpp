// Named mutexes between real processes: a holder killed with SIGKILL, many
// processes making and contending for one new mutex, and a mutex file left
// from an earlier run of the machine.
#include "platform/os/named_mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/runtime_folder.h"
#include "tests/support/child_process.h"

namespace {

using os::MutexWait;
using os::NamedMutex;

std::string UniqueName(const std::string& base) {
  return base + "/" + std::to_string(::getpid()) + "/" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

std::unique_ptr<NamedMutex> OpenMutex(const std::string& name) {
  std::unique_ptr<NamedMutex> m;
  EXPECT_EQ(NamedMutex::Open(name, &m), 0);
  return m;
}

// The holder held the mutex three levels deep when it was killed.
TEST(NamedMutexTest, AKilledHolderLeavesItAbandonedUntilDeclaredSound) {
  const std::string name = UniqueName("abandoned");
  ChildProcess child([&](ChildProcess& self) {
    std::unique_ptr<NamedMutex> m = OpenMutex(name);
    for (int i = 0; i < 3; ++i) {
      if (m->Acquire(-1) != MutexWait::kOwned) return 1;
    }
    self.Ready();
    for (;;) ::pause();
  });
  ASSERT_TRUE(child.WaitReady());
  std::unique_ptr<NamedMutex> m = OpenMutex(name);
  EXPECT_EQ(m->Acquire(0), MutexWait::kTimeout);
  EXPECT_EQ(m->Acquire(20), MutexWait::kTimeout);
  child.Kill();
  // Waiting without limit returns: the death is reported to the waiter.
  EXPECT_EQ(m->Acquire(-1), MutexWait::kAbandoned);
  EXPECT_EQ(child.Join(), 128 + SIGKILL);
  EXPECT_TRUE(m->Release());
  EXPECT_FALSE(m->Release());  // one level only, not the dead holder's three

  // Not declared sound: the next owner, in another process, is told too.
  ChildProcess second([&] {
    std::unique_ptr<NamedMutex> other = OpenMutex(name);
    if (other->Acquire(-1) != MutexWait::kAbandoned) return 1;
    other->MarkConsistent();
    other->Release();
    return 0;
  });
  EXPECT_EQ(second.Join(), 0);
  EXPECT_EQ(m->Acquire(0), MutexWait::kOwned);
  EXPECT_TRUE(m->Release());
}

// Sixteen processes open a new name at the same moment (one of them makes
// the mutex) and then take it in turns, some with timed waits, some
// recursively; no two are ever inside at once and no update is lost.
TEST(NamedMutexTest, SixteenProcessesKeepMutualExclusion) {
  constexpr int kProcesses = 16;
  constexpr int kRounds = 300;
  struct Counters {
    int inside;
    int overlaps;
    long total;
  };
  void* shared =
      ::mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* counters = new (shared) Counters{};
  const std::string name = UniqueName("contended");
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(std::make_unique<ChildProcess>([&, p](ChildProcess& self) {
      self.Ready();
      self.AwaitRelease();  // everyone starts together
      std::unique_ptr<NamedMutex> m;
      if (NamedMutex::Open(name, &m) != 0) return 2;
      for (int i = 0; i < kRounds; ++i) {
        if (p % 2 == 0) {
          if (m->Acquire(-1) != MutexWait::kOwned) return 3;
        } else {
          MutexWait w;
          while ((w = m->Acquire(5)) == MutexWait::kTimeout) {
          }
          if (w != MutexWait::kOwned) return 3;
        }
        if (m->Acquire(0) != MutexWait::kOwned) return 4;  // recursion
        if (__atomic_fetch_add(&counters->inside, 1, __ATOMIC_SEQ_CST) != 0) {
          __atomic_fetch_add(&counters->overlaps, 1, __ATOMIC_SEQ_CST);
        }
        const long seen = *static_cast<volatile long*>(&counters->total);
        if (i % 8 == 0) ::sched_yield();
        *static_cast<volatile long*>(&counters->total) = seen + 1;
        __atomic_fetch_sub(&counters->inside, 1, __ATOMIC_SEQ_CST);
        if (!m->Release() || !m->Release()) return 5;
      }
      return 0;
    }));
  }
  for (auto& child : children) ASSERT_TRUE(child->WaitReady());
  for (auto& child : children) child->Release();
  for (auto& child : children) EXPECT_EQ(child->Join(), 0);
  EXPECT_EQ(counters->overlaps, 0);
  EXPECT_EQ(counters->total, long{kProcesses} * kRounds);
  ::munmap(shared, sizeof(Counters));
}

// After a crash of the machine a file in a run-time folder that survived the
// reboot may hold a mutex word naming a thread that no longer exists, which
// the kernel never marked as dead. Such a file is made afresh.
TEST(NamedMutexTest, AMutexFromAnEarlierRunOfTheMachineIsMadeAfresh) {
  const std::string name = UniqueName("stale");
  std::string folder;
  ASSERT_EQ(os::RuntimeFolder(&folder), 0);
  const std::string path = folder + "/" + os::RuntimeObjectFileName("mutex", name);
  ChildProcess maker([&] { OpenMutex(name); });
  ASSERT_EQ(maker.Join(), 0);
  {
    // Held by a thread id of no live thread, and made under another boot id.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* view = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(view, MAP_FAILED);
    auto* page = static_cast<char*>(view);
    auto* word = reinterpret_cast<int*>(page + 64);  // the pthread mutex's lock word
    *word = 0x3FFFFFF0;
    page[4] = page[4] == 'x' ? 'y' : 'x';  // the boot id
    ::munmap(view, 4096);
    ::close(fd);
  }
  ChildProcess user([&] {
    std::unique_ptr<NamedMutex> m = OpenMutex(name);
    if (m->Acquire(0) != MutexWait::kOwned) return 1;
    m->Release();
    return 0;
  });
  EXPECT_EQ(user.Join(), 0);
}

}  // namespace
