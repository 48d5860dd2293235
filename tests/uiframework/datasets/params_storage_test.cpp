#include "uiframework/datasets/params_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/exceptions/exceptions.h"
#include "platform/os/fault_fs.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

int64_t CountRows(const std::string& file, const std::string& table) {
  TSQLiteConnection db(file, true);
  TSQLiteQuery count(db, "select count(*) from " + table);
  EXPECT_TRUE(count.Next());
  return count.IntAt(0);
}

std::string JournalMode(const std::string& file) {
  TSQLiteConnection db(file, true);
  TSQLiteQuery mode(db, "PRAGMA journal_mode");
  EXPECT_TRUE(mode.Next());
  return mode.TextAt(0);
}

// Every folder lies on a network volume.
class NetworkFileSystem : public os::FaultFileSystem {
 public:
  int IsOnNetwork(const std::string&, bool* network) override {
    *network = true;
    return 0;
  }
};

TEST(SQLiteParamsStorage, SetInsertsThenUpdatesOneRow) {
  TempDir dir;
  const std::string file = dir / kGlobalsDbFileName;
  tSQLiteDBParamsStorage store(file, kGlobalsSettingsTable);
  EXPECT_EQ(store.get_Params("Station"), "");
  store.set_Params("Station", "first");
  store.set_Params("Station", "second");
  EXPECT_EQ(store.get_Params("Station"), "second");
  EXPECT_EQ(CountRows(file, "SETTINGS"), 1);
}

TEST(SQLiteParamsStorage, EmptyValueAnswersTheDefault) {
  TempDir dir;
  tSQLiteDBParamsStorage store(dir / kGlobalsDbFileName, kGlobalsSettingsTable);
  store.set_Params("Port", "");
  EXPECT_EQ(store.Get("Port", "8080"), "8080");
  EXPECT_EQ(store.Get("Missing", "x"), "x");
  store.set_Params("Port", "9090");
  EXPECT_EQ(store.Get("Port", "8080"), "9090");
}

TEST(SQLiteParamsStorage, TwoStoresOverOneTableShareIt) {
  TempDir dir;
  const std::string file = dir / kGlobalsDbFileName;
  tSQLiteDBParamsStorage a(file, kGlobalsSettingsTable);
  tSQLiteDBParamsStorage b(file, kGlobalsSettingsTable);
  a.set_Params("Key", "from a");
  EXPECT_EQ(b.get_Params("Key"), "from a");
  b.set_Params("Key", "from b");
  EXPECT_EQ(a.get_Params("Key"), "from b");
  EXPECT_EQ(CountRows(file, "SETTINGS"), 1);
}

TEST(SQLiteParamsStorage, CyrillicTextIsUtf8InTheFile) {
  TempDir dir;
  const std::string file = dir / "параметры.db";  // a Cyrillic file name too
  {
    tSQLiteDBParamsStorage store(file, kGlobalsSettingsTable);
    store.set_Params("Гостиница", "Отель «Заря», номер 12");
  }
  {
    TSQLiteConnection db(file, true);
    TSQLiteQuery raw(db, "select CAST(id AS BLOB), CAST(param_value AS BLOB) from SETTINGS");
    ASSERT_TRUE(raw.Next());
    const std::u8string id = u8"Гостиница";
    const std::u8string value = u8"Отель «Заря», номер 12";
    EXPECT_EQ(raw.BlobAt(0), std::string(id.begin(), id.end()));
    EXPECT_EQ(raw.BlobAt(1), std::string(value.begin(), value.end()));
  }
  tSQLiteDBParamsStorage store(file, kGlobalsSettingsTable);
  EXPECT_EQ(store.get_Params("Гостиница"), "Отель «Заря», номер 12");
}

TEST(SQLiteParamsStorage, WriteAheadLogOnlyInALocalFolder) {
  TempDir dir;
  const std::string local = dir / "local.db";
  tSQLiteDBParamsStorage(local, kGlobalsSettingsTable).set_Params("a", "1");
  EXPECT_EQ(JournalMode(local), "wal");

  const std::string network = dir / "network.db";
  {
    NetworkFileSystem fs;
    os::ScopedFileSystem scoped(&fs);
    tSQLiteDBParamsStorage(network, kGlobalsSettingsTable).set_Params("a", "1");
  }
  EXPECT_EQ(JournalMode(network), "delete");
}

