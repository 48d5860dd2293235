// Running a report file into the "OUT" folder: refused parameters, a second
// run replacing or appending, a report read from a stream, and the
// executed event; the run's executor comes from the provider fixture.
#include "uiframework/reports/rwf_executor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/trusted_code.h"
#include "dblayer/records/mem_record.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/shell/enter_user_param.h"
#include "uiframework/shell/shell_utils.h"

namespace {

using namespace reporttest;

class RwfExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallReportFactoryAnswer();
    // The handler is installed for the whole application and holds a pointer to this fixture, so
    // TearDown must remove the same pair; otherwise a later run would call into a destroyed
    // object.
    InstallAppEventHandler(kEvRwfExecuted, ProcToEventHandler(this, &Executed));
    auto r = MakeOwned<tFSCol>();
    r->Flags = efNoPaging;
    tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
    AddRecordValue(AddLine(r.get(), vRegStr), guests, "NAME", 8);
    SaveReport(r.get(), dir.path() + "/GUESTS.rwf");
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvRwfExecuted, ProcToEventHandler(this, &Executed));
    // One test sets this global to false; putting it back keeps later tests from appending to
    // their results.
    FileOverridge = true;
  }
  static void Executed(void* self, TComEvent& event) {
    auto* p = static_cast<TRWFExecutorResultParams*>(event.Data);
    auto* t = static_cast<RwfExecutorTest*>(self);
    t->executed.push_back(p->ResultFile);
    t->recordCount = p->RecordCount;
    t->datasetTable = p->DatasetTable;
  }
  std::string Out(const std::string& name) { return dir.path() + "/OUT/" + name; }

  TempDir dir;
  Hotel hotel;
  // Built from hotel and dir, so it has to stay below both: members are initialised in the order
  // they are declared.
  RunAnswers answers{hotel, dir.path()};
  std::vector<std::string> executed;
  // Starts at -1 so that an event reporting 0 records can be told from no event at all.
  int64_t recordCount = -1;
  std::string datasetTable;
};

// The field is 8 characters wide, so "Ivanov" gets two spaces. With its line end each row takes 10
// bytes, 30 in all.
const char kNames[] = "Ivanov  \r\nPetrova \r\nSidorov \r\n";

TEST_F(RwfExecutorTest, ARunWritesReplacesOrAppendsTheResult) {
  const std::string name = dir.path() + "/GUESTS.rwf";
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, name, nullptr));
  EXPECT_EQ(testsupport::ReadFile(Out("GUESTS.RPT")), kNames);
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, name, nullptr));
  EXPECT_EQ(testsupport::ReadFile(Out("GUESTS.RPT")), kNames);
  // From here the existing result is kept and added to: the file holds the names of the second run
  // and then those of the third, 60 bytes.
  FileOverridge = false;
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, name, nullptr));
  EXPECT_EQ(testsupport::ReadFile(Out("GUESTS.RPT")), std::string(kNames) + kNames);
  EXPECT_EQ(executed, std::vector<std::string>(3, Out("GUESTS.RPT")));
  EXPECT_EQ(answers.Providers(), 0u);
}

// A report file is code (its formulas run in the embedded Python): from a
// folder another user may write it runs nothing, and runs once only its
// owner writes the folder again.
TEST_F(RwfExecutorTest, AReportInAFolderOthersMayWriteIsRefused) {
  const std::string name = dir.path() + "/GUESTS.rwf";
  // 0770 lets the group write the folder, which is enough for a refusal; the report file itself is
  // not touched. The later 0700 leaves the owner alone with it, and the same call then succeeds.
  ASSERT_EQ(chmod(dir.path().c_str(), 0770), 0);
  try {
    ExecuteRWFReport(&hotel.connection, nullptr, nullptr, name, nullptr);
    // Reached when nothing was thrown. ADD_FAILURE records the failure without leaving the test,
    // so the checks for a missing result still run.
    ADD_FAILURE() << "ran";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), Format(_SCodeFileRefused, name.c_str(),
                                  Format(_SCodeWritableByOthers, dir.path().c_str()).c_str()));
  }
  EXPECT_TRUE(executed.empty());
  EXPECT_FALSE(SFileExistsE(Out("GUESTS.RPT")));
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, name, nullptr));
  EXPECT_EQ(executed.size(), 1u);
}

TEST_F(RwfExecutorTest, RefusedParametersWriteNothing) {
  auto r = MakeOwned<tFSCol>();
  AddNode(r.get(), hotel, nullptr, "FLOORS");
  AddText(AddLine(r.get(), vPageHlStr), "head");
  auto* params = static_cast<tMemRecord*>(r->Nodes()->ParamRec());
  params->AddField(indLongInt, 0, "P", "P", "");
  params->AllocateRecord();
  SaveReport(r.get(), dir.path() + "/ASK.rwf");
  EnterUserParamProc = [](TCustomConnection*, tIARecord*) { return false; };  // refused
  // Refusing the parameters is an answer, not an error: the call returns false without throwing,
  // before a result file or an executed event comes about.
  EXPECT_FALSE(
      ExecuteRWFReport(&hotel.connection, nullptr, nullptr, dir.path() + "/ASK.rwf", nullptr));
  EXPECT_FALSE(SFileExistsE(Out("ASK.RPT")));
  EXPECT_TRUE(executed.empty());
}

