#include "dblayer/startup/data_layer.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/bindata/bindata_changer.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/requests/dow_req.h"
#include "dblayer/requests/grproj_req.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/techinfo_req.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/object_lookups.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/sys_parms.h"
#include "dblayer/startup/time_sync.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/startup/wait_procs.h"
#include "dblayer/tables/database_base.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

int gStarts = 0;

// Before the others: the report frees the handlers the transaction names.
void hnd_ShutdownTransactions(void*, TComEvent& event) {
  LogFailureOf("откат транзакции при остановке СУБД", [] {
    WarnActiveTransaction();
    if (IsTransaction()) RollBack();
  });
  PassEvent(event);
}

void hnd_ShutdownReport(void*, TComEvent& event) {
  PassEvent(event);
  ReportOpenObjects();
}

// Every database that opens gets the binary-data definitions of its tables.
void hnd_PrepareBinData(void*, TComEvent& event) {
  BinData_PrepareSUBD(static_cast<tEvent_SubdOpen*>(event.Data)->Subd);
}

}  // namespace

void StartDataLayer() {
  if (gStarts > 0) {
    ++gStarts;
    return;
  }
  // First, so that a settings file named but missing fails the start with
  // nothing installed.
  EvalCnfParams();
  ++gStarts;
  PDBApp = new tDBMaster();
  InstallAppEventHandler(kEvKestarShutdown, ProcToEventHandler(&hnd_ShutdownReport));
  ResetTransMan();
  InstallAppEventHandler(kEvKestarShutdown, ProcToEventHandler(&hnd_ShutdownTransactions));
  SetupBatchTechFields(true);
  RegisterDOWKind();
  RegisterGrProjKind();
  RegisterRecordKind();
  RegisterTechInfoKind();
  SetupObjectLookups(true);
  InstallAppEventHandler(kEvSubdOpen, ProcToEventHandler(&hnd_PrepareBinData));
  SetupBinDataChangeHandler(true);
  InstallWaitProcs();
}

void StopDataLayer() {
  if (gStarts == 0 || --gStarts > 0) return;
  RemoveWaitProcs();
  // The library's own handlers leave in the order they came.
  SetupObjectLookups(false);
  RemoveAppEventHandler(kEvSubdOpen, ProcToEventHandler(&hnd_PrepareBinData));
  SetupBinDataChangeHandler(false);
  UnRegisterTechInfoKind();
  UnRegisterRecordKind();
  UnRegisterGrProjKind();
  UnRegisterDOWKind();
  SetupBatchTechFields(false);
  // The engine's shut-down runs the two shut-down answers above (tables
  // left open closed, the transaction rolled back) before they go.
  LogFailureOf("остановка СУБД", [] { ksUnInstall(); });
  RemoveAppEventHandler(kEvKestarShutdown, ProcToEventHandler(&hnd_ShutdownTransactions));
  RemoveAppEventHandler(kEvKestarShutdown, ProcToEventHandler(&hnd_ShutdownReport));
  TransExitProc();
  int count = ReportOpenObjects();
  if (count > 0) {
    LogFailureOf("сообщение о неосвобожденных объектах", [count] {
      MessageBox(::Format("Не освобождено объектов СУБД - %d, обратитесь к разработчику.", count),
                 kMbKindInformation | kMbOk);
    });
  }
  FreeObject(PDBApp);
  PDBApp = nullptr;
  // A later start begins as the first one did: no time server known yet and
  // the default settings until the engine's start reads the file again.
  TimeSyncServerName.clear();
  SetDefaultDbParameters();
}