// Other system users of a shared folder write the file and its write-ahead
// log as well: all three get 0666 less the umask.
TEST(SQLiteParamsStorage, TheFileAndItsLogFollowTheUmask) {
  TempDir dir;
  const std::string file = dir / kGlobalsDbFileName;
  const mode_t saved = umask(002);
  {
    tSQLiteDBParamsStorage store(file, kGlobalsSettingsTable);
    store.set_Params("a", "1");
    for (const std::string& name : {file, file + "-wal", file + "-shm"}) {
      struct stat st {};
      ASSERT_EQ(stat(name.c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mode & 0777, 0664u) << name;
    }
  }
  umask(saved);
  EXPECT_EQ(tSQLiteDBParamsStorage(file, kGlobalsSettingsTable).get_Params("a"), "1");
}

TEST(SQLiteParamsStorage, CraftedTableNamesAreRefused) {
  TempDir dir;
  const std::string file = dir / kGlobalsDbFileName;
  for (const char* name :
       {"SETTINGS; DROP TABLE x", "a]b", "a\"b", "1abc", "", "Настройки", "a b", "x--"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(tSQLiteDBParamsStorage(file, name), EError);
  }
  tSQLiteDBParamsStorage store(file, "_Settings_2");
  store.set_Params("k", "v");
  EXPECT_EQ(store.get_Params("k"), "v");
}

TEST(SQLiteParamsStorage, TwoProcessesWritingAtOnceLoseNothing) {
  TempDir dir;
  const std::string file = dir / kGlobalsDbFileName;
  constexpr int kWrites = 1000;
  auto writer = [&](const std::string& prefix) {
    return [&file, prefix](ChildProcess& self) {
      tSQLiteDBParamsStorage store(file, kGlobalsSettingsTable);
      self.Ready();
      self.AwaitRelease();
      for (int i = 0; i < kWrites; ++i) {
        store.set_Params(prefix + std::to_string(i), std::to_string(i));
        store.set_Params("shared", prefix + std::to_string(i));
      }
    };
  };
  tSQLiteDBParamsStorage(file, kGlobalsSettingsTable);  // the table exists before both start
  ChildProcess first(writer("a"));
  ChildProcess second(writer("b"));
  ASSERT_TRUE(first.WaitReady());
  ASSERT_TRUE(second.WaitReady());
  first.Release();
  second.Release();
  ASSERT_EQ(first.Join(), 0);
  ASSERT_EQ(second.Join(), 0);

  tSQLiteDBParamsStorage store(file, kGlobalsSettingsTable);
  for (int i = 0; i < kWrites; ++i) {
    ASSERT_EQ(store.get_Params("a" + std::to_string(i)), std::to_string(i));
    ASSERT_EQ(store.get_Params("b" + std::to_string(i)), std::to_string(i));
  }
  const std::string last = store.get_Params("shared");
  EXPECT_TRUE(last == "a999" || last == "b999") << last;
  EXPECT_EQ(CountRows(file, "SETTINGS"), 2 * kWrites + 1);
}

}  // namespace

namespace {

// Damaged copies of a small globals.db: cut at every 256 bytes and with
// bytes flipped across the file. Each either reads or raises; none crashes.
TEST(SQLiteParamsStorage, DamagedFilesReadOrRaise) {
  TempDir dir;
  const std::string good = dir / "good.db";
  {
    NetworkFileSystem fs;  // keeps the rollback journal: the file is whole
    os::ScopedFileSystem scoped(&fs);
    tSQLiteDBParamsStorage store(good, kGlobalsSettingsTable);
    for (int i = 0; i < 20; ++i) store.set_Params("Ключ" + std::to_string(i), "Значение");
  }
  const std::string bytes = testsupport::ReadFile(good);
  ASSERT_GT(bytes.size(), 1024u);
  const std::string bad = dir / "bad.db";
  auto use = [&](const std::string& damaged) {
    testsupport::WriteFile(bad, damaged);
    try {
      NetworkFileSystem fs;
      os::ScopedFileSystem scoped(&fs);
      tSQLiteDBParamsStorage store(bad, kGlobalsSettingsTable);
      store.get_Params("Ключ7");
      store.set_Params("Ключ7", "новое");
    } catch (const std::exception&) {
    }
  };
  for (size_t n = 0; n < bytes.size(); n += 256) use(bytes.substr(0, n));
  for (size_t i = 0; i < bytes.size(); i += 7) {
    std::string damaged = bytes;
    damaged[i] = static_cast<char>(damaged[i] ^ 0xFF);
    use(damaged);
  }
}

}  // namespace
