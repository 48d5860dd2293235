#include "core/idle/idle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/refs/safe_ref.h"
#include "platform/os/ticks.h"

namespace {

std::vector<std::string>* gLog = nullptr;

// The work and the activity answers of one client, written into the log:
// "A" when its work runs, "A?" when it is asked and declines.
class TWorker : public TSBaseClass {
  KALO_CLASS(TWorker, TSBaseClass)
 public:
  explicit TWorker(std::string name) : name_(std::move(name)) {}
  TIdleMethod Work() { return TIdleMethod::Bind<&TWorker::Run>(this); }
  void Run() {
    gLog->push_back(name_);
    if (fails) throw std::runtime_error("work failed");
  }
  void Decline(TIdleClient* client) {
    InstallEventHandler(client, kEvIdleIsActive, TComEventHandler::Bind<&TWorker::hnd_Veto>(this));
  }
  void hnd_Veto(TComEvent& event) {
    gLog->push_back(name_ + "?");
    *static_cast<bool*>(event.Data) = false;
  }
  bool fails = false;

 private:
  std::string name_;
};

class IdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog = &log_;
    clock_.Set(1000000);
  }
  void TearDown() override { gLog = nullptr; }
  // A client of `manager` whose work is logged under `name`.
  TIdleClient* Client(TIdleManager* manager, const std::string& name) {
    workers_.emplace_back(new TWorker(name));
    clients_.emplace_back(new TIdleClient(manager, workers_.back()->Work()));
    return clients_.back().get();
  }
  TWorker* Worker(int index) { return workers_[index].get(); }
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

  std::vector<std::string> log_;
  os::ManualClock clock_;
  os::ScopedClock useClock_{&clock_};
  std::vector<Owned<TWorker>> workers_;
  std::vector<Owned<TIdleClient>> clients_;
};

TEST_F(IdleTest, RoundRobinStopsAtTheClientThatWorked) {
  Owned<TIdleManager> manager(new TIdleManager);
  TIdleClient* a = Client(manager.get(), "A");
  Client(manager.get(), "B");
  TIdleClient* c = Client(manager.get(), "C");
  Worker(0)->Decline(a);
  Worker(2)->Decline(c);

  EXPECT_EQ(manager->Perform(), kIdleWorkDone);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A?", "B"}));
  EXPECT_EQ(manager->Perform(), kIdleWorkDone);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"C?", "A?", "B"}));

  // With every client inactive a pass asks each once and reports nothing.
  clients_[1]->Enabled = false;  // skipped although its procedure is set
  EXPECT_EQ(manager->Perform(), kIdleNothingDone);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"C?", "A?"}));
  EXPECT_EQ(Owned<TIdleManager>(new TIdleManager)->Perform(), kIdleNothingDone);
}

TEST_F(IdleTest, RemovingClientsKeepsTheTurn) {
  Owned<TIdleManager> manager(new TIdleManager);
  for (const char* name : {"A", "B", "C", "D"}) Client(manager.get(), name);
  manager->Perform();  // A
  manager->Perform();  // B; the turn is C's
  ASSERT_EQ(manager->Position(), 2);
  clients_[0]->SetManager(nullptr);  // before the position: C keeps the turn
  EXPECT_EQ(manager->Position(), 1);
  clients_[2].reset();  // the current client: the turn passes to D
  TakeLog();
  manager->Perform();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"D"});
  EXPECT_EQ(clients_[0]->Manager(), nullptr);
}

TEST_F(IdleTest, PeriodGateRunsOncePerPeriod) {
  Owned<TIdleManager> manager(new TIdleManager);
  TIdleClient* gated = Client(manager.get(), "G");
  Client(manager.get(), "B");
  auto* gate = new ThIdleClient_TimeOut(gated, 60000);

  // Waiting, the gated client reports nothing and the pass moves on.
  EXPECT_EQ(manager->Perform(), kIdleWorkDone);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"B"});
  clock_.Advance(60000);
  manager->Perform();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"G"});
  clock_.Advance(59999);
  manager->Perform();
  manager->Perform();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B", "B"}));

  // The gate answers for its client; a failing run restarts the period and
  // the failure reaches the caller with the turn moved on.
  ThIdleClient_TimeOut* found = nullptr;
  SendEvent(gated, kEvIdleFindTimeOut, &found);
  EXPECT_EQ(found, gate);
  clock_.Advance(1);
  Worker(0)->fails = true;
  ASSERT_EQ(manager->Position(), 0);
  EXPECT_THROW(manager->Perform(), std::runtime_error);
  EXPECT_EQ(manager->Position(), 1);
  clock_.Advance(59999);
  manager->Perform();
  manager->Perform();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"G", "B", "B"}));

  // The gate dies with its client.
  Owned<TSafeRef> gateRef(new TSafeRef(gate));
  clients_[0].reset();
  EXPECT_FALSE(gateRef->Assigned());
}

