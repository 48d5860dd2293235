// The message service's store: its statements, the cut of long notices,
// and stores of several services that never touch each other's notices.
#include "uiframework/shell/notice_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> StoreFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(NoticeStore, StatementsNameTheTableAndItsColumns) {
  struct Case {
    const char* templ;
    const char* sql;
  };
  const Case cases[] = {
      {kNoticeCreateTableSQL,
       "CREATE TABLE IF NOT EXISTS \"MESSAGES\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT NOT "
       "NULL UNIQUE, \"TITLE\" VARCHAR(80), \"MESSAGE\" VARCHAR(1024), \"CHECKED\" BYTE DEFAULT "
       "0, \"DT\" DATETIME DEFAULT '0000-01-01 00:00:00'); CREATE INDEX IF NOT EXISTS "
       "\"IDX_MESSAGES\" ON \"MESSAGES\" (\"DT\")"},
      {kNoticeInsertSQL, "INSERT INTO MESSAGES(TITLE, MESSAGE, DT) VALUES(:title, :message, :dt)"},
      {kNoticeLastIdSQL, "SELECT seq FROM sqlite_sequence WHERE name='MESSAGES'"},
      {kNoticeDeleteSQL, "DELETE FROM MESSAGES WHERE ID=:value"},
      {kNoticeCountSQL, "SELECT COUNT(ID) FROM MESSAGES"},
      {kNoticeCountUnreadSQL, "SELECT COUNT(ID) FROM MESSAGES WHERE CHECKED=0"},
      {kNoticeMarkReadSQL, "UPDATE MESSAGES SET CHECKED=1 WHERE CHECKED=0"},
      {kNoticeListSQL, "SELECT ID, * FROM MESSAGES ORDER BY CHECKED ASC, DT DESC"},
  };
  for (const Case& c : cases) EXPECT_EQ(NoticeSQL(c.templ), c.sql);
}

TEST(NoticeStore, LongNoticesAreCutAndTrimmedAndCountsFollowChanges) {
  TempDir dir;
  TNoticeStore store(dir.path());
  // The 80th character is a blank: the cut title is trimmed as well.
  const std::string title = std::string(79, 'Т') + ' ' + std::string(20, 'x');
  const std::string text = "  " + std::string(1100, 'ж');
  const int64_t first = store.Add(title, text);
  const int64_t second = store.Add("Ответ получен", "Квитанция 12");
  EXPECT_EQ(second, first + 1);
  TSQLiteQuery rows(*store.Connection(), "SELECT TITLE, MESSAGE, CHECKED, DT FROM MESSAGES");
  ASSERT_TRUE(rows.Next());
  EXPECT_EQ(rows.Text("TITLE"), std::string(79, 'Т'));
  EXPECT_EQ(rows.Text("MESSAGE"), std::string(1022, 'ж'));
  EXPECT_EQ(rows.Int("CHECKED"), 0);
  EXPECT_EQ(rows.Text("DT").size(), 19u) << rows.Text("DT");

  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(store.UnreadCount(), 2);
  store.MarkAllRead();
  EXPECT_EQ(store.UnreadCount(), 0);
  store.Add("Третье", "");
  EXPECT_EQ(store.UnreadCount(), 1);
  store.Delete(first);
  store.Delete(9999);  // unknown: nothing
  EXPECT_EQ(store.Count(), 2);
}

// Two services of one user, in one program or in two, keep two stores; a
// store left by a killed program is swept by the next one, a live one never.
TEST(NoticeStore, EachServiceKeepsItsOwnStore) {
  TempDir dir;
  ChildProcess other([&](ChildProcess& self) {
    TNoticeStore store(dir.path());
    store.Add("Из другой копии", "");
    self.Ready();
    self.AwaitRelease();
    return store.Count() == 1 ? 0 : 1;
  });
  ASSERT_TRUE(other.WaitReady());
  // A file of the store's pattern that nobody holds: left by a dead copy.
  const std::string dead = dir / "messages-999999-1.db";
  { std::ofstream(dead) << "old"; }
  {
    TNoticeStore a(dir.path()), b(dir.path());
    EXPECT_NE(a.FileName(), b.FileName());
    a.Add("Первый", "");
    EXPECT_EQ(b.Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_EQ(StoreFiles(dir.path()).size(), 3u);  // ours and the other program's
  }
  other.Release();
  EXPECT_EQ(other.Join(), 0);
  EXPECT_TRUE(StoreFiles(dir.path()).empty()) << "every store removes its file at its end";
}

}  // namespace
