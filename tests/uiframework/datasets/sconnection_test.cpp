/*
 * Exercises a database connection through a test double that logs its own begin and finish calls.
 * Listeners append event ids to a log as well, often the same one, so a single list shows how
 * events and calls interleave. The tests cover nested transactions, what opening and reopening
 * does to features, link and session, sequence values supplied by handlers, and the chain of
 * triggers that ends in the data set storing its change. Handlers installed for the whole
 * application are removed at the end of the test that added them.
 */
#include "uiframework/datasets/sconnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/refs/safe_ref.h"
#include "tests/support/array_dataset.h"
#include "tests/support/merid_test_connection.h"

namespace {

using Lines = std::vector<std::string>;

// Appends the id of each event it sees to a log; marks it handled when told.
class Listener : public TSBaseClass {
  KALO_CLASS(Listener, TSBaseClass)
 public:
  Listener(Lines* log, bool handle) : log_(log), handle_(handle) {}
  void hnd_Any(TComEvent& event) {
    // The id is logged before the event is marked handled, so a listener that stops an event still
    // leaves a trace of it.
    log_->push_back(EventId(event));
    if (handle_) event.Handled = true;
  }
  // Builds a new handler on each call; the tests install the result of one call and remove with
  // the result of another.
  TComEventHandler Handler() { return TComEventHandler::Bind<&Listener::hnd_Any>(this); }

