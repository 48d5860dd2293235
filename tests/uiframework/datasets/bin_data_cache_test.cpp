#include "uiframework/datasets/bin_data_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "core/exceptions/exceptions.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr TDateTime kStamp = 46000.5;  // 2025-12-09 12:00:00
constexpr TDateTime kOneSecond = 1.0 / 86400;

std::string Bytes(TStream* s) {
  std::string out(static_cast<size_t>(s->Size()), '\0');
  EXPECT_EQ(s->Position(), 0);
  s->ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

Owned<TMemoryStream> StreamOf(const std::string& bytes) {
  auto s = MakeOwned<TMemoryStream>();
  s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return s;  // left at its end: the cache reads it from its start
}

int64_t CountRows(TSQLiteConnection& db) {
  TSQLiteQuery count(db, "select count(*) from PHOTOS");
  EXPECT_TRUE(count.Next());
  return count.IntAt(0);
}

class BinDataCacheTest : public ::testing::Test {
 protected:
  TempDir dir_;
  TSQLiteConnection db_{dir_ / "cache.db", false};
};

TEST_F(BinDataCacheTest, ServesDataOnlyWhileTheStampMatches) {
  TBinDataCache cache(&db_, "PHOTOS", indLongInt);
  const std::string photo("\x00\xFF\x01jpeg", 7);
  EXPECT_EQ(Bytes(cache.UpdateData(17, StreamOf(photo).get(), kStamp).get()), photo);

  Owned<TMemoryStream> data;
  for (TDateTime other : {kStamp + kOneSecond, kStamp - kOneSecond}) {
    EXPECT_FALSE(cache.TryGetData(17, other, data));
    EXPECT_EQ(data, nullptr);
  }
  EXPECT_FALSE(cache.TryGetData(18, kStamp, data));
  EXPECT_EQ(data, nullptr);
  ASSERT_TRUE(cache.TryGetData(17, kStamp, data));
  EXPECT_EQ(Bytes(data.get()), photo);
}

TEST_F(BinDataCacheTest, UpdateTwiceKeepsOneRowWithTheSecondData) {
  TBinDataCache cache(&db_, "PHOTOS", indLongInt);
  cache.UpdateData(5, StreamOf("first").get(), kStamp);
  cache.UpdateData(5, StreamOf("").get(), kStamp + 1);
  EXPECT_EQ(CountRows(db_), 1);
  Owned<TMemoryStream> data;
  EXPECT_FALSE(cache.TryGetData(5, kStamp, data));
  ASSERT_TRUE(cache.TryGetData(5, kStamp + 1, data));
  EXPECT_EQ(Bytes(data.get()), "");
}

TEST_F(BinDataCacheTest, AnExistingTableKeepsItsRows) {
  TBinDataCache(&db_, "PHOTOS", indLongInt).UpdateData(1, StreamOf("kept").get(), kStamp);
  TBinDataCache cache(&db_, "PHOTOS", indLongInt);
  Owned<TMemoryStream> data;
  ASSERT_TRUE(cache.TryGetData(1, kStamp, data));
  EXPECT_EQ(Bytes(data.get()), "kept");
}

TEST_F(BinDataCacheTest, TextIdentifiersAreStoredAsUtf8) {
  TBinDataCache cache(&db_, "DOCS", indStr);
  cache.UpdateData("Паспорт №1", StreamOf("scan").get(), kStamp);
  Owned<TMemoryStream> data;
  ASSERT_TRUE(cache.TryGetData("Паспорт №1", kStamp, data));
  TSQLiteQuery raw(db_, "select CAST(ID AS BLOB) from DOCS");
  ASSERT_TRUE(raw.Next());
  const std::u8string id = u8"Паспорт №1";
  EXPECT_EQ(raw.BlobAt(0), std::string(id.begin(), id.end()));
}

TEST_F(BinDataCacheTest, IdentifierTypesAndTableNames) {
  struct Case {
    uint8_t type;
    const char* sql;
  };
  for (const Case& c :
       {Case{indASCII, "VARCHAR2"}, Case{indStr | 0x80, "VARCHAR2"}, Case{indLargeInt, "INTEGER"},
        Case{indBoolean, "INTEGER"}, Case{indDate, "TEXT"}, Case{indRecordId, "TEXT"},
        Case{indExtended, "FLOAT"}}) {
    EXPECT_EQ(SQLTypeOfIdentifier(c.type), c.sql) << int(c.type);
  }
  EXPECT_THROW(SQLTypeOfIdentifier(indBinary), ESContractViolated);
  EXPECT_THROW(TBinDataCache(&db_, "PHOTOS; drop table x", indLongInt), EError);
}

}  // namespace
