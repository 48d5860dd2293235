// Connections tell their clients of connecting and disconnecting; parameters
// carry typed values and are found in SQL texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/custom_connection.h"
#include "platform/classes/memory_dataset.h"
#include "platform/classes/params.h"

namespace {

// The base class keeps the connected state and tells the clients; the two overrides supply the
// steps in between and log when they run.
class TFakeConnection : public TCustomConnection {
  KALO_CLASS(TFakeConnection, TCustomConnection)
 public:
  // The log is borrowed and must be set before a connect that succeeds, because DoConnect writes
  // through it unchecked.
  std::vector<std::string>* log = nullptr;
  bool fail = false;

 protected:
  void DoConnect() override {
    // Throwing before the log is touched leaves no trace of the failed attempt.
    if (fail) throw EDatabaseError("нет связи");
    log->push_back("connect");
  }
  void DoDisconnect() override { log->push_back("disconnect"); }
};

// Its three entry points, a client callback and two bus handlers, write to the same log as the
// connection, so their order relative to one another shows.
class TClient : public TSBaseClass {
  KALO_CLASS(TClient, TSBaseClass)
 public:
  std::vector<std::string>* log = nullptr;
  void Changed(TObject*, bool connecting) {
    log->push_back(connecting ? "client on" : "client off");
  }
  void hnd_ConnectChange(TComEvent& e) {
    log->push_back(static_cast<TEvent_Connection_ConnectChange*>(e.Data)->Connecting ? "bus on"
                                                                                     : "bus off");
  }
  void hnd_DataEvent(TComEvent& e) {
    auto* data = static_cast<TEvent_DataSet_DataEvent*>(e.Data);
    // Other data events of the dataset are skipped. Info is 1 for connecting and 0 for
    // disconnecting.
    if (data->Event == deConnectChange) log->push_back("dataset " + std::to_string(data->Info));
  }
};

TEST(TCustomConnectionTest, ClientsHearOfConnectingAndDisconnecting) {
  std::vector<std::string> log;
  auto conn = MakeOwned<TFakeConnection>();
  conn->log = &log;
  auto client = MakeOwned<TClient>();
  client->log = &log;
  auto ds = MakeOwned<TInMemoryDataSet>();
  conn->RegisterClient(client.get(), TConnectChangeEvent::Bind<&TClient::Changed>(client.get()));
  conn->RegisterClient(ds.get());
  // Two clients are registered, but one of them is a dataset, so the count is 1 and index 1 is out
  // of range.
  EXPECT_EQ(conn->DataSetCount(), 1);
  EXPECT_EQ(conn->DataSets(0), ds.get());
  EXPECT_THROW(conn->DataSets(1), EListError);
  InstallEventHandler(conn.get(), kEvConnectChange,
                      TComEventHandler::Bind<&TClient::hnd_ConnectChange>(client.get()));
  InstallEventHandler(ds.get(), kEvDataEvent,
                      TComEventHandler::Bind<&TClient::hnd_DataEvent>(client.get()));

  conn->Open();
  EXPECT_TRUE(conn->Connected());
  conn->Open();  // already: nothing
  conn->Close();
  // On opening, DoConnect runs before the notices; on closing, the notices come before
  // DoDisconnect, so clients hear while the connection is still up. Each time the bus is first,
  // then the clients in order of registration.
  EXPECT_EQ(log, (std::vector<std::string>{"connect", "bus on", "client on", "dataset 1", "bus off",
                                           "client off", "dataset 0", "disconnect"}));
  log.clear();

  // A failed connect stays disconnected and tells nobody.
  conn->fail = true;
  EXPECT_THROW(conn->Open(), EDatabaseError);
  EXPECT_FALSE(conn->Connected());
  EXPECT_TRUE(log.empty());

  // A dataset that goes is no longer a client.
  conn->fail = false;
  ds.reset();
  EXPECT_EQ(conn->DataSetCount(), 0);
  // The bus handler is installed on the connection and is not tied to the registration, so "bus
  // on" still comes below.
  conn->UnRegisterClient(client.get());
  conn->Open();
  EXPECT_EQ(log, (std::vector<std::string>{"connect", "bus on"}));
}

TEST(TParamsTest, ParametersCarryTypedValues) {
  TParams params;
  TParam* p = params.CreateParam(ftUnknown, "Name", ptInput);
  EXPECT_TRUE(p->IsNull());
  // A null parameter reads as zero and does not throw.
  EXPECT_EQ(p->AsInteger(), 0);
  p->SetValue(Variant(12));
  EXPECT_EQ(p->DataType(), ftInteger);  // the first value gives the type
  EXPECT_EQ(p->AsString(), "12");
  // The currency value is given as an integer scaled by 10000: 15000 / 10000 = 1.5. The setter
  // also replaces the type ftInteger.
  p->SetAsCurrency(15000);
  EXPECT_EQ(p->DataType(), ftCurrency);
  EXPECT_DOUBLE_EQ(p->AsFloat(), 1.5);
  EXPECT_EQ(BcdToStr(p->AsBCD()), "1.5");
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  p->SetAsBlob(std::string("\0\1", 2));
  EXPECT_EQ(p->AsBlob(), std::string("\0\1", 2));
  p->Clear();
  EXPECT_TRUE(p->IsNull());
  // Clearing removes the value, yet the parameter still counts as bound.
  EXPECT_TRUE(p->Bound());

  EXPECT_EQ(params.ParamByName("name"), p);
  EXPECT_THROW(params.ParamByName("other"), EDatabaseError);

  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("Code", ftString, 8);
  ds->Open();
  ds->Append();
  ds->FieldByName("Code")->SetAsString("A1");
  TParam* q = params.CreateParam(ftUnknown, "", ptInput);
  // The field supplies the name, type, size and value; the parameter was created with neither name
  // nor type.
  q->AssignField(ds->FieldByName("Code"));
  EXPECT_EQ(q->Name(), "Code");
  EXPECT_EQ(q->DataType(), ftString);
  EXPECT_EQ(q->Size(), 8);
  EXPECT_EQ(q->AsString(), "A1");

  TParams copy;
  copy.CreateParam(ftUnknown, "CODE", ptInput);
  // Values are matched by name without regard to case, so "CODE" takes the value of "Code".
  copy.AssignValues(&params);
  EXPECT_EQ(copy.Items(0)->AsString(), "A1");
}

TEST(TParamsTest, ParseSQLFindsNamedParameters) {
  struct Case {
    const char* sql;
    const char* parsed;
    std::vector<std::string> order;
  };
  // Quoted texts and comments stay as they are, and an unclosed quote runs to the end. A double
  // colon becomes one colon, a quoted name may hold spaces, and a colon followed by a space is
  // plain text.
  const Case cases[] = {
      {"select * from t where a = :a and b=:B1",
       "select * from t where a = ? and b=?",
       {"a", "B1"}},
      {"x = ':no' and y = \":no\"", "x = ':no' and y = \":no\"", {}},
      {"a::int, :\"my name\", :a", "a:int, ?, ?", {"my name", "a"}},
      {"-- :comment\n:x", "-- :comment\n?", {"x"}},
      {":Имя", "?", {"Имя"}},
      {"a : b, 'unclosed :q", "a : b, 'unclosed :q", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    TParams params;
    std::vector<std::string> order;
    EXPECT_EQ(params.ParseSQL(c.sql, true, &order), c.parsed);
    EXPECT_EQ(order, c.order);
  }
  TParams params;
  // Three markers give two parameters, since ":A" is the same name as ":a". The list of names may
  // be left out.
  params.ParseSQL(":a + :A + :b", true);
  ASSERT_EQ(params.Count(), 2);  // one parameter per name
  EXPECT_EQ(params.Items(1)->Name(), "b");
  EXPECT_EQ(params.Items(0)->ParamType(), ptInput);
}

}  // namespace
