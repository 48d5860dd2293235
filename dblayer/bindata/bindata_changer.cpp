#include "dblayer/bindata/bindata_changer.h"

#include <memory>

#include "core/bus/bus.h"
#include "core/streams/cache_routines.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/table.h"

namespace {

void hnd_ChangerCreated(void*, TComEvent& event) {
  BinData_AttachToChanger(static_cast<tEvent_CreateChanger*>(event.Data)->Changer);
}

// The changer's error flag of a source file that cannot be read.
constexpr uint8_t kSourceFileFailed = 0x2;

}  // namespace

tdchBinData::tdchBinData(tChangerBase* changer) : changer_(changer) {
  InstallEventHandler(changer, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(changer, kEvFindBinDataChn, TComEventHandler::Bind<&tdchBinData::hnd_Find>(this));
  InstallEventHandler(changer, kEvDoChangeRec,
                      TComEventHandler::Bind<&tdchBinData::hnd_DoChangeRec>(this));
}

tdchBinData::~tdchBinData() { Stream = nullptr; }

void tdchBinData::hnd_Find(TComEvent& event) {
  *static_cast<tdchBinData**>(event.Data) = this;
  event.Handled = true;
}

// The definition is looked up at each write rather than kept: a changer may
// outlive the database's definitions. Not handled: the changer's own write
// runs after it.
void tdchBinData::hnd_DoChangeRec(TComEvent& event) {
  uint16_t operation = *static_cast<uint16_t*>(event.Data);
  if (operation != kOpAdd && operation != kOpEdit && operation != kOpCopy) return;
  tBinDataDef* def = GetBinDataDef(changer_->Table());
  if (def == nullptr) return;
  tIARecord* record = changer_->Image()->Record();
  def->PrepareChangeRecord(record);
  Owned<TStream> opened;
  TStream* source = Stream;
  if (source == nullptr && !FileName.empty()) {
    try {
      opened.reset(CreateFileStream(FileName, fmOpenRead, false));
    } catch (...) {
      if (auto* changer = dynamic_cast<tChanger*>(changer_)) changer->ResultFlags |= kSourceFileFailed;
      throw;
    }
    source = opened.get();
  }
  if (source == nullptr) return;
  source->Seek(0, soBeginning);
  def->PutData(source, record, Compress);
}

tdchBinData* FindBinDataChnHandler(tChangerBase* changer) {
  tdchBinData* handler = nullptr;
  SendEvent(changer, kEvFindBinDataChn, &handler);
  return handler;
}

void BinData_AttachToChanger(tChangerBase* changer) {
  if (changer != nullptr && GetBinDataDef(changer->Table()) != nullptr) new tdchBinData(changer);
}

void SetupBinDataChangeHandler(bool install) {
  SetupAppEventHandler(kEvChangerCreated, ProcToEventHandler(&hnd_ChangerCreated), install);
}
