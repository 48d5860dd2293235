#include "dblayer/startup/data_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/events.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/ks_repeat.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/time_sync.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/os/process_info.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

long KindCount(const std::string& id) {
  const auto& kinds = UserReqKinds();
  return std::count_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.Id == id; });
}

// The data layer over a master of its own, the test's master given back.
class DataLayerStart : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = PDBApp;
    PDBApp = nullptr;
  }
  void TearDown() override {
    while (PDBApp != nullptr) StopDataLayer();
    PDBApp = previous_;
  }

  tDBMaster* previous_ = nullptr;
};

constexpr const char* kKinds[] = {"3DVMU5S1F", "CLX1ZYNG3", "87B43NO6R", "GCOFRUBZN"};

// A second start only counts, an end while another user holds the layer
// does nothing, and the last end takes away all that the first start put.
TEST_F(DataLayerStart, StartsAndEndsOncePerProcess) {
  TAccessWaitProc before = AccessWaitProc;
  StartDataLayer();
  tDBMaster* master = PDBApp;
  TAccessWaitProc installed = AccessWaitProc;
  EXPECT_NE(installed, before);
  StartDataLayer();
  EXPECT_EQ(PDBApp, master);
  for (const char* id : kKinds) EXPECT_EQ(KindCount(id), 1) << id;

  StopDataLayer();
  EXPECT_EQ(PDBApp, master);
  EXPECT_EQ(AccessWaitProc, installed);
  for (const char* id : kKinds) EXPECT_EQ(KindCount(id), 1) << id;

  StopDataLayer();
  EXPECT_EQ(PDBApp, nullptr);
  EXPECT_NE(AccessWaitProc, installed);
  for (const char* id : kKinds) EXPECT_EQ(KindCount(id), 0) << id;
}

// What the last end takes away, in the order it goes, as the bus and the
// layer's state show it: each id whose last application handler went
// (the bus tells the application list), the waiting procedures and the
// user request kinds when they are seen gone, the engine's shut-down and
// the freeing of the master. Every id starts without handlers, so the
// bus tells of each.
class StopOrder {
 public:
  StopOrder() {
    InstallAppEventHandler(kEvEventListChange, ProcToEventHandler(this, &ListChanged));
    InstallAppEventHandler(kEvKestarShutdown, ProcToEventHandler(this, &EngineShutDown));
  }
  ~StopOrder() {
    RemoveAppEventHandler(kEvKestarShutdown, ProcToEventHandler(this, &EngineShutDown));
    RemoveAppEventHandler(kEvEventListChange, ProcToEventHandler(this, &ListChanged));
  }
  // Once the layer has started.
  void Watch() {
    waits_ = AccessWaitProc;
    InstallEventHandler(PDBApp, kEvBeforeFree, ProcToEventHandler(this, &MasterFreed));
  }
  std::vector<std::string> log;

 private:
  void Seen(const std::string& step) {
    if (waits_ != nullptr && AccessWaitProc != waits_) {
      log.push_back("waits");
      waits_ = nullptr;
    }
    if (!kindsGone_ && std::all_of(std::begin(kKinds), std::end(kKinds),
                                   [](const char* id) { return KindCount(id) == 0; })) {
      log.push_back("kinds");
      kindsGone_ = true;
    }
    log.push_back(step);
  }
  static void ListChanged(void* self, TComEvent& event) {
    auto* change = static_cast<TEvent_EventListChange*>(event.Data);
    if (change->Info == nullptr) static_cast<StopOrder*>(self)->Seen("-" + change->EventId);
  }
  static void EngineShutDown(void* self, TComEvent& event) {
    // Gone from the chain, so that the layer's own answers are the last.
    RemoveAppEventHandler(kEvKestarShutdown, ProcToEventHandler(self, &EngineShutDown));
    static_cast<StopOrder*>(self)->Seen("engine");
    PassEvent(event);
  }
  static void MasterFreed(void* self, TComEvent&) { static_cast<StopOrder*>(self)->Seen("master"); }

  TAccessWaitProc waits_ = nullptr;
  bool kindsGone_ = false;
};

