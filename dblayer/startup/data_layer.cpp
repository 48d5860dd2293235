#include "dblayer/startup/data_layer.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/bindata/bindata_changer.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/sys_parms.h"
#include "dblayer/startup/trans_man.h"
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
  ResetTransMan();
  InstallAppEventHandler(kEvKestarShutdown, ProcToEventHandler(&hnd_ShutdownReport));
  InstallAppEventHandler(kEvKestarShutdown, ProcToEventHandler(&hnd_ShutdownTransactions));
  InstallAppEventHandler(kEvSubdOpen, ProcToEventHandler(&hnd_PrepareBinData));
  SetupBinDataChangeHandler(true);
  SetupBatchTechFields(true);
}

void StopDataLayer() {
  if (gStarts == 0 || --gStarts > 0) return;
  LogFailureOf("остановка СУБД", [] { ksUnInstall(); });
  SetupBinDataChangeHandler(false);
  SetupBatchTechFields(false);
  RemoveAppEventHandler(kEvSubdOpen, ProcToEventHandler(&hnd_PrepareBinData));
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
}
