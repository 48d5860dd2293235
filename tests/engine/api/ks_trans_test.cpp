// Transactions through the engine's interface, within one process and
// between two.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "engine/tables/table_manager.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/support/child_process.h"

namespace {

// Drives transactions from start to finish and checks which tables count as taking part at each
// step. ksStartTransaction begins a new transaction when its handle is null and adds tables to a
// running one otherwise, so the value left in that handle matters as much as the status. Commit,
// roll back, a failed start and closing a table all have to release the tables again. The last two
// tests use a child process to show what a second station sees of a shared table and of the
// transaction log.
constexpr int32_t kShared = 0x1;

// Reads the limit back from the table manager's parameters. The calling thread must already have a
// context of type tContextTM.
int32_t TransTimeOut() {
  return dynamic_cast<tContextTM*>(KsThreadContext())->TableManager().Params().TransTimeOut;
}

}  // namespace

TEST_F(ApiTest, TheTransactionTimeOutIsAtLeastOneSecond) {
  // 0 is raised to 1, and 65535, the largest value the argument can hold, passes unchanged into
  // the wider parameter.
  const struct {
    uint16_t given;
    int32_t want;
  } cases[] = {{0, 1}, {1, 1}, {7, 7}, {65535, 65535}};
  for (const auto& c : cases) {
    ksSetTransTimeOut(c.given);
    EXPECT_EQ(TransTimeOut(), c.want) << c.given;
  }
}

TEST(KsTrans, NothingWithoutAnActiveContext) {
  // There is no context at all yet, so the call has nothing to change and returns nothing to
  // check.
  ksSetTransTimeOut(9);  // silently nothing
  tKsContextRef context = nullptr;
  // Now the thread has a context, but it has not been started, which is a different case from
  // having none.
  ksCreate(context);
  ksSetTransTimeOut(9);
  // Still 5: the 9 given above was not taken over by a context that is not active.
  EXPECT_EQ(dynamic_cast<tContextTM*>(KsThreadContext())->TableManager().Params().TransTimeOut, 5);
  // The missing active context is reported before the nil handle; with one, the same call gives
  // -7, as the next test shows.
  EXPECT_EQ(ksIsNeedToRoll(nullptr), -87);
  EXPECT_EQ(ksIsTransactionalTable(nullptr), -87);
  ksShut(context);
}

TEST_F(ApiTest, ATableOutsideTransactionsNeitherTakesPartNorNeedsARollBack) {
  EXPECT_EQ(ksIsNeedToRoll(nullptr), -7);
  EXPECT_EQ(ksIsTransactionalTable(nullptr), -7);
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", 0x1, h), 0);
  EXPECT_EQ(ksIsNeedToRoll(h), 0);
  EXPECT_EQ(ksIsTransactionalTable(h), 0);
  EXPECT_EQ(ksTableClose(h), 0);
}

TEST_F(ApiTest, ATransactionMarksItsTablesUntilItIsFinished) {
  tKsTable guests = nullptr;
  tKsTable rooms = nullptr;
  ASSERT_EQ(Create("GUESTS", kShared, guests), 0);
  // One shared and one exclusive table, since a transaction may take both kinds together.
  ASSERT_EQ(Create("ROOMS", 0, rooms), 0);
  // The second pass starts over the same tables, so it also shows that the commit of the first
  // released them.
  for (bool commit : {true, false}) {
    tHandleAr tables{guests, rooms};
    // Must be null: a handle to a running transaction would mean adding tables to it.
    tKsTrans trans = nullptr;
    ASSERT_EQ(ksStartTransaction(tables, trans), 0) << commit;
    ASSERT_NE(trans, nullptr);
    EXPECT_EQ(ksIsTransactionalTable(guests), 1);
    EXPECT_EQ(ksIsTransactionalTable(rooms), 1);
    EXPECT_EQ(ksIsNeedToRoll(guests), 0);
    EXPECT_EQ(ksFinishTransaction(trans, commit), 0) << commit;
    // Finishing clears the caller's handle, whether it commits or rolls back.
    EXPECT_EQ(trans, nullptr);
    EXPECT_EQ(ksIsTransactionalTable(guests), 0);
    EXPECT_EQ(ksIsTransactionalTable(rooms), 0);
  }
  EXPECT_EQ(ksTableClose(guests), 0);
  EXPECT_EQ(ksTableClose(rooms), 0);
}