 private:
  Lines* log_;
  bool handle_;
};

TEST(MeridConnectionTransactions, OnlyTheOutermostBeginAndFinishAreEvents) {
  auto c = MakeOwned<TTestConnection>();
  // Writing into the connection's own log puts events and calls in one sequence, so their relative
  // order can be checked.
  auto listener = MakeOwned<Listener>(&c->log, false);
  InstallEventHandler(c.get(), kEvStartTransaction, listener->Handler());
  InstallEventHandler(c.get(), kEvFinishTransaction, listener->Handler());
  for (int i = 0; i < 3; ++i) c->BeginTransaction({"PERSON"});
  EXPECT_EQ(c->TransactionLevel(), 3);
  for (int i = 0; i < 3; ++i) c->Commit();
  EXPECT_EQ(c->TransactionLevel(), 0);
  // Three nested begins give one start event, ahead of the first begin, and three commits give one
  // finish event, ahead of the last commit. The calls at the inner levels are still logged.
  EXPECT_EQ(c->log, (Lines{"IHHSKKUXO", "begin 1", "begin 1", "begin 1", "commit", "commit",
                           "759SGJBMK", "commit"}));
  // At level 0 there is nothing to finish, so a further rollback is a broken contract.
  EXPECT_THROW(c->Rollback(), ESContractViolated);
}

TEST(MeridConnectionTransactions, HandledBeginDoesNotBegin) {
  auto c = MakeOwned<TTestConnection>();
  Lines seen;
  auto refuse = MakeOwned<Listener>(&seen, true);
  InstallEventHandler(c.get(), kEvStartTransaction, refuse->Handler());
  c->BeginTransaction({});
  // A handler that takes the start event over keeps the level at 0, and the connection's own begin
  // is never reached, as the empty log shows.
  EXPECT_EQ(c->TransactionLevel(), 0);
  EXPECT_TRUE(c->log.empty());
}

TEST(MeridConnectionTransactions, FailedCommitStaysOpenForARollback) {
  auto c = MakeOwned<TTestConnection>();
  c->BeginTransaction({});
  c->failFinish = true;
  EXPECT_THROW(c->Commit(), EError);
  // The two failures end differently. A failed commit keeps level 1 so that the caller can still
  // roll back, while a failed rollback drops the level to 0 although it throws as well.
  EXPECT_EQ(c->TransactionLevel(), 1);
  EXPECT_THROW(c->Rollback(), EError);
  EXPECT_EQ(c->TransactionLevel(), 0);
}

TEST(MeridConnectionConnect, FeaturesFollowTheParameter) {
  auto c = MakeOwned<TTestConnection>();
  Lines prepared;
  auto listener = MakeOwned<Listener>(&prepared, false);
  InstallAppEventHandler(kEvPrepareDBFeature, listener->Handler());
  c->ConnectParams()->Add("DBFeatures=b|c");
  c->Open();
  ASSERT_EQ(c->Features()->Count(), 2);
  // The plain pointer serves to check that the same object is kept across the reconnect; the safe
  // reference beside it tells whether the other object has been freed.
  TObject* b = c->Features()->GetObject(0);
  auto cRef = MakeOwned<TSafeRef>(c->Features()->GetObject(1));
  c->Close();
  prepared.clear();

  c->ConnectParams()->Clear();
  // The list now names a and B and ends in a bar. B matches the existing b regardless of case and
  // keeps its object and spelling, c is dropped and freed, and the empty part after the last bar
  // adds no feature.
  c->ConnectParams()->Add("DBFeatures=a|B|");
  c->Open();
  Lines names;
  for (int i = 0; i < c->Features()->Count(); ++i) names.push_back(c->Features()->Get(i));
  EXPECT_EQ(names, (Lines{"a", "b"}));
  EXPECT_EQ(c->Features()->GetObject(1), b);
  EXPECT_FALSE(cRef->Assigned());
  // Only a is new, so there is one prepare event; the log was cleared after the first round to
  // show this.
  EXPECT_EQ(prepared, Lines{"RGAQGC66"});
  RemoveAppEventHandler(kEvPrepareDBFeature, listener->Handler());
}

TEST(MeridConnectionConnect, ReconnectReplacesLinkAndSession) {
  auto c = MakeOwned<TTestConnection>();
  Lines prepared;
  auto listener = MakeOwned<Listener>(&prepared, false);
  for (auto id : {kEvPrepareSchemaSpec, kEvPrepareDBLink, kEvPrepareDBSession}) {
    InstallAppEventHandler(id, listener->Handler());
  }
  TDBLink* link = nullptr;
  EXPECT_FALSE(TryGetDBLink(c.get(), link));
  c->ConnectParams()->Add("Server=x");
  c->Open();
  // A connect prepares these three parts once each and in this order.
  EXPECT_EQ(prepared, (Lines{"3XXC1HFTQ", "KYP01N1Y6", "38S3JGXR2"}));
  auto oldLink = MakeOwned<TSafeRef>(GetDBLink(c.get()));
  EXPECT_EQ(GetDBLink(c.get())->Params()->Values("Server"), "x");
  ASSERT_NE(GetDBSession(c.get()), nullptr);
  c->Close();
  EXPECT_TRUE(oldLink->Assigned());  // the link stays until the next connect
  TDBSession* session = nullptr;
  // Close ends the session at once, unlike the link. The Try form reports this with false, while
  // the direct getter treats a missing session as a broken contract.
  EXPECT_FALSE(TryGetDBSession(c.get(), session));
  EXPECT_THROW(GetDBSession(c.get()), ESContractViolated);
  c->Open();
  // The second connect frees the old link and builds another; the safe reference is what makes
  // that visible.
  EXPECT_FALSE(oldLink->Assigned());
  EXPECT_NE(GetDBLink(c.get()), nullptr);
  EXPECT_TRUE(TryGetDBSession(c.get(), session));
  for (auto id : {kEvPrepareSchemaSpec, kEvPrepareDBLink, kEvPrepareDBSession}) {
    RemoveAppEventHandler(id, listener->Handler());
  }
  auto plain = MakeOwned<TCustomConnection>();
  // A plain connection has no link to offer, and the Try form answers false instead of raising an
  // error.
  EXPECT_FALSE(TryGetDBLink(plain.get(), link));
}

TEST(MeridConnection, SequenceValuesComeFromHandlers) {
  auto c = MakeOwned<TTestConnection>();
  EXPECT_EQ(c->GetNextSequenceValue("S", "T"), 0);
  auto answer = ProcToEventHandler([](void*, TComEvent& e) {
    auto* data = static_cast<TEvent_MeridConnection_GetNextSequenceValue*>(e.Data);
    // The answer is 42 only when both names arrive in their own places; swapped names would give
    // -1. Without a handler the result is 0, as checked above.
    data->Value = data->Name1 == "S" && data->Name2 == "T" ? 42 : -1;
  });
  InstallEventHandler(c.get(), kEvGetNextSequenceValue, answer);
  EXPECT_EQ(c->GetNextSequenceValue("S", "T"), 42);
}

// A dataset of a table that stores its change at the end of the chain.
class TCommittingDataSet : public TArrayDataSet,
                           public IDataSetWithConnection,
                           public ICommitDataChange {
  KALO_CLASS(TCommittingDataSet, TArrayDataSet)
 public:
  std::string table = "PERSON";
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection, ICommitDataChange>(this, iid, out);
  }
  TCustomConnection* GetDBConnection() override { return nullptr; }
  std::string GetTableName() override { return table; }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string& Value) override { table = Value; }
  void DoCommitDataChange(TMeridDB_DataChange_Operation Operation) override {
    Log.push_back("store " + std::to_string(Operation));
    // Records whether the skip mark is still set when the change is stored, since the chain clears
    // it only afterwards.
    Log.push_back(get_Attr("skip_HT9IAYOJY_1").IsNull() ? "no mark" : "marked");
  }
};

