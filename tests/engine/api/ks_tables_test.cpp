// Table handles through the API: create, open, close, flush, duplicate and
// compare handles, find a table by name, elements, information and journal
// counts, and one table shared by two processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "engine/base/ks_context.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/support/child_process.h"

namespace {

// Exercises table handles from creation to the last close, mostly against the GUESTS table that
// the fixture creates with five fields, two keys and the passwords RK and WK. Status codes are
// compared as plain numbers: 0 is success and failures are negative. A table lives as long as one
// of its handles, so the tests close what they open before trying it again. The last test repeats
// the open in a second process, where this mode bit decides whether two processes can hold the
// table together.
constexpr int32_t kShared = 0x1;

// Compares kind, type, flags and name, in order. Size and Pos are left out, so a test that cares
// about the layout has to check them itself.
bool SameElements(const tElementArray& a, const tElementArray& b) {
  // Must come first: the loop indexes both arrays by the length of `a`.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].Kind != b[i].Kind || a[i].Type != b[i].Type || a[i].Flags != b[i].Flags ||
        std::string(a[i].Name) != b[i].Name) {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST_F(ApiTest, ACreatedTableDescribesItself) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", 0, h), 0);
  ASSERT_NE(h, nullptr);

  tTableInfo info;
  ASSERT_EQ(ksTableInfo(h, info), 0);
  // The folder comes back with its closing slash and the name without the .KSB extension.
  EXPECT_EQ(info.Folder, dir_.path() + "/");
  EXPECT_EQ(info.Name, "GUESTS");
  EXPECT_EQ(info.FieldCount, 5);
  EXPECT_EQ(info.KeyCount1, 1);  // the group key
  EXPECT_EQ(info.KeyCount2, 1);  // the substring key
  // ID, NAME and the three fields after them, 70 bytes in all; the two keys add nothing to a
  // record.
  EXPECT_EQ(info.RecordLength, 4 + 20 + 4 + 12 + 30);
  EXPECT_EQ(info.OpenMode, 0);

  tElementArray list;
  ASSERT_EQ(ksTableElementList(h, list), 0);
  // The list holds keys as well as fields, seven elements in the order they were given at
  // creation.
  EXPECT_TRUE(SameElements(list, GuestElements()));
  ELEMENT e{};
  // Elements are numbered from 1, so 2 is NAME, while Pos counts bytes from 0.
  ASSERT_EQ(ksTableElement(h, 2, e), 0);
  EXPECT_STREQ(e.Name, "NAME");
  EXPECT_EQ(e.Size, 20);
  EXPECT_EQ(e.Pos, 4);  // after ID
  // Both ends of the range: five fields and two keys make 7 the last valid number.
  EXPECT_EQ(ksTableElement(h, 0, e), -5);
  EXPECT_EQ(ksTableElement(h, 8, e), -5);

  STATT state;
  // Starting from -1 shows that the call really writes all four counts; a zero left over from
  // before would prove nothing.
  state.PermCount = state.AddCount = state.ModCount = state.DelCount = -1;
  ASSERT_EQ(ksTableState(h, state), 0);
  EXPECT_EQ(state.PermCount, 0);
  EXPECT_EQ(state.AddCount, 0);
  EXPECT_EQ(state.ModCount, 0);
  EXPECT_EQ(state.DelCount, 0);
  EXPECT_EQ(ksFlushTable(h), 0);
  EXPECT_EQ(ksTableClose(h), 0);
  // Closing takes the handle by reference and sets the caller's variable to null.
  EXPECT_EQ(h, nullptr);
}

TEST_F(ApiTest, ElementRanksCoverTheRecordNumberAndEveryElement) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", 0, h), 0);
  tCompareMethod method;
  // Number 0 stands for the record number here, although ksTableElement refuses it; 7 is the last
  // key.
  for (int32_t n : {0, 1, 2, 7}) EXPECT_EQ(ksGetElementRank(h, n, method), 0) << n;
  // A number out of range gives -20 here, not the -5 of ksTableElement.
  for (int32_t n : {-1, 8, 100}) EXPECT_EQ(ksGetElementRank(h, n, method), -20) << n;
  // Asked for again because the last calls of the loop above failed, so `method` can't be relied
  // on to belong to NAME.
  ASSERT_EQ(ksGetElementRank(h, 2, method), 0);  // NAME, a text of 20
  // The arrays have the full 20 bytes of the field, with zeros after the letters, so a comparison
  // over the whole width stays inside them.
  const char a[20] = "ADAMS";
  const char b[20] = "BAKER";
  EXPECT_LT(method(a, b), 0);
  EXPECT_GT(method(b, a), 0);
  EXPECT_EQ(method(a, a), 0);
  EXPECT_EQ(ksTableClose(h), 0);
}