TEST(KsTrans, ARunningTransactionThatFailsToTakeMoreTablesIsRolledBack) {
  // Every file of this test goes through the fault layer.
  os::FaultFileSystem faults;
  // Installed before the context and the directory, so that it is removed after them and their
  // closing work still goes through the same layer.
  os::ScopedFileSystem scope(&faults);
  TempDir dir;
  ApiContext ks(dir.path());
  ASSERT_EQ(ks.status(), 0);
  tElementArray elems = GuestElements();
  tKsTable guests = nullptr;
  tKsTable rooms = nullptr;
  ASSERT_EQ(ksTableCreate(dir / "GUESTS", elems, "", "", "", kShared, guests), 0);
  ASSERT_EQ(ksTableCreate(dir / "ROOMS", elems, "", "", "", kShared, rooms), 0);
  tHandleAr first{guests};
  tKsTrans trans = nullptr;
  ASSERT_EQ(ksStartTransaction(first, trans), 0);
  tHandleAr more{rooms};
  // Set only now, so that creating the tables and the first start run undisturbed and the next
  // write is the one that fails.
  faults.FailWrite(1, ENOSPC);  // the transaction log's (a failure not retried)
  // `trans` still refers to the transaction over GUESTS, so this asks it to take ROOMS as well.
  EXPECT_EQ(ksStartTransaction(more, trans), -1);
  EXPECT_EQ(trans, nullptr);
  // GUESTS is released too, although only adding ROOMS failed: the whole transaction goes, not
  // just the new part.
  EXPECT_EQ(ksIsTransactionalTable(guests), 0);
  EXPECT_EQ(ksIsTransactionalTable(rooms), 0);
  // Nothing is left that would keep others out.
  tHandleAr both{guests, rooms};
  // Would be refused if either table were still held by the failed transaction.
  ASSERT_EQ(ksStartTransaction(both, trans), 0);
  EXPECT_EQ(ksFinishTransaction(trans, true), 0);
  EXPECT_EQ(ksTableClose(guests), 0);
  EXPECT_EQ(ksTableClose(rooms), 0);
}

TEST_F(ApiTest, BadTransactionOperandsStartNothing) {
  tKsTable guests = nullptr;
  ASSERT_EQ(Create("GUESTS", kShared, guests), 0);
  tKsTrans trans = nullptr;
  // The good handle stands first, so a start that marked tables one by one would have marked
  // GUESTS before meeting the nil.
  tHandleAr withNil{guests, nullptr};
  EXPECT_EQ(ksStartTransaction(withNil, trans), -7);
  EXPECT_EQ(trans, nullptr);
  EXPECT_EQ(ksIsTransactionalTable(guests), 0);
  tHandleAr none;
  EXPECT_EQ(ksStartTransaction(none, trans), -5);
  EXPECT_EQ(trans, nullptr);
  // With an active context, finishing a null transaction is a bad operand (-5); without one it is
  // -87.
  EXPECT_EQ(ksFinishTransaction(trans, true), -5);
  EXPECT_EQ(ksTableClose(guests), 0);
}

// Closing a table rolls its transaction back and frees it; the handle the
// caller still holds must not reach freed memory (run under ASan).
TEST_F(ApiTest, AHandleOfATransactionEndedByClosingItsTableFindsNothing) {
  for (bool commit : {true, false}) {
    tKsTable guests = nullptr;
    // Each pass uses table names of its own, GUESTS and OTHER1, then ROOMS and OTHER2.
    ASSERT_EQ(Create(commit ? "GUESTS" : "ROOMS", kShared, guests), 0);
    tHandleAr tables{guests};
    tKsTrans trans = nullptr;
    ASSERT_EQ(ksStartTransaction(tables, trans), 0);
    // ksTableClose gets only the table's handle, so `trans` keeps its old value after the
    // transaction has ended.
    const tKsTrans stale = trans;
    EXPECT_EQ(ksTableClose(guests), 0);
    // A separate copy, because the start may change the handle it is given and `trans` is needed
    // unchanged for the finish below.
    tKsTrans again = stale;
    tKsTable other = nullptr;
    ASSERT_EQ(Create(commit ? "OTHER1" : "OTHER2", kShared, other), 0);
    tHandleAr more{other};
    // The handle is not null, so this counts as adding to a transaction that no longer exists, and
    // it must not quietly begin a new one.
    EXPECT_EQ(ksStartTransaction(more, again), -71) << "no new transaction in its place";
    EXPECT_EQ(ksIsTransactionalTable(other), 0);
    // A commit can't be honoured any more and gives -71. A roll back gives 0, since closing the
    // table has already done it.
    EXPECT_EQ(ksFinishTransaction(trans, commit), commit ? -71 : 0);
    EXPECT_EQ(trans, nullptr);
    EXPECT_EQ(ksTableClose(other), 0);
  }
}