TEST(TriggerContainer, ChainRunsGeneralTableFlushThenTheDataSet) {
  auto c = MakeOwned<TTestConnection>();
  auto ds = MakeOwned<TCommittingDataSet>();
  auto general = MakeOwned<Listener>(&ds->Log, false);
  auto table = MakeOwned<Listener>(&ds->Log, false);
  auto other = MakeOwned<Listener>(&ds->Log, false);
  auto flush = MakeOwned<Listener>(&ds->Log, false);
  ComPtr<ITriggerContainer> triggers;
  ASSERT_TRUE(Supports(c.get(), ITriggerContainer::IID, triggers));
  triggers->RegisterGeneralTrigger(general->Handler());
  triggers->RegisterTableTrigger("PERSON", table->Handler());
  // Registered for a table that no case uses, so an extra table event in the log would mean that
  // triggers are not filtered by table name.
  triggers->RegisterTableTrigger("DOCUMENT", other->Handler());
  triggers->RegisterFlushTrigger(flush->Handler());

  struct Case {
    const char* table;
    Lines expected;
  };
  const Case cases[] = {
      {"PERSON", {"4ZY07TMFF", "5CPEE04P7", "BFXU4O65O", "store 1", "marked"}},
      {"ADDRESS", {"4ZY07TMFF", "BFXU4O65O", "store 1", "marked"}},
  };
  for (const Case& k : cases) {
    ds->table = k.table;
    ds->Log.clear();
    // Set anew in each round because the commit removes it; the attribute keep has to survive the
    // same commit.
    ds->set_Attr("skip_HT9IAYOJY_1", Variant(1));
    ds->set_Attr("keep", Variant(2));
    triggers->CommitDataChange(ds.get(), DC_MODIFY);
    EXPECT_EQ(ds->Log, k.expected);
    EXPECT_TRUE(ds->get_Attr("skip_HT9IAYOJY_1").IsNull());
    EXPECT_EQ(ds->get_Attr("keep").ToInteger(), 2);
  }

  // A general trigger that marks the change handled ends the chain.
  auto stop = MakeOwned<Listener>(&ds->Log, true);
  triggers->RegisterGeneralTrigger(stop->Handler());
  ds->Log.clear();
  triggers->CommitDataChange(ds.get(), DC_DELETE);
  // Both general listeners would log the same id, so a single entry means that only one of them
  // ran. That must be the one added last, because the earlier one does not stop the chain.
  EXPECT_EQ(ds->Log, Lines{"4ZY07TMFF"});

  // Without a table name the chain cannot go on.
  auto plain = MakeOwned<TArrayDataSet>();
  // With the stopping trigger still in place the chain would end before it asks for a table name,
  // and no error would be raised.
  RemoveEventHandler(c->TriggerContainer(), kEvGeneralTrigger, stop->Handler());
  EXPECT_THROW(triggers->CommitDataChange(plain.get(), DC_INSERT), EInterfaceNotSupported);
}

}  // namespace
