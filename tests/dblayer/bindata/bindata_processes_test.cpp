// The store shared by real processes: concurrent puts, a holder killed in
// the middle of its lock period, and crashes at every change of a put.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/bus/bus.h"
#include "dblayer/bindata/bindata_storage.h"
#include "platform/os/fault_fs.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"

namespace {

using namespace bindatatest;

void AnswerKey(void*, TComEvent& event) {
  auto* key = static_cast<char*>(event.Data);
  key[0] = 3;
  std::memcpy(key + 1, "abc", 3);
  event.Handled = true;
}

class BinDataProcessTest : public StoreTest {
 public:
  void Open(tBinDataStorage& store, bool create = true) {
    store.Reset(LockName(), create, true);
    InstallEventHandler(&store, kEvBinDataCryptoKey, ProcToEventHandler(&AnswerKey));
  }
  bool Held(const std::string& name) const {
    std::unique_ptr<os::File> file;
    bool conflict = false;
    EXPECT_EQ(os::CurrentFileSystem()->Open(name, os::kOpenRead, 0, &file), 0);
    EXPECT_EQ(os::TestRange(file->Fd(), 0, kLockFileSize, os::LockKind::kShared, &conflict), 0);
    return conflict;
  }
};

constexpr int kValues = 1000;

// From 0 to 200 KB; one value in ten is large, so the run stays short.
size_t SizeOf(int child, int i) {
  const size_t spread = i % 10 == 0 ? 204801 : 2048;
  return static_cast<size_t>(i * 7919 + child * 131) % spread;
}
uint8_t FlagsOf(int i) { return static_cast<uint8_t>((i % 3 == 1 ? 1 : 0) | (i % 4 == 2 ? 2 : 0)); }

TEST_F(BinDataProcessTest, TwoProcessesPutAtOnce) {
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int c = 0; c < 2; ++c) {
    children.push_back(std::make_unique<ChildProcess>([this, c](ChildProcess& self) {
      tBinDataStorage store;
      Open(store);
      self.Ready();
      self.AwaitRelease();
      std::ofstream out(dir_ / ("infos" + std::to_string(c)), std::ios::binary);
      for (int i = 0; i < kValues; ++i) {
        const tBinDataResourceInfo info =
            Put(store, Value(static_cast<uint32_t>(c * kValues + i), SizeOf(c, i)), FlagsOf(i));
        out.write(reinterpret_cast<const char*>(&info), sizeof info);
      }
      return out.good() ? 0 : 1;
    }));
  }
  for (auto& child : children) ASSERT_TRUE(child->WaitReady());
  for (auto& child : children) child->Release();
  for (auto& child : children) ASSERT_EQ(child->Join(600000), 0);

  tBinDataStorage store;
  Open(store, false);
  for (int c = 0; c < 2; ++c) {
    const std::string infos = FileBytes(dir_ / ("infos" + std::to_string(c)));
    ASSERT_EQ(infos.size(), kValues * sizeof(tBinDataResourceInfo));
    for (int i = 0; i < kValues; ++i) {
      tBinDataResourceInfo info;
      std::memcpy(&info, infos.data() + i * sizeof info, sizeof info);
      ASSERT_EQ(Get(store, info), Value(static_cast<uint32_t>(c * kValues + i), SizeOf(c, i)))
          << c << " " << i;
    }
  }
  for (int n = 0; n < 256; ++n) {
    if (!std::filesystem::exists(Volume(n))) continue;
    EXPECT_TRUE(VolumeUsed(n) == LockEntry(n) || (VolumeUsed(n) == 14 && LockEntry(n) == 0)) << n;
  }
}

TEST_F(BinDataProcessTest, KilledHolderDoesNotBlock) {
  tBinDataStorage store;
  Open(store);
  const tBinDataResourceInfo first = Put(store, "before");
  ChildProcess child([this](ChildProcess& self) {
    tBinDataStorage own;
    Open(own, false);
    own.Lock();
    own.GetVolumeSize(0);  // the volume head too
    self.Ready();
    self.AwaitRelease();
  });
  ASSERT_TRUE(child.WaitReady());
  EXPECT_TRUE(Held(LockName()));
  child.Kill();
  EXPECT_EQ(child.Join(), 128 + SIGKILL);
  const tBinDataResourceInfo second = Put(store, "after");
  EXPECT_EQ(second.Start, first.Start + first.Length);
  EXPECT_EQ(Get(store, first), "before");
  EXPECT_EQ(Get(store, second), "after");
}

TEST_F(BinDataProcessTest, CrashAtEveryChangeOfAPutKeepsEarlierValues) {
  LogCapture log;  // the crashed store's closing failures
  for (uint64_t nth = 1;; ++nth) {
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    tBinDataResourceInfo a, b, c;
    {
      tBinDataStorage store;
      Open(store);
      a = Put(store, Value(1, 3000), 0);
      b = Put(store, Value(2, 5000), 3);
    }
    bool crashed = false;
    {
      os::FaultFileSystem fs;
      os::ScopedFileSystem scoped(&fs);
      tBinDataStorage store;
      Open(store, false);
      fs.BeforeChange(nth, [&] {
        crashed = true;
        fs.SimulateCrash();
      });
      try {
        c = Put(store, Value(3, 7000), 1);
      } catch (const Exception&) {
        EXPECT_TRUE(crashed) << nth;
      }
      fs.BeforeChange(1000000, [] {});
    }
    tBinDataStorage store;
    Open(store, false);
    EXPECT_EQ(Get(store, a), Value(1, 3000)) << nth;
    EXPECT_EQ(Get(store, b), Value(2, 5000)) << nth;
    // The store stays usable: a release cut between the lock file and the
    // volume's own size is completed at the next touch.
    const tBinDataResourceInfo d = Put(store, "next", 0);
    EXPECT_EQ(Get(store, d), "next") << nth;
    EXPECT_EQ(VolumeUsed(0), LockEntry(0)) << nth;
    if (!crashed) {
      EXPECT_EQ(Get(store, c), Value(3, 7000));
      EXPECT_GE(nth, 5u);  // data, head, lock-file table and the volume's size at least
      break;
    }
  }
}

}  // namespace