TEST_F(RwfExecutorTest, AReportFromAStreamIsNamedByItsName) {
  const std::string bytes = testsupport::ReadFile(dir.path() + "/GUESTS.rwf");
  TMemoryStream stream;
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Seek(0, soBeginning);
  // No file X.rwf exists; the report comes from the rewound stream, and the name serves to form
  // the result's name, X.RPT in the same "OUT" folder.
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, "X.rwf", &stream));
  EXPECT_EQ(testsupport::ReadFile(Out("X.RPT")), kNames);
}

TEST_F(RwfExecutorTest, TheNodeOfTheCallersTableCountsItsRecords) {
  auto r = MakeOwned<tFSCol>();
  r->Flags = efNoPaging;
  tFDItem* floors = AddNode(r.get(), hotel, nullptr, "FLOORS");
  tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
  floors->Flags |= nfExtUse;  // another table: not counted
  guests->Flags |= nfExtUse;
  AddRecordValue(AddLine(r.get(), vRegStr), guests, "NAME", 8);
  SaveReport(r.get(), dir.path() + "/COUNT.rwf");
  // The dataset stands on GUESTS, so of the two nodes marked nfExtUse the one on that table is
  // counted, giving its 3 records.
  Owned<TDataSet> dataset(CreateDataSet(&hotel.connection, "GUESTS", nullptr, true));
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, dataset.get(), dir.path() + "/COUNT.rwf",
                               nullptr));
  EXPECT_EQ(recordCount, 3);
  EXPECT_EQ(datasetTable, "GUESTS");
  // Without a dataset nothing is counted.
  EXPECT_TRUE(
      ExecuteRWFReport(&hotel.connection, nullptr, nullptr, dir.path() + "/COUNT.rwf", nullptr));
  // The second run has to overwrite the 3 left by the first, so 0 also proves that its event
  // arrived.
  EXPECT_EQ(recordCount, 0);
}

// Every reading of the clock is a second later, so no progress update is
// held back.
class HurryingClock : public os::Clock {
 public:
  uint64_t Ticks() override { return now_ += 1000; }
  void Sleep(unsigned) override {}

 private:
  uint64_t now_ = 0;
};

TEST_F(RwfExecutorTest, ACancelAfterSomeLinesStillShowsThem) {
  HurryingClock clock;
  // Declared after the clock it installs, so the usual clock is back before this one is destroyed.
  os::ScopedClock hurry(&clock);
  // The progress window's user presses Cancel once a line is in the file.
  static std::string watched;
  watched = Out("GUESTS.RPT");
  auto create = ProcToEventHandler([](void*, TComEvent& event) {
    auto* progress = new tProgress;
    progress->SetAskBeforeCancel(false);
    // Each update looks at the result file afresh: while it is empty the answer is false and the
    // run goes on, and the first update after a write cancels it.
    InstallEventHandler(progress, kEvProgressUpdate, ProcToEventHandler([](void*, TComEvent& e) {
                          static_cast<tEvent_ProgressUpdate*>(e.Data)->Cancelled =
                              !testsupport::ReadFile(watched).empty();
                        }));
    InstallEventHandler(progress, kEvProgressSwitch2, ProcToEventHandler([](void*, TComEvent& e) {
                          static_cast<tEvent_ProgressSwitch*>(e.Data)->Value = true;
                        }));
    static_cast<tEvent_CreateProgress*>(event.Data)->Result = progress;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvCreateProgress, create);
  static std::vector<std::string> shown;
  shown.clear();
  // The file is read at the moment it is shown, so the test sees what the user would see then.
  ShowReportResultProc = [](const std::string& name, bool, TObject*) {
    shown.push_back(testsupport::ReadFile(name));
  };
  // Although the run is cancelled, the call still returns true, since there are lines to show.
  EXPECT_TRUE(
      ExecuteRWFReport(&hotel.connection, nullptr, nullptr, dir.path() + "/GUESTS.rwf", nullptr));
  ShowReportResultProc = nullptr;
  RemoveAppEventHandler(kEvCreateProgress, create);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].empty());
  // Between 1 and 29 of the 30 bytes may be there. The next check asks that they be the beginning
  // of the full text, so the cancel cuts the result short without disturbing what was written.
  EXPECT_LT(shown[0].size(), std::string(kNames).size());
  EXPECT_EQ(std::string(kNames).rfind(shown[0], 0), 0u) << shown[0];
}

}  // namespace