TEST_F(ApiTest, OneTableOpensOnceAndGivesFurtherHandles) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", 0, h), 0);
  tKsTable again = nullptr;
  // A second open in the same context is refused even with the right passwords, and so is creating
  // a table of that name; ksDupTableHandle is the way to another handle.
  EXPECT_EQ(ksTableOpen(Path("GUESTS"), "RK", "WK", 0, again), -56);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(Create("GUESTS", 0, again), -56);

  tKsTable dup = nullptr;
  ASSERT_EQ(ksDupTableHandle(h, dup), 0);
  // The duplicate is a different handle to the same table, so handles have to be compared with
  // ksCompareTabHandles (0 for the same table, 1 for different ones) and not with ==.
  EXPECT_NE(dup, h);
  EXPECT_EQ(ksCompareTabHandles(h, dup), 0);
  tKsTable found = nullptr;
  // A handle found by name does not keep the table open: it is never closed here, yet the table is
  // gone once `h` and `dup` are.
  ASSERT_EQ(ksTableHandleByName(Path("GUESTS"), found), 0);
  EXPECT_EQ(ksCompareTabHandles(found, h), 0);

  tKsTable other = nullptr;
  ASSERT_EQ(Create("ROOMS", 0, other), 0);
  EXPECT_EQ(ksCompareTabHandles(h, other), 1);
  EXPECT_TRUE(ksIsAnyTableOpen());

  // The table stays open while a handle is left.
  ASSERT_EQ(ksTableClose(h), 0);
  ASSERT_EQ(ksTableHandleByName(Path("GUESTS"), found), 0);
  tTableInfo info;
  EXPECT_EQ(ksTableInfo(dup, info), 0);
  ASSERT_EQ(ksTableClose(dup), 0);
  // A failed search also clears `found`, which still held the handle from the search before.
  EXPECT_EQ(ksTableHandleByName(Path("GUESTS"), found), -32);
  EXPECT_EQ(found, nullptr);

  // Closed, it opens again; closing all closes both.
  ASSERT_EQ(ksTableOpen(Path("GUESTS"), "RK", "WK", 0, h), 0);
  // Takes no handles, so `h` and `other` keep their old values and must not be used after this.
  EXPECT_EQ(ksCloseAllTables(), 0);
  EXPECT_FALSE(ksIsAnyTableOpen());
  EXPECT_EQ(ksTableHandleByName(Path("ROOMS"), found), -32);
}

TEST_F(ApiTest, NilHandlesAreRefused) {
  tKsTable none = nullptr;
  tKsTable out = nullptr;
  ELEMENT e;
  tElementArray list;
  tCompareMethod method;
  tTableInfo info;
  STATT state;
  tKsTable h = nullptr;
  // One real handle is needed so that ksCompareTabHandles can be tried with nil on either side
  // alone.
  ASSERT_EQ(Create("GUESTS", 0, h), 0);
  // Each call is wrapped so that one loop can check them all; the name tells which one failed.
  const std::pair<const char*, std::function<int16_t()>> calls[] = {
      {"ksFlushTable", [&] { return ksFlushTable(none); }},
      {"ksDupTableHandle", [&] { return ksDupTableHandle(none, out); }},
      {"ksCompareTabHandles first", [&] { return ksCompareTabHandles(none, h); }},
      {"ksCompareTabHandles second", [&] { return ksCompareTabHandles(h, none); }},
      {"ksTableElement", [&] { return ksTableElement(none, 1, e); }},
      {"ksTableElementList", [&] { return ksTableElementList(none, list); }},
      {"ksGetElementRank", [&] { return ksGetElementRank(none, 1, method); }},
      {"ksTableInfo", [&] { return ksTableInfo(none, info); }},
      {"ksTableState", [&] { return ksTableState(none, state); }},
      {"ksTableClose", [&] { return ksTableClose(none); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), -7) << name;
  EXPECT_EQ(ksTableClose(h), 0);
}

// A nil handle is refused before the context is asked for.
TEST(KsTables, NilHandlesWithoutAContext) {
  // No fixture, hence no context. The answer is still -7 and not the -87 that the transaction
  // calls give in this situation.
  tKsTable out = nullptr;
  tTableInfo info;
  EXPECT_EQ(ksDupTableHandle(nullptr, out), -7);
  EXPECT_EQ(ksTableInfo(nullptr, info), -7);
}

TEST_F(ApiTest, BadElementArraysCreateNothing) {
  tKsTable h = nullptr;
  tElementArray none;
  EXPECT_EQ(ksTableCreate(Path("EMPTY"), none, "", "", "", 0, h), -5);
  // One element repeated 4096 times: the count alone is refused, with a code of its own, while an
  // empty array gives -5.
  tElementArray many(4096, Elem("F", 0, 1, 0, 0, 0));
  EXPECT_EQ(ksTableCreate(Path("MANY"), many, "", "", "", 0, h), -64);
  EXPECT_EQ(h, nullptr);
  // The refusal has to come before the head file is made, or a failed create would leave a file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(Path("EMPTY.KSB")));
  EXPECT_FALSE(std::filesystem::exists(Path("MANY.KSB")));
}

TEST_F(ApiTest, AWrongPasswordLeavesTheHandleNil) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", 0, h), 0);
  // The table must be closed first; while it is open, another open gives -56 whatever the
  // password.
  ASSERT_EQ(ksTableClose(h), 0);
  EXPECT_EQ(ksTableOpen(Path("GUESTS"), "XX", "WK", 0, h), -9);
  EXPECT_EQ(h, nullptr);
  // The message shows the code without its sign, separates its lines with \r and names the table.
  EXPECT_EQ(EKSException(-9, "GUESTS").Message(),
            "Ошибка Kestar\rДоступ запрещен (неверный пароль).\rКод: 9.  Таблица: GUESTS.");
  // Opening with the right password also shows that the refused attempt did not leave the table
  // open.
  EXPECT_EQ(ksTableOpen(Path("GUESTS"), "RK", "WK", 0, h), 0);
  EXPECT_EQ(ksTableClose(h), 0);
}

