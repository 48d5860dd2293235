/*
 * Checks what happens to a connection when transaction objects are committed, abandoned or outlive
 * it. Releasing an unfinished transaction rolls it back, logs the loss and leaves the connection
 * broken: further work is refused until the user has been told, by the idle check or when the
 * connection goes. The test connection logs its calls and can be made to fail, while a replaced
 * error procedure collects what the user would see.
 */
#include "uiframework/datasets/db_transactions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "tests/support/log_capture.h"
#include "tests/support/merid_test_connection.h"
#include "uiframework/datasets/app_services.h"

namespace {

using Lines = std::vector<std::string>;

// Collects what ShowError shows while it lives.
class ShownErrors {
 public:
  // The error procedure is a plain global pointer without a context argument, so the texts go to a
  // static list, which SetUp clears before each test.
  ShownErrors() { ShowErrorProc = &Collect; }
  ~ShownErrors() { ShowErrorProc = nullptr; }
  static Lines& Texts() {
    static Lines texts;
    return texts;
  }

 private:
  static void Collect(const Exception& e) { Texts().push_back(e.Message()); }
};

// Catches only ESException, so an error of another family passes through and fails the test.
std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ESException& e) {
    return e.Message();
  }
  return "(no error)";
}

class TransactionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ShownErrors::Texts().clear(); }
  Owned<TTestConnection> c = MakeOwned<TTestConnection>();
  ShownErrors shown;
  LogCapture capture;
};

TEST_F(TransactionsTest, AbandonedInnerRollsBackInnerThenOuterAndBreaks) {
  ComPtr<IDBTransaction> outer = Transaction(c.get(), {"PERSON"});
  { ComPtr<IDBTransaction> inner = Transaction(c.get(), {"PERSON", "DOCUMENT"}); }
  // The number after begin is how many tables were named: one for the outer transaction, two for
  // the inner.
  EXPECT_EQ(c->log, (Lines{"begin 1", "begin 2", "rollback", "rollback"}));
  EXPECT_EQ(c->TransactionLevel(), 0);
  EXPECT_EQ(capture.Count(_SUnfinishedTransaction), 1);
  EXPECT_EQ(MessageOf([&] { outer->Commit(); }), _SUnfinishedTransaction);
  // Starting a new transaction is refused too, and the log shows that the connection was not asked
  // to begin one.
  EXPECT_EQ(MessageOf([&] { Transaction(c.get(), {}); }), _SUnfinishedTransaction);
  outer.Reset();
  EXPECT_EQ(c->log.size(), 4u);
  EXPECT_EQ(capture.Count(_SUnfinishedTransaction), 1);
}

TEST_F(TransactionsTest, IdleCheckTellsTheUserOnceAndTransactionsWorkAgain) {
  { ComPtr<IDBTransaction> lost = Transaction(c.get(), {}); }
  // Static because the handler is a lambda without captures, which can reach only static data.
  static TCustomConnection* answering = nullptr;
  answering = c.get();
  auto add = ProcToEventHandler([](void*, TComEvent& e) {
    static_cast<TEvent_FindConnections*>(e.Data)->Connections.push_back(answering);
  });
  InstallAppEventHandler(kEvFindConnections, add);
  auto idle = MakeOwned<TIdleManager>();
  auto application = MakeOwned<TSBaseClass>();
  new TIdleTransactionsStateChecker(idle.get(), application.get());
  // Each turn checks, and none asks for another at once: an idle program
  // with nothing to tell lets its loop sleep.
  EXPECT_EQ(idle->Perform(), kIdleNothingDone);
  EXPECT_EQ(idle->Perform(), kIdleNothingDone);
  EXPECT_EQ(idle->NextDue(), kIdleNoDue);
  // Two idle turns but one message: the first turn reports the loss and clears it, so the second
  // finds nothing.
  EXPECT_EQ(ShownErrors::Texts(), Lines{_SUnfinishedTransactionDetected});
  RemoveAppEventHandler(kEvFindConnections, add);

  ComPtr<IDBTransaction> next = Transaction(c.get(), {});
  next->Commit();
  EXPECT_EQ(c->TransactionLevel(), 0);
  application.reset();  // the checker goes with it
  EXPECT_EQ(idle->ClientCount(), 0);
}

TEST_F(TransactionsTest, AbandonedOuterLeavesALaterInnerAlone) {
  ComPtr<IDBTransaction> outer = Transaction(c.get(), {});
  ComPtr<IDBTransaction> inner = Transaction(c.get(), {});
  outer.Reset();
  EXPECT_EQ(c->log, (Lines{"begin 0", "begin 0", "rollback"}));
  // Only one level is rolled back. The later transaction is not ended on its owner's behalf, so
  // its level remains.
  EXPECT_EQ(c->TransactionLevel(), 1);
  inner.Reset();  // Broken already: no second rollback
  EXPECT_EQ(c->log.size(), 3u);
  EXPECT_EQ(capture.Count(_SUnfinishedTransaction), 1);
}

TEST_F(TransactionsTest, FinishedOrUnstartedTransactionsReleaseQuietly) {
  ComPtr<IDBTransaction> done = Transaction(c.get(), {});
  done->Commit();
  done.Reset();
  c->failBegin = true;
  EXPECT_THROW(Transaction(c.get(), {}), EError);
  c->failBegin = false;
  // A failed commit still finishes the transaction.
  ComPtr<IDBTransaction> failing = Transaction(c.get(), {});
  c->failFinish = true;
  EXPECT_THROW(failing->Commit(), EError);
  c->failFinish = false;
  failing.Reset();
  // The second "begin 0" is the refused one, since the connection logs a call before failing it.
  // It left no transaction behind, hence no rollback.
  EXPECT_EQ(c->log, (Lines{"begin 0", "commit", "begin 0", "begin 0", "commit"}));
  EXPECT_EQ(capture.Count(_SUnfinishedTransaction), 0);
  EXPECT_EQ(c->TransactionLevel(), 1);  // the failed commit kept its level
  // The transaction object is already finished, so the remaining level is closed on the connection
  // itself.
  c->Rollback();
}

TEST_F(TransactionsTest, OnlyFrameworkConnectionsAndTransactionsOutliveThem) {
  auto plain = MakeOwned<TCustomConnection>();
  EXPECT_THROW(Transaction(plain.get(), {}), EInvalidCast);
  ComPtr<IDBTransaction> lost = Transaction(c.get(), {});
  ComPtr<IDBTransaction> kept = Transaction(c.get(), {});
  lost.Reset();
  // Reset by hand while the collector is still alive; as the first member of the fixture, the
  // connection would otherwise be destroyed after it.
  c.reset();  // the manager goes with the connection and tells the user
  EXPECT_EQ(ShownErrors::Texts(), Lines{_SUnfinishedTransactionDetected});
  kept.Reset();  // its connection is gone: nothing to do
}

}  // namespace
