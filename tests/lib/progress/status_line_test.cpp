/*
 * Checks the status line, the hook called before an exception is raised, and some small helpers.
 * Status texts and give-back events are recorded in one list, so their order is tested along with
 * their content. The hooks are global and chained: the library puts its own in at the start and
 * restores the earlier ones at the end, so tests must leave them as they found them.
 */
#include "lib/progress/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/bus/bus.h"
#include "core/core_unit.h"
#include "core/sys/ui_hooks.h"
#include "lib/lib_unit.h"
#include "lib/progress/lib_utils.h"
#include "lib/progress/process_item.h"
#include "lib/progress/progress_events.h"

namespace {

std::vector<std::string> gShown;  // "-" stands for the give-back event

void OnText(void*, TComEvent& e) {
  gShown.push_back(static_cast<tEvent_SetStatusText*>(e.Data)->Text);
}
void OnEnable(void*, TComEvent&) { gShown.push_back("-"); }
void OnUpper(void*, TComEvent& e) { static_cast<tEvent_UppercaseFlag*>(e.Data)->UpperCase = true; }

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCore();
    StartLib(false);
    // The list is shared by the tests, so it is emptied before the handlers start to fill it.
    gShown.clear();
    InstallAppEventHandler(kEvSetStatusText, ProcToEventHandler(&OnText));
    InstallAppEventHandler(kEvEnableStatus, ProcToEventHandler(&OnEnable));
  }
  void TearDown() override {
    StopLib();
    StopCore();
  }
};

TEST_F(StatusLineTest, LocksTakePrecedenceOverStatusMessages) {
  StatusMessage("free");
  EnableStatus();
  TStatusLockHandle a = nullptr, b = nullptr, a2 = nullptr;
  LockStatusLine("a", a);
  LockStatusLine("b", b);
  StatusMessage("hidden");
  EnableStatus();
  UnLockStatusLine(b);
  LockStatusLine("a", a2);  // equal texts keep their own entries
  UnLockStatusLine(a);
  UnLockStatusLine(a);  // no longer in the list: nothing
  UnLockStatusLine(a2);
  StatusMessage("again");
  // Texts arrive with a leading space. While a lock is held, plain messages and EnableStatus send
  // nothing. Removing "b" shows "a" again, removing the first "a" shows the second one, and only
  // removing the last lock gives the line back.
  EXPECT_EQ(gShown,
            (std::vector<std::string>{" free", "-", " a", " b", " a", " a", " a", "-", " again"}));
}

TEST_F(StatusLineTest, EndRestoresTheCoreHooks) {
  TStatusLockHandle h = nullptr;
  LockStatusLine("left over", h);  // freed by the end
  StopLib();
  EXPECT_EQ(fStatusMessage, nullptr);
  EXPECT_EQ(fEnableStatus, nullptr);
  EXPECT_EQ(ExceptionPreRaise, nullptr);
  // TearDown stops the library once more, so it has to be running again.
  StartLib(false);
}

struct PreRaiseLog {
  int announced = 0;
  int previous = 0;
  uint32_t value = 0;
  Exception* e = nullptr;
};
PreRaiseLog gRaise;

void PreviousHook(Exception*, uint32_t) { ++gRaise.previous; }

void OnPreRaise(void*, TComEvent& event) {
  auto* d = static_cast<tEvent_ExceptionPreRaise*>(event.Data);
  ++gRaise.announced;
  gRaise.value = d->Value;
  gRaise.e = d->E;
  // An exception raised while reporting one is not announced again.
  ExceptionPreRaise(d->E, 0);
  // Must not escape from the hook: the caller is about to raise its own exception.
  throw Exception("report failed");
}

TEST(LibUtilsTest, PreRaiseAnnouncesOnceAndCallsThePreviousHook) {
  gRaise = {};
  // Set before the library starts, because that is when the library takes over the hook and
  // remembers the one it found.
  ExceptionPreRaise = &PreviousHook;
  StartCore();
  StartLib(false);
  InstallAppEventHandler(kEvExceptionPreRaise, ProcToEventHandler(&OnPreRaise));
  Exception e("x");
  ExceptionPreRaise(&e, 77);
  EXPECT_EQ(gRaise.announced, 1);
  EXPECT_EQ(gRaise.value, 77u);
  EXPECT_EQ(gRaise.e, &e);
  EXPECT_EQ(gRaise.previous, 0);  // the handler threw first; swallowed
  // Other threads never walk the main thread's bus; the previous hook runs.
  std::thread([&e] { ExceptionPreRaise(&e, 2); }).join();
  EXPECT_EQ(gRaise.announced, 1);
  EXPECT_EQ(gRaise.previous, 1);
  RemoveAppEventHandler(kEvExceptionPreRaise, ProcToEventHandler(&OnPreRaise));
  ExceptionPreRaise(&e, 1);
  EXPECT_EQ(gRaise.announced, 1);
  // With the handler removed nothing throws, so the call now gets as far as the previous hook.
  EXPECT_EQ(gRaise.previous, 2);
  StopLib();
  StopCore();
  EXPECT_EQ(ExceptionPreRaise, &PreviousHook);
  // Other tests expect the hook to be null once the library has stopped.
  ExceptionPreRaise = nullptr;
}

TEST_F(StatusLineTest, SmallRoutines) {
  EXPECT_FALSE(GetUppercaseFlag());
  InstallAppEventHandler(kEvUppercaseFlag, ProcToEventHandler(&OnUpper));
  EXPECT_TRUE(GetUppercaseFlag());
  EXPECT_THROW(ShutDownApp(), EAppShutDown);

  struct Case {
    tProcessStatus status;
    std::string text;
  };
  for (const Case& c :
       {Case{psNone, "\xFA t"}, Case{psActive, "\x04 t"}, Case{psCompleted, "\xFB t"},
        Case{psFailed, "X t"}, Case{psNonSelected, "[\xFA] t"}, Case{psSelected, "[\xFB] t"}}) {
    // The text is the status mark, a space and the title; the key "k" does not appear.
    tProcessItem item("k", "t");
    item.Status = c.status;
    EXPECT_EQ(item.GetText(), c.text) << c.status;
  }

  // The Owned variables below free the items, and do so before this list is destroyed, so it has
  // to be a collection that does not own them.
  objlib::tTempCollection list(4, 4);
  Owned<tProcessItem> item(new tProcessItem("k", "t"));
  Owned<TSBaseClass> other(new TSBaseClass);
  list.Insert(item.get());
  list.Insert(other.get());
  list.Insert(nullptr);
  tProcessItem* got = nullptr;
  EXPECT_TRUE(GetProcessItem(&list, 0, got));
  EXPECT_EQ(got, item.get());
  // In order: an object of another class, a null entry, one past the end and one before the start.
  // Each gives false and resets the pointer left from the successful call.
  for (int index : {1, 2, 3, -1}) {
    EXPECT_FALSE(GetProcessItem(&list, index, got)) << index;
    EXPECT_EQ(got, nullptr);
  }
  EXPECT_FALSE(GetProcessItem(nullptr, 0, got));
}

}  // namespace
