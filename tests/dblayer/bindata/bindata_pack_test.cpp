#include "dblayer/bindata/bindata_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "platform/os/fault_fs.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/dblayer/bindata/scans_fixture.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/child_process.h"
#include "tests/support/error_text.h"

namespace {

using namespace bindatatest;
namespace fs = std::filesystem;


using PackTest = ScansTest;

TEST_F(PackTest, StoreWithoutValuesKeepsOnlyAFreshLockFile) {
  const std::string none;
  for (int32_t id : {1, 2, 3}) Add(id, Value(id, 500));
  for (int32_t rec : {1, 2, 3}) Edit(rec, &none);
  ASSERT_TRUE(fs::exists(Volume(0)));
  PackBinData(*def_, true);
  EXPECT_EQ(StoreFiles(), std::vector<std::string>{"SCANS.KVL"});
  EXPECT_EQ(FileBytes(LockName()), LockFileBytes(nullptr));
}

TEST_F(PackTest, VolumeWithoutDeadSpaceIsLeftAlone) {
  for (int32_t id : {1, 2, 3}) Add(id, Value(id, 300 * id));
  const std::string before = FileBytes(Volume(0));
  const uint64_t inode = Inode(Volume(0));
  PackBinData(*def_, true);
  EXPECT_EQ(Inode(Volume(0)), inode);
  EXPECT_EQ(FileBytes(Volume(0)), before);
  EXPECT_EQ(StoreFiles(), (std::vector<std::string>{"SCANS.KVL", "SCANS.k00"}));
}

TEST_F(PackTest, ReplacedValueLeavesAVolumeOfTheLiveResourcesInRecordOrder) {
  std::vector<std::string> values = {Value(1, 100), Value(2, 2000), Value(3, 300)};
  for (int32_t id : {1, 2, 3}) Add(id, values[static_cast<size_t>(id - 1)]);
  values[1] = Value(4, 250);
  Edit(2, &values[1]);
  PackBinData(*def_, true);

  const std::string volume = FileBytes(Volume(0));
  int64_t stored = 0;
  int64_t previous = 0;
  for (int32_t rec : {1, 2, 3}) {
    SCOPED_TRACE(rec);
    const int64_t start = Field(rec, def_->StartField());
    const int64_t length = Field(rec, def_->StoredSizeField());
    EXPECT_GT(start, previous) << "starts ascend in record order";
    previous = start;
    stored += length;
    ASSERT_LE(start + length, static_cast<int64_t>(volume.size()));
    EXPECT_EQ(volume.substr(static_cast<size_t>(start), 2), "bd");
    EXPECT_EQ(DecodeFixed32(volume.data() + start + kResourceStartOffset), static_cast<uint32_t>(start));
    EXPECT_EQ(DecodeFixed32(volume.data() + start + kResourceLengthOffset), static_cast<uint32_t>(length));
  }
  EXPECT_EQ(static_cast<int64_t>(volume.size()), 14 + stored);
  EXPECT_EQ(volume.substr(0, 14), VolumeHead(static_cast<uint32_t>(14 + stored)));
  const int32_t sizes[256] = {static_cast<int32_t>(14 + stored)};
  EXPECT_EQ(FileBytes(LockName()), LockFileBytes(sizes));
  EXPECT_EQ(Values(), values);
  EXPECT_EQ(StoreFiles(), (std::vector<std::string>{"SCANS.KVL", "SCANS.k00"}));
}

TEST_F(PackTest, CrcDisagreementStopsAndKeepsTheOldVolume) {
  const std::vector<std::string> values = {Value(1, 100), Value(2, 200), Value(3, 300)};
  for (int32_t id : {1, 2, 3}) Add(id, values[static_cast<size_t>(id - 1)]);
  const std::string dead = Value(9, 500);
  Add(4, dead);
  const std::string none;
  Edit(4, &none);
  const int32_t wrong = 12345;
  Edit(3, nullptr, &wrong);
  const std::string before = FileBytes(Volume(0));
  const int64_t start3 = Field(3, def_->StartField());
  const int64_t start2 = Field(2, def_->StartField());
  try {
    PackBinData(*def_, true);
    FAIL() << "packing went through";
  } catch (const EBinDataError& e) {
    EXPECT_NE(e.Message().find("не совпадает с CRC в таблице"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("в таблице 12345."), std::string::npos) << e.Message();
  }
  EXPECT_EQ(FileBytes(Volume(0)), before);
  EXPECT_EQ(Field(2, def_->StartField()), start2);
  EXPECT_EQ(Field(3, def_->StartField()), start3);
  EXPECT_EQ(StoreFiles(), (std::vector<std::string>{"SCANS.KVL", "SCANS.k00"}));
  const int32_t right = static_cast<int32_t>(def_->GetStorage()->CrcOfResource(0, static_cast<uint32_t>(start3)));
  def_->FreeStorage();
  Edit(3, nullptr, &right);
  PackBinData(*def_, true);
  EXPECT_EQ(Values(), (std::vector<std::string>{values[0], values[1], values[2], ""}));
}

// A process that dies before any step of a pack (its file changes cut off
// at the last sync, as a power loss would) leaves a store that the next
// pack completes, and every value reads back as it was.
TEST_F(PackTest, CrashAtEveryStepLosesNoValue) {
  std::vector<std::string> values = {Value(1, 3000), Value(2, 100), Value(3, 5000)};
  for (int32_t id : {1, 2, 3}) Add(id, values[static_cast<size_t>(id - 1)]);
  values[0] = Value(4, 700);
  Edit(1, &values[0]);
  db_.reset();
  TempDir saveDir;
  const fs::path saved = fs::path(saveDir.path()) / "root";
  fs::copy(root_.path(), saved, fs::copy_options::recursive);
  constexpr int kStopped = 42;
  bool finished = false;
  for (uint64_t nth = 1; !finished && nth < 400; ++nth) {
    SCOPED_TRACE(nth);
    def_ = nullptr;
    db_.reset();
    for (const auto& e : fs::directory_iterator(root_.path())) fs::remove_all(e.path());
    fs::copy(saved, root_.path(), fs::copy_options::recursive);
    ChildProcess child([&](ChildProcess&) {
      SetKsThreadContext(nullptr);
      dbtest::EngineDb e(root_.path(), "ST", false);
      BinData_PrepareSUBD(e.db);
      tBinDataDef* def = GetBinDataDefByName(e.db, "SCANS");
      os::FaultFileSystem faults;
      os::ScopedFileSystem scope(&faults);
      faults.BeforeChange(nth, [&faults] {
        faults.SimulateCrash();
        ::_exit(kStopped);
      });
      PackBinData(*def, true);
      return 0;
    });
    const int code = child.Join();
    ASSERT_TRUE(code == 0 || code == kStopped) << code;
    finished = code == 0;
    Open(false);
    CompleteInterruptedPack(*def_, true);
    EXPECT_EQ(Values(), values);
    PackBinData(*def_, true);
    EXPECT_EQ(Values(), values);
    EXPECT_EQ(StoreFiles(), (std::vector<std::string>{"SCANS.KVL", "SCANS.k00"}));
  }
  EXPECT_TRUE(finished);
}

}  // namespace