TEST(KsTrans, StartedWithoutTransactionsTheyAreRefused) {
  TempDir dir;
  INIT init = StartParams(dir.path(), "ST");
  // Without the kKsModeTransactions bit the context still handles tables but refuses transactions
  // with -69.
  init.Mode = 0;
  // Held by pointer so that the context can be ended in the middle of the test.
  auto ks = std::make_unique<ApiContext>(init);
  ASSERT_EQ(ks->status(), 0);
  tElementArray elems = GuestElements();
  tKsTable h = nullptr;
  ASSERT_EQ(ksTableCreate(dir / "GUESTS", elems, "", "", "", kShared, h), 0);
  tHandleAr tables{h};
  tKsTrans trans = nullptr;
  EXPECT_EQ(ksStartTransaction(tables, trans), -69);
  EXPECT_EQ(trans, nullptr);
  // A handle from elsewhere is refused without being looked at.
  trans = reinterpret_cast<tKsTrans>(&init);
  EXPECT_EQ(ksFinishTransaction(trans, true), -69);
  EXPECT_EQ(trans, nullptr);
  EXPECT_EQ(ksIsTransactionalTable(h), 0);
  EXPECT_EQ(ksTableClose(h), 0);
  ks.reset();

  // Without an active context.
  tKsTrans none = nullptr;
  // `tables` still holds the handle closed above, but the missing context is reported first.
  EXPECT_EQ(ksStartTransaction(tables, none), -87);
  EXPECT_EQ(ksFinishTransaction(none, false), -87);
}

// Two stations over one shared table: while one holds it in a transaction,
// the other's start is refused with -72 naming the table; once it is
// finished, the other's transaction runs.
TEST_F(ApiTest, AnotherStationWaitsForTheTransactionOverASharedTable) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", kShared, h), 0);
  tHandleAr tables{h};
  tKsTrans trans = nullptr;
  // Started before the child exists, so the child's first attempt is certain to meet a table
  // already taken.
  ASSERT_EQ(ksStartTransaction(tables, trans), 0);

  const std::string root = dir_.path();
  ChildProcess child([root](ChildProcess& self) {
    SetKsThreadContext(nullptr);  // the forked copy of the parent's context is not ours
    ApiContext ks(root, "CHILD");
    if (ks.status() != 0) return 10;
    tKsTable t = nullptr;
    // Opening the shared table works during the transaction; only starting another one over it is
    // refused.
    if (ksTableOpen(root + "/GUESTS", "RK", "WK", kShared, t) != 0) return 11;
    tHandleAr mine{t};
    tKsTrans tr = nullptr;
    const int16_t refused = ksStartTransaction(mine, tr);
    tErrorInfo info;
    // Fetched directly after the refusal, while its details, with the full path of the table, are
    // still the latest.
    ksExtError(info);
    // Reports 0 only if the code, the null handle and the table name are all right; the parent
    // reads this value from WaitReady.
    self.Ready(refused == -72 && tr == nullptr && info.ErrorName == root + "/GUESTS" ? 0 : 1);
    self.AwaitRelease();
    // The same table list is used again, and `tr` is still null, so this begins a new transaction.
    if (ksStartTransaction(mine, tr) != 0) return 20;
    if (ksIsTransactionalTable(t) != 1) return 21;
    if (ksFinishTransaction(tr, true) != 0) return 22;
    return ksTableClose(t) == 0 ? 0 : 23;
  });
  // Starts at -1 so that a value never delivered can't pass for the 0 of success.
  int32_t refusedRight = -1;
  ASSERT_TRUE(child.WaitReady(&refusedRight));
  EXPECT_EQ(refusedRight, 0);
  // Must come before Release: a child let go earlier could find the table still held and end with
  // 20.
  EXPECT_EQ(ksFinishTransaction(trans, true), 0);
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(ksTableClose(h), 0);
}

// A station started in exclusive mode holds the transaction log alone:
// another station cannot start while it runs.
TEST(KsTrans, AnExclusiveStationHoldsTheLogAlone) {
  TempDir dir;
  INIT init = StartParams(dir.path(), "ST");
  init.Mode = kKsModeTransactions | kKsModeExclusive;
  auto ks = std::make_unique<ApiContext>(init);
  ASSERT_EQ(ks->status(), 0);
  tElementArray elems = GuestElements();
  tKsTable h = nullptr;
  // The child never opens this table, so its exclusive mode plays no part in the refusal below.
  ASSERT_EQ(ksTableCreate(dir / "GUESTS", elems, "", "", "", 0, h), 0);
  tHandleAr tables{h};
  tKsTrans trans = nullptr;
  ASSERT_EQ(ksStartTransaction(tables, trans), 0);
  EXPECT_EQ(ksFinishTransaction(trans, true), 0);

  const std::string root = dir.path();
  // Only tries to start a station of its own in the same folder: 0 if it starts, 20 if something
  // is busy, 21 for other failures.
  auto startOther = [root] {
    SetKsThreadContext(nullptr);
    ApiContext ks(root, "OTHER");
    if (ks.status() == 0) return 0;
    return ks.status() == -1 && ksErrorInfo() == 2 ? 20 : 21;  // busy, or another failure
  };
  {
    ChildProcess child(startOther);
    EXPECT_EQ(child.Join(), 20);
  }
  EXPECT_EQ(ksTableClose(h), 0);
  // Ending the context gives up the log; finishing the transaction and closing the table are not
  // what the second child depends on.
  ks.reset();
  {
    ChildProcess child(startOther);
    EXPECT_EQ(child.Join(), 0);  // free again
  }
}