TEST_F(IdleTest, ManagerUnderProviderKeepsTheTurnUntilItsRoundEnds) {
  Owned<TIdleManager> top(new TIdleManager);
  Owned<TIdleManager> sub(new TIdleManager);
  Client(top.get(), "P");
  Client(sub.get(), "X");
  Client(sub.get(), "Y");
  sub->SetProvider(top.get());
  ASSERT_NE(sub->ProviderClient(), nullptr);
  ASSERT_EQ(top->ClientCount(), 2);

  std::vector<uint8_t> results;
  for (int i = 0; i < 4; ++i) results.push_back(top->Perform());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"P", "X", "Y", "P"}));
  EXPECT_EQ(results,
            (std::vector<uint8_t>{kIdleWorkDone, kIdleKeepTurn, kIdleWorkDone, kIdleWorkDone}));

  // Detaching frees the provider client, which leaves the provider.
  sub->SetProvider(nullptr);
  EXPECT_EQ(sub->ProviderClient(), nullptr);
  EXPECT_EQ(top->ClientCount(), 1);

  // A freed manager leaves its clients alive without a manager.
  sub->SetProvider(top.get());
  sub.reset();
  EXPECT_EQ(top->ClientCount(), 1);
  EXPECT_EQ(clients_[1]->Manager(), nullptr);
  EXPECT_EQ(clients_[1]->Execute(), kIdleWorkDone);  // it still works when asked
}

TEST_F(IdleTest, ClientLeavingDuringAPassEndsThePass) {
  Owned<TIdleManager> manager(new TIdleManager);
  TIdleClient* a = Client(manager.get(), "A");
  TIdleClient* b = Client(manager.get(), "B");
  TIdleClient* c = Client(manager.get(), "C");
  Worker(0)->Decline(a);
  // C leaves its manager while it is asked whether it is active.
  struct TLeaver : TSBaseClass {
    void hnd(TComEvent& event) {
      static_cast<TIdleClient*>(EventObject(event))->SetManager(nullptr);
      *static_cast<bool*>(event.Data) = false;
    }
  };
  Owned<TLeaver> leaver(new TLeaver);
  InstallEventHandler(c, kEvIdleIsActive, TComEventHandler::Bind<&TLeaver::hnd>(leaver.get()));
  manager->Perform();  // A declines, B works: the turn is C's
  b->Enabled = false;
  // C leaves, so the start position never comes round again; the pass still
  // ends once every remaining client has had its turn.
  EXPECT_EQ(manager->Perform(), kIdleNothingDone);
  EXPECT_EQ(manager->ClientCount(), 2);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A?", "B", "A?"}));
}

}  // namespace

// A client whose work waits for a moment (a delay not yet over) until the
// clock reaches `ready`, and then works.
class TDelayed : public TSBaseClass {
  KALO_CLASS(TDelayed, TSBaseClass)
 public:
  void Run() {
    if (os::TickCount() < ready) return client->Wait(ready);
    ++runs;
  }
  TIdleClient* client = nullptr;
  uint64_t ready = 0;
  int runs = 0;
};

TEST_F(IdleTest, WaitingClientsReportNothingDoneAndTellWhenTheyAreDue) {
  Owned<TIdleManager> root(new TIdleManager);
  Owned<TIdleManager> nested(new TIdleManager);
  nested->SetProvider(root.get());
  TDelayed delayed;
  clients_.emplace_back(new TIdleClient(nested.get(), TIdleMethod::Bind<&TDelayed::Run>(&delayed)));
  delayed.client = clients_.back().get();
  delayed.ready = 1000500;
  TIdleClient* gated = Client(root.get(), "G");
  auto* gate = new ThIdleClient_TimeOut(gated, 300);

  // Nobody has had a turn: work may be waiting now.
  EXPECT_LE(root->NextDue(), 1000000u);
  // A waiting client and a closed gate: nothing done, and the earliest due
  // moment is the gate's, through the nested manager too.
  EXPECT_EQ(root->Perform(), kIdleNothingDone);
  EXPECT_EQ(root->NextDue(), 1000300u);
  EXPECT_EQ(nested->NextDue(), 1000500u);
  EXPECT_EQ(delayed.runs, 0);

  // The gate is asked anew: a shorter period brings its moment closer.
  gate->SetPeriod(100);
  EXPECT_EQ(root->NextDue(), 1000100u);
  clock_.Advance(100);
  EXPECT_EQ(root->Perform(), kIdleWorkDone);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"G"});
  EXPECT_EQ(root->NextDue(), 1000200u);

  // A client held back by another handler without a moment, a disabled
  // client and a vetoed one wait for an outside event.
  clock_.Advance(400);
  EXPECT_EQ(root->Perform(), kIdleWorkDone);  // the delayed one is ready
  EXPECT_EQ(delayed.runs, 1);
  delayed.client->Enabled = false;
  gated->Enabled = false;
  EXPECT_EQ(root->NextDue(), kIdleNoDue);
  gated->Enabled = true;
  Worker(0)->Decline(gated);
  EXPECT_EQ(root->NextDue(), kIdleNoDue);
}

// Work that frees its own client (its owner goes once the work is done).
class TSelfFreeing : public TSBaseClass {
  KALO_CLASS(TSelfFreeing, TSBaseClass)
 public:
  void Run() { FreeObject(client); }
  TIdleClient* client = nullptr;
};

TEST_F(IdleTest, WorkMayFreeItsOwnClient) {
  Owned<TIdleManager> manager(new TIdleManager);
  TSelfFreeing work;
  work.client = new TIdleClient(manager.get(), TIdleMethod::Bind<&TSelfFreeing::Run>(&work));
  EXPECT_EQ(manager->Perform(), kIdleWorkDone);
  EXPECT_EQ(manager->ClientCount(), 0);
  EXPECT_EQ(manager->NextDue(), kIdleNoDue);
}
