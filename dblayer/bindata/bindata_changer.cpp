#include "dblayer/bindata/bindata_changer.h"

#include "core/bus/bus.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/table.h"

namespace {

// The definition is looked up at each write rather than kept: a changer
// may outlive the database's definitions. Not handled: the default write
// runs after it.
void hnd_WriteBinData(void*, TComEvent& event) {
  auto* changer = dynamic_cast<tChangerBase*>(EventObject(event));
  if (changer == nullptr) return;
  tBinDataDef* def = GetBinDataDef(changer->Table());
  if (def != nullptr) def->PrepareChangeRecord(changer->Image()->Record());
}

void hnd_ChangerCreated(void*, TComEvent& event) {
  BinData_AttachToChanger(static_cast<tEvent_CreateChanger*>(event.Data)->Changer);
}

}  // namespace

void BinData_AttachToChanger(tChangerBase* changer) {
  if (changer != nullptr && GetBinDataDef(changer->Table()) != nullptr) {
    InstallEventHandler(changer, kEvDoChangeRec, ProcToEventHandler(&hnd_WriteBinData));
  }
}

void SetupBinDataChangeHandler(bool install) {
  SetupAppEventHandler(kEvChangerCreated, ProcToEventHandler(&hnd_ChangerCreated), install);
}