TEST_F(DataLayerStart, TheLastEndTakesAwayInReverse) {
  const std::vector<std::string> ids = {"D73P31UH4", "3WWJBGIO9", "4ZK36BHHL", "7ALHGNDW",
                                        "9F6QK0ZWV", "15HGAFUIB", "41QQICQ3A", "28O0KCK46"};
  for (const std::string& id : ids) ASSERT_EQ(GetEventInfo(GetAppEventList(), id), nullptr) << id;
  StopOrder order;
  StartDataLayer();
  order.Watch();
  TimeSyncServerName = "/mnt/hotel";
  DbParameters.RepeatCount = 7;
  StopDataLayer();
  const std::vector<std::string> expected = {
      "waits",
      // the library's own answers, in the order they came
      "-D73P31UH4", "-3WWJBGIO9", "-4ZK36BHHL", "-7ALHGNDW", "-9F6QK0ZWV",
      // the user request kinds
      "kinds", "-15HGAFUIB",
      // the batch fields
      "-41QQICQ3A", "-28O0KCK46",
      // the engine shuts down, then its answers go; the master last
      "engine", "-9OWH2ZQQQ", "master"};
  EXPECT_EQ(order.log, expected);
  // After the master: no time server known and the default settings.
  EXPECT_EQ(TimeSyncServerName, "");
  EXPECT_EQ(DbParameters.RepeatCount, DefaultDbParameters().RepeatCount);
}

// The test program started again with a command line of its own: this
// test alone, and the settings file argument. That run starts the layer as
// a program does and ends with kStarted (stopped again), with kRefused when
// the start raised the missing file's message and left nothing installed,
// or with kOther.
constexpr int kStarted = 10, kRefused = 11, kOther = 12;

int StartAsAProgram(const std::string& settings) {
  try {
    StartDataLayer();
  } catch (const EError& e) {
    const bool refused = e.what() == "Не найден файл с системными настройками " + settings &&
                         PDBApp == nullptr && KindCount(kKinds[0]) == 0;
    if (!refused) fprintf(stderr, "start failed: %s\n", e.what());
    return refused ? kRefused : kOther;
  }
  StopDataLayer();
  return kStarted;
}

TEST_F(DataLayerStart, ASettingsFileNamedOnTheCommandLine) {
  const std::vector<std::string> own = os::CommandLineArgs();
  for (const std::string& arg : own) {
    if (arg.rfind("/cnf:", 0) == 0) {
      fflush(nullptr);
      std::_Exit(StartAsAProgram(arg.substr(5)));
    }
  }
  TempDir dir;
  const std::string present = dir.path() + "/sys.ini", missing = dir.path() + "/none.ini";
  std::ofstream(present) << "[PARAMETERS]\r\nMEMORY=0\r\n";
  const std::string program = os::ProgramPath();
  for (const auto& [settings, code] :
       {std::pair{present, kStarted}, std::pair{missing, kRefused}}) {
    SCOPED_TRACE(settings);
    const std::string filter = "--gtest_filter=DataLayerStart.ASettingsFileNamedOnTheCommandLine";
    const std::string option = "/cnf:" + settings;
    ChildProcess child([&] {
      const char* argv[] = {program.c_str(), filter.c_str(), option.c_str(), nullptr};
      execv(program.c_str(), const_cast<char* const*>(argv));
      return 127;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.Join(), code);
  }
}

// A database answers its schema and the schema's description, and a
// record changer its table's description, while the layer runs only.
TEST_F(DataLayerStart, DatabasesAndChangersAnswerTheirSchemaAndTable) {
  dbtest::Schema s = dbtest::MakeSchema();
  TSchemaDef* schema = s.def.get();
  Owned<dbtest::tMemSubd> db = MakeOwned<dbtest::tMemSubd>(s.def.release());
  tTable* guests = db->SubSchemaOpen("ГОСТИ")->GetNotVirtTable();
  Owned<tChangerBase> changer(CreateChanger(guests));

  auto ask = [&] {
    TSchemaDef* found = nullptr;
    TSubSchema* table = nullptr;
    TEvent_ExtractDBschemaSpec spec{db.get(), nullptr};
    SendEvent(GetAppEventList(), kEvExtractDBSchemaSpec, &spec);
    bool schemaFound = TryExtractSchemaDef(db.get(), found) && found == schema;
    bool tableFound =
        TryExtractSubSchema(changer.get(), table) && table == schema->FindSubSchemaAddr("ГОСТИ");
    bool specFound = spec.Spec.get() == static_cast<IDBSchemaSpec*>(schema);
    return std::tuple{schemaFound, tableFound, specFound};
  };
  EXPECT_EQ(ask(), std::tuple(false, false, false));
  StartDataLayer();
  EXPECT_EQ(ask(), std::tuple(true, true, true));
  StopDataLayer();
  EXPECT_EQ(ask(), std::tuple(false, false, false));
}

}  // namespace