TEST_F(ApiTest, NotATableFileIsNamed) {
  { std::ofstream(Path("JUNK.KSB")) << std::string(100, 'j'); }
  tKsTable h = nullptr;
  // The file holds 100 bytes of 'j', so it exists and can be read but has no valid head.
  const int16_t st = ksTableOpen(Path("JUNK"), "", "", 0, h);
  EXPECT_EQ(st, -39);
  EXPECT_EQ(h, nullptr);
  const EKSException e(st, "JUNK");
  EXPECT_EQ(e.Code(), 39);
  // This error adds a line naming the file, which the password message does not have.
  EXPECT_NE(e.Message().find("  Файл: "), std::string::npos) << e.Message();
}

// A table made here is opened by another process, while this one holds it
// open too (a shared table) or alone (an exclusive one).
TEST_F(ApiTest, AnotherProcessOpensTheTable) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", kShared, h), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  ASSERT_EQ(ksTableOpen(Path("GUESTS"), "RK", "WK", kShared, h), 0);

  const std::string root = dir_.path();
  // Builds the body of the child for a given open mode. Its result becomes the exit code that Join
  // returns, so each failure has its own number: 10 for the context, 20 and 21 for the open, 30 to
  // 32 for wrong contents, 33 for the close.
  auto openInChild = [&](int32_t mode) {
    return [root, mode] {
      // The forked copy of this process's context is no context of the child.
      SetKsThreadContext(nullptr);
      ApiContext ks(root, "CHILD");
      if (ks.status() != 0) return 10;
      tKsTable t = nullptr;
      const int16_t st = ksTableOpen(root + "/GUESTS", "RK", "WK", mode, t);
      // The reason is read straight after the failed open, before another call can replace it.
      if (st != 0) return ksErrorInfo() == 2 ? 20 : 21;  // a busy table, or another failure
      tTableInfo info;
      tElementArray list;
      STATT state;
      if (ksTableInfo(t, info) != 0 || info.FieldCount != 5 || info.Name != "GUESTS") return 30;
      if (ksTableElementList(t, list) != 0 || !SameElements(list, GuestElements())) return 31;
      if (ksTableState(t, state) != 0 || state.AddCount != 0) return 32;
      return ksTableClose(t) == 0 ? 0 : 33;
    };
  };
  {
    // The child runs and ends while `h` is still open here, so both processes hold the table at
    // once.
    ChildProcess child(openInChild(kShared));
    EXPECT_EQ(child.Join(), 0);  // both hold it
  }
  ASSERT_EQ(ksTableClose(h), 0);

  // Held alone here, another process gets a busy failure.
  ASSERT_EQ(ksTableOpen(Path("GUESTS"), "RK", "WK", 0, h), 0);
  {
    // The child asks for the table alone while this process has it alone, and 20 tells that it was
    // refused as busy and not for some other reason.
    ChildProcess child(openInChild(0));
    EXPECT_EQ(child.Join(), 20);
  }
  ASSERT_EQ(ksTableClose(h), 0);
  {
    // The same child body now succeeds, so the refusal came from the open handle and not from the
    // file.
    ChildProcess child(openInChild(0));
    EXPECT_EQ(child.Join(), 0);  // free again
  }
}
