// The referential check: the repair object's three runs, list, delete,
// empty; the list alone when nothing is broken.
#include "app/integrity/integrity_items.h"
#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "app/integrity/reference_repair.h"

namespace {

// True when the check went through to its end.
bool RunRepair(tRepareReferenses* Repair) {
  bool found = false;
  SetCheckStatus(false, "Проверка ссылок");
  if (!Repair->Run(kRepairList, found)) return false;
  if (!found) {
    LogWriteLine(kNoProblemsLine);
    return true;
  }
  ShowProcessingStatus();
  SetCheckStatus(false, "Удаление неверных ссылок");
  if (!Repair->Run(kRepairDelete, found)) return false;
  ShowProcessingStatus();
  SetCheckStatus(false, "Обнуление неверных ссылок");
  return Repair->Run(kRepairEmpty, found);
}

}  // namespace

TIntegrityCheck_CheckReferences::TIntegrityCheck_CheckReferences()
    : TAbstractIntegrityCheckItem("Ссылочная целостность") {}

void TIntegrityCheck_CheckReferences::Execute(tASubd* Database) {
  bool finished = false;
  try {
    SetState(kCheckRunning);
    LogWriteLine(Name());
    Owned<tRepareReferenses> repair = CreateReferenceRepair(Database);
    finished = repair != nullptr && RunRepair(repair.get());
  } catch (...) {
    finished = false;
  }
  if (!finished) {
    LogWriteLine(IsCheckStopped() ? kStoppedByUserLine : "  *** Проверка не завершена! ***");
  }
  ShowProcessingStatus();
  SetState(IsCheckStopped() || !finished ? kCheckFailed : kCheckPassed);
}
