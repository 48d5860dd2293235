// A station of a small database for the engine start-up and transaction
// tests: a database folder with its .KST, the network configuration file
// and the program's local folders in a temporary folder, the data layer
// started, and a progress handler that records what the start announces.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "dblayer/startup/data_layer.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/wait_procs.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/kst_file.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/temp_dir.h"

namespace dbtest {

class EngineStation {
 public:
  // `root` holds the database folder "db" (made here with its .KST when
  // missing) and this station's local folders under "local-<station>".
  EngineStation(const std::string& root, const std::string& station) : root_(root) {
    Current() = this;
    SetDefaultDbParameters();
    DBStationName = station;
    local_ = root + "/local-" + station;
    SCreateDir(Db());
    if (!std::filesystem::exists(Kst())) {
      Schema s = MakeSchema();
      s.def->PutDataBasePath(Db());
      SchemaDefWrite(Kst(), s.def.get());
    }
    InstallAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerCnf));
    InstallAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&AnswerLocal));
    InstallAppEventHandler(kEvKsInstallProgress, ProcToEventHandler(&RecordProgress));
    StartDataLayer();
    // The engine's own answers to a busy table, not the waiting dialogs
    // (their tests install them themselves).
    RemoveWaitProcs();
  }
  ~EngineStation() {
    StopDataLayer();
    RemoveAppEventHandler(kEvKsInstallProgress, ProcToEventHandler(&RecordProgress));
    RemoveAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&AnswerLocal));
    RemoveAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerCnf));
    SetDefaultDbParameters();
    Current() = nullptr;
  }
  EngineStation(const EngineStation&) = delete;
  EngineStation& operator=(const EngineStation&) = delete;

  std::string Db() const { return root_ + "/db"; }
  std::string Kst() const { return Db() + "/HOTEL.KST"; }
  std::string Cnf() const { return root_ + "/HOTEL.CNF"; }
  std::string Local(const std::string& name) const { return local_ + "/" + name; }

  // Every announcement (text, flag on entry); Cancel decides the answer.
  std::vector<std::string> Texts;
  std::function<bool(const tEvent_KsInstallProgress&)> Cancel;

 private:
  static EngineStation*& Current() {
    static EngineStation* current = nullptr;
    return current;
  }
  static void AnswerCnf(void*, TComEvent& event) {
    static_cast<tEvent_GetNetCnfFilename*>(event.Data)->FileName = Current()->Cnf();
    event.Handled = true;
  }
  static void AnswerLocal(void*, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = Current()->Local(data->DirName);
    event.Handled = true;
  }
  static void RecordProgress(void*, TComEvent& event) {
    auto* data = static_cast<tEvent_KsInstallProgress*>(event.Data);
    EngineStation* s = Current();
    if (!data->Text.empty()) s->Texts.push_back(data->Text);
    data->Flag = s->Cancel && s->Cancel(*data) ? 1 : 0;
    event.Handled = true;
  }

  std::string root_;
  std::string local_;
};

}  // namespace dbtest
