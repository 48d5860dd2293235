#include "dblayer/bindata/bindata_restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dblayer/bindata/bindata_files.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/dblayer/bindata/scans_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace bindatatest;
namespace fs = std::filesystem;

using RestoreTest = ScansTest;

// A resource made by hand from the layout: head (start, length, CRC,
// flags 0, check byte) and the data.
std::string Resource(uint32_t start, const std::string& data) {
  tBinDataHeader head;
  head.Start = start;
  head.Length = static_cast<uint32_t>(kResourceHeadSize + data.size());
  head.CRC = ResourceCrc(BinDataCrc(kCrcStart, data.data(), data.size()));
  SealResourceHeader(head);
  char bytes[kResourceHeadSize];
  EncodeResourceHeader(head, bytes);
  return std::string(bytes, sizeof bytes) + data;
}

TEST(ScanVolume, FindsWholeResourcesAndStepsOverDamage) {
  TempDir dir;
  const std::string name = dir / "V.k00";
  const std::string good = Resource(14, "abcdef");
  std::string huge = Resource(40, "xyz");
  EncodeFixed32(huge.data() + kResourceLengthOffset, 0x7FFFFFF0u);  // past the file
  huge[kResourceCheckOffset] = static_cast<char>(ResourceCheckByte(huge.data()));
  std::string wrongCrc = Resource(99, "qqqq");
  wrongCrc.back() = 'Q';
  const std::string moved = Resource(500, "moved here");
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::pair<int64_t, int64_t>> found;  // (Id, Pos)
  } cases[] = {
      {"empty", "", {}},
      {"head only", VolumeHead(14), {}},
      {"one resource", VolumeHead(36) + good, {{14, 14}}},
      {"a length past the file", VolumeHead(14) + good + huge, {{14, 14}}},
      {"a data CRC that differs",
       VolumeHead(14) + good + wrongCrc + moved,
       {{14, 14}, {500, static_cast<int64_t>(14 + good.size() + wrongCrc.size())}}},
      {"cut inside a head", VolumeHead(14) + good + moved.substr(0, 9), {{14, 14}}},
      {"a sign at the very end", VolumeHead(14) + good + "bd", {{14, 14}}},
      {"junk of signs",
       VolumeHead(14) + std::string(300, 'b') + "dbdbd" + good,
       {{14, static_cast<int64_t>(14 + 300 + 5)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteFile(name, c.bytes);
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const tFoundResource& f : ScanVolumeForResources(name)) got.emplace_back(f.Id, f.Pos);
    EXPECT_EQ(got, c.found);
  }
}

TEST_F(RestoreTest, MissingVolumeAsksForExpertModeAndNormalModeRefuses) {
  const std::vector<std::string> values = {Value(1, 100), Value(2, 200)};
  for (int32_t id : {1, 2}) Add(id, values[static_cast<size_t>(id - 1)]);
  EXPECT_EQ(GetRestoreMode(*def_), rbdmNormal);
  def_->FreeStorage();
  fs::remove(Volume(0));
  {
    LogCapture log;
    EXPECT_EQ(GetRestoreMode(*def_), rbdmExpert);
    EXPECT_TRUE(log.lines().empty());
  }
  const std::string lock = FileBytes(LockName());
  const int64_t start = Field(2, def_->StartField());
  try {
    RestoreBinData(*def_, rbdmNormal);
    FAIL() << "restored";
  } catch (const EBinDataError& e) {
    EXPECT_EQ(e.Message(), "Невозможно выполнить восстановление в обычном режиме.\r\nХранилище \"" +
                               LockName() +
                               "\"\r\nНомера пустых томов, на котрые есть ссылки: 0\r\n");
  }
  EXPECT_EQ(FileBytes(LockName()), lock);
  EXPECT_EQ(Field(2, def_->StartField()), start);

  RestoreBinData(*def_, rbdmExpert);
  EXPECT_EQ(Values(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Field(2, def_->StartField()), 0);
}

// Record 2's resource was moved further into the volume, and a stale head
// naming its start (another value's) stands in between: the record takes
// the copy whose CRC and length are its own.
TEST_F(RestoreTest, RecordIsReattachedToTheMovedCopy) {
  const std::vector<std::string> values = {Value(1, 300), Value(2, 300)};
  for (int32_t id : {1, 2}) Add(id, values[static_cast<size_t>(id - 1)]);
  def_->FreeStorage();
  const std::string volume = FileBytes(Volume(0));
  const auto start2 = static_cast<uint32_t>(Field(2, def_->StartField()));
  const std::string r1 = volume.substr(14, start2 - 14);
  const std::string r2 = volume.substr(start2);
  const std::string stale = Resource(start2, Value(9, 300));
  const std::string rebuilt = volume.substr(0, 14) + r1 + stale + std::string(50, 'x') + r2;
  testsupport::WriteFile(Volume(0), rebuilt);
  EXPECT_EQ(ScanVolumeForResources(Volume(0)).size(), 3u);

  RestoreBinData(*def_, GetRestoreMode(*def_));
  EXPECT_EQ(Values(), values);
  EXPECT_LT(Field(1, def_->StartField()), Field(2, def_->StartField()));
}

TEST_F(RestoreTest, RecordsSharingAResourceGetTheirOwn) {
  const std::string value = Value(5, 700);
  Add(1, value);
  Add(2, "");
  // Record 2 names record 1's resource.
  tTabSelect* t = Scans();
  t->phItemGet(1);
  std::vector<int64_t> fields;
  for (int16_t f :
       {def_->StartField(), def_->SizeField(), def_->StoredSizeField(), def_->CrcField()})
    fields.push_back(t->Record()->GetAsIntegerByNumber(f));
  t->phItemGet(2);
  size_t i = 0;
  for (int16_t f :
       {def_->StartField(), def_->SizeField(), def_->StoredSizeField(), def_->CrcField()})
    t->Record()->SetAsIntegerByNumber(f, fields[i++]);
  t->NotConvertEdit = true;
  t->EditDomain(2);
  t->NotConvertEdit = false;

  RestoreBinData(*def_, rbdmNormal);
  EXPECT_EQ(Values(), (std::vector<std::string>{value, value}));
  EXPECT_NE(Field(1, def_->StartField()), Field(2, def_->StartField()));
}

// A record whose stored size is 0 while its start is not has lost its
// data: it is cleared, or deleted when its table cannot have empty data.
class RestoreLostDataTest : public RestoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestoreLostDataTest, ARecordWithAStartButNoStoredSizeIsClearedOrDeleted) {
  const bool required = GetParam();
  TSubSchema* table = db_->db->Schema()->FindSubSchemaAddr("SCANS");
  tpSubSchemaField* start = table->get_SubSchemaField(def_->StartField() - 1);
  const uint32_t flags = start->GetFieldFlag() & ~kSfBinDataRequired;
  start->PutFieldFlag(required ? flags | kSfBinDataRequired : flags);
  ASSERT_EQ(CannotHaveEmptyBinData(table), required);
  for (int32_t id : {1, 2, 3}) Add(id, Value(id, 100));
  tTabSelect* t = Scans();
  t->phItemGet(2);
  t->Record()->SetAsIntegerByNumber(def_->StoredSizeField(), 0);
  t->NotConvertEdit = true;
  t->EditDomain(2);
  t->NotConvertEdit = false;
  RestoreBinData(*def_, rbdmNormal);
  std::vector<int32_t> ids;
  t = Scans();
  for (int32_t i = 1; i <= t->tItemNum(); ++i) {
    t->tGotoNum(i);
    t->ItemRead();
    ids.push_back(dbtest::EngineDb::Long(t, "ID"));
  }
  if (required) {
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Values(), (std::vector<std::string>{Value(1, 100), Value(3, 100)}));
  } else {
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    for (int16_t f : {def_->StartField(), def_->SizeField(), def_->CrcField()})
      EXPECT_EQ(Field(2, f), 0) << f;
    EXPECT_EQ(Values(), (std::vector<std::string>{Value(1, 100), "", Value(3, 100)}));
  }
}

INSTANTIATE_TEST_SUITE_P(ClearedOrDeleted, RestoreLostDataTest, ::testing::Bool());

// A crash between the lock file's table and a volume head's write can leave
// the lock file torn: it is rebuilt from the records.
TEST_F(RestoreTest, TornLockFileIsRebuilt) {
  const std::vector<std::string> values = {Value(1, 100), Value(2, 2000)};
  for (int32_t id : {1, 2}) Add(id, values[static_cast<size_t>(id - 1)]);
  def_->FreeStorage();
  std::string lock = FileBytes(LockName());
  lock[kLockFileSizesOffset] ^= 0x55;
  testsupport::WriteFile(LockName(), lock);
  EXPECT_FALSE(IsValidBinDataLockFile(LockName()));
  RestoreBinData(*def_, GetRestoreMode(*def_));
  EXPECT_TRUE(IsValidBinDataLockFile(LockName()));
  EXPECT_EQ(Values(), values);
}

}  // namespace
