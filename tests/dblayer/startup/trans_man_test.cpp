/*
 * Runs engine transactions on a real database, in two tests against a second station in a child
 * process. Tables are enlisted first with AddTransTab or AddTransSub, then StartTransaction gives
 * each nested start its level, and the level handed to Commit decides whether the transaction
 * ends. A child is created before Start so that it does not inherit a running engine, and the two
 * processes take turns through Release and WaitReady.
 */
#include "dblayer/startup/trans_man.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/exceptions/exceptions.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/schema/kst_file.h"
#include "tests/dblayer/startup/engine_peer.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_table_handler.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using dbtest::EnginePeer;
using dbtest::EngineStation;

// This process's station ST1 with the engine started (after any child was
// forked) and the database open in PDBApp.
class TransTest : public ::testing::Test {
 protected:
  void Start() {
    station_ = std::make_unique<EngineStation>(dir_.path(), "ST1");
    ksInstall(station_->Kst());
    TSchemaDef* def = SchemaDefRead(station_->Kst());
    def->PutDataBasePath(station_->Db());
    db_ = new dbtest::tKsTestSubd(def);
    PDBApp->Insert(db_);
    InstallAppEventHandler(kEvTransactionEnd, ProcToEventHandler(&ends_, &CountEnd));
  }
  // The handler holds a pointer to ends_, so it must be removed, with the same pair, before the
  // fixture goes away.
  void TearDown() override {
    RemoveAppEventHandler(kEvTransactionEnd, ProcToEventHandler(&ends_, &CountEnd));
    station_.reset();
  }
  // The event's data is read as a single byte; a finished commit arrives as 1.
  static void CountEnd(void* ends, TComEvent& event) {
    static_cast<std::vector<int>*>(ends)->push_back(*static_cast<uint8_t*>(event.Data));
  }
  tTable* Kinds() { return db_->GetSubNotVirtTable("ТИПЫ"); }
  void AddKind(tTable* table, int32_t key) {
    table->ClearDomain();
    table->OwnPIRec()->SetAsIntegerByNumber(1, key);
    ASSERT_GE(table->AddDomain(), 1);
  }

  TempDir dir_;
  // A pointer, because the station must not be built until Start, after the child exists.
  std::unique_ptr<EngineStation> station_;
  dbtest::tKsTestSubd* db_ = nullptr;
  std::vector<int> ends_;
};

TEST_F(TransTest, OnlyTheOutermostCommitFinishesAndOthersSeeRowsOnlyThen) {
  // ST2 counts the records of ТИПЫ each time it is released.
  ChildProcess peer([&](ChildProcess& self) {
    self.AwaitRelease();
    EnginePeer other(dir_.path(), "ST2", "ТИПЫ");
    for (int round = 0; round < 2; ++round) {
      // The status of a failed open is shifted by -100 so that it stands apart from a count.
      self.Ready(other.Status == 0 ? other.Count() : -100 + other.Status);
      self.AwaitRelease();
    }
  });
  Start();
  tTable* kinds = Kinds();
  AddTransTab(kinds);
  int16_t outer = -1, inner = -1;
  StartTransaction(outer);
  StartTransaction(inner);
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(inner, 1);
  AddKind(kinds, 7);
  // inner is 1, so this only steps back a level: ST2 still counts 0 rows, and counts 1 after level
  // 0 is committed.
  Commit(inner, false);
  EXPECT_TRUE(IsTransaction()) << "an inner commit leaves the transaction running";
  EXPECT_TRUE(ends_.empty());
  peer.Release();
  int32_t seen = -1;
  ASSERT_TRUE(peer.WaitReady(&seen));
  EXPECT_EQ(seen, 0);
  Commit(outer, false);
  EXPECT_FALSE(IsTransaction());
  EXPECT_EQ(ends_, (std::vector<int>{1}));
  peer.Release();
  ASSERT_TRUE(peer.WaitReady(&seen));
  EXPECT_EQ(seen, 1);
  // Lets the child out of its last wait, without which it could not finish for Join.
  peer.Release();
  EXPECT_EQ(peer.Join(), 0);
}

TEST_F(TransTest, ATableInAnotherStationsTransactionIsGivenUpAtOnce) {
  ChildProcess peer([&](ChildProcess& self) {
    self.AwaitRelease();
    EnginePeer other(dir_.path(), "ST2", "ТИПЫ");
    // ST2 keeps the table in its transaction until the last release, so the start below has to run
    // into it.
    self.Ready(other.Status == 0 ? other.Hold() : other.Status);
    self.AwaitRelease();
    other.Finish();
  });
  Start();
  Kinds();  // made before the other station opens it
  peer.Release();
  int32_t held = -1;
  ASSERT_TRUE(peer.WaitReady(&held));
  ASSERT_EQ(held, 0);
  LogCapture log;
  AddTransSub(db_, "ТИПЫ");
  int16_t level = -1;
  try {
    StartTransaction(level);
    FAIL() << "the start went through";
  } catch (const EKSException& e) {
    EXPECT_EQ(std::abs(e.Code()), 72);
    EXPECT_EQ(e.Message(), "Операция отменена пользователем.");
  }
  EXPECT_EQ(log.Count("ТИПЫ"), 1) << "the engine's own message is logged";
  EXPECT_FALSE(IsTransaction());
  ClearTrans();
  peer.Release();
  EXPECT_EQ(peer.Join(), 0);
}

TEST_F(TransTest, RefusalsAndQuietEnds) {
  Start();
  RollBack();
  EXPECT_TRUE(ends_.empty()) << "nothing was running";
  // Changed before the table is enlisted, because the refusal comes from AddTransSub and not from
  // a later start.
  db_->Schema()->FindSubSchemaAddr("КОДЫ")->PutModeOpen(1);
  try {
    AddTransSub(db_, "КОДЫ");
    FAIL();
  } catch (const EDBException& e) {
    EXPECT_EQ(e.ErrorCode(), kDbeReadOnlyInTrans);
  }
  EXPECT_THROW(AddTransTab(nullptr), EDBException);
  SetTransTimeOut(10);

  tTable* kinds = Kinds();
  tSimTable* image = kinds->CreateChangeTab(0);
  image->Record()->SetAsIntegerByNumber(1, 3);
  EXPECT_GE(kinds->AddSimDomain(image), 1);
  EXPECT_EQ(ends_, (std::vector<int>{1})) << "a write through an image is its own transaction";
  EXPECT_EQ(kinds->tItemNum(), 1);
  EXPECT_EQ(TransState(), 2);
}

TEST_F(TransTest, AHandlerInsideAnEngineTransactionIsNeverClosedAsUnused) {
  Start();
  AddTransSub(db_, "ТИПЫ");  // the handler alone, without table objects
  int16_t level = -1;
  StartTransaction(level);
  // No table object uses the handler, so the running transaction is what keeps it open; the same
  // call after Commit closes it.
  PDBApp->CloseHandles();
  EXPECT_NE(db_->GetHandlerIfExist("ТИПЫ"), nullptr);
  Commit(level, false);
  PDBApp->CloseHandles();
  EXPECT_EQ(db_->GetHandlerIfExist("ТИПЫ"), nullptr);
}

}  // namespace
