// Running a report file into the "OUT" folder: refused parameters, a second
// run replacing or appending, a report read from a stream, and the
// executed event; the run's executor comes from the provider fixture.
#include "uiframework/reports/rwf_executor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/records/mem_record.h"
#include "platform/classes/memory_stream.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/shell/enter_user_param.h"
#include "uiframework/shell/shell_utils.h"

namespace {

using namespace reporttest;

class RwfExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallReportFactoryAnswer();
    InstallAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(this, &AnswerLocal));
    InstallAppEventHandler(kEvCreateRwfExec, ProcToEventHandler(this, &MakeExec));
    InstallAppEventHandler(kEvRwfExecuted, ProcToEventHandler(this, &Executed));
    // The user confirms the parameters unless a test says otherwise.
    EnterUserParamProc = [](TCustomConnection*, tIARecord*) { return true; };
    auto r = MakeOwned<tFSCol>();
    r->Flags = efNoPaging;
    tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
    AddRecordValue(AddLine(r.get(), vRegStr), guests, "NAME", 8);
    SaveReport(r.get(), dir.path() + "/GUESTS.rwf");
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(this, &AnswerLocal));
    RemoveAppEventHandler(kEvCreateRwfExec, ProcToEventHandler(this, &MakeExec));
    RemoveAppEventHandler(kEvRwfExecuted, ProcToEventHandler(this, &Executed));
    FileOverridge = true;
    EnterUserParamProc = nullptr;
  }
  static void AnswerLocal(void* self, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<RwfExecutorTest*>(self)->dir.path() + "/" + data->DirName;
    event.Handled = true;
  }
  // The run's executor with a provider that goes before it.
  static void MakeExec(void* self, TComEvent& event) {
    auto* t = static_cast<RwfExecutorTest*>(self);
    auto* exec = new tRWFExec();
    t->providers[exec] = std::make_unique<Provider>(t->hotel, exec);
    InstallEventHandler(
        exec, kEvBeforeFree, ProcToEventHandler(self, [](void* s, TComEvent& e) {
          static_cast<RwfExecutorTest*>(s)->providers.erase(static_cast<tRWFExec*>(EventObject(e)));
        }));
    static_cast<tEvent_CreateRwfExec*>(event.Data)->Result = exec;
    event.Handled = true;
  }
  static void Executed(void* self, TComEvent& event) {
    auto* p = static_cast<TRWFExecutorResultParams*>(event.Data);
    static_cast<RwfExecutorTest*>(self)->executed.push_back(p->ResultFile);
  }
  std::string Out(const std::string& name) { return dir.path() + "/OUT/" + name; }

  TempDir dir;
  Hotel hotel;
  std::map<tRWFExec*, std::unique_ptr<Provider>> providers;
  std::vector<std::string> executed;
};

const char kNames[] = "Ivanov  \r\nPetrova \r\nSidorov \r\n";

TEST_F(RwfExecutorTest, ARunWritesReplacesOrAppendsTheResult) {
  const std::string name = dir.path() + "/GUESTS.rwf";
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, name, nullptr));
  EXPECT_EQ(testsupport::ReadFile(Out("GUESTS.RPT")), kNames);
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, name, nullptr));
  EXPECT_EQ(testsupport::ReadFile(Out("GUESTS.RPT")), kNames);
  FileOverridge = false;
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, name, nullptr));
  EXPECT_EQ(testsupport::ReadFile(Out("GUESTS.RPT")), std::string(kNames) + kNames);
  EXPECT_EQ(executed, std::vector<std::string>(3, Out("GUESTS.RPT")));
  EXPECT_TRUE(providers.empty());
}

TEST_F(RwfExecutorTest, RefusedParametersWriteNothing) {
  auto r = MakeOwned<tFSCol>();
  AddNode(r.get(), hotel, nullptr, "FLOORS");
  AddText(AddLine(r.get(), vPageHlStr), "head");
  auto* params = static_cast<tMemRecord*>(r->Nodes()->ParamRec());
  params->AddField(indLongInt, 0, "P", "P", "");
  params->AllocateRecord();
  SaveReport(r.get(), dir.path() + "/ASK.rwf");
  EnterUserParamProc = [](TCustomConnection*, tIARecord*) { return false; };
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
  EXPECT_TRUE(ExecuteRWFReport(&hotel.connection, nullptr, nullptr, "X.rwf", &stream));
  EXPECT_EQ(testsupport::ReadFile(Out("X.RPT")), kNames);
}

}  // namespace
