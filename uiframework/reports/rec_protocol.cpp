// The record protocol of a run.
#include "uiframework/reports/rec_protocol.h"

#include "core/bus/bus.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/reports/rwf_exec.h"

tFDRecProtocol::tFDRecProtocol(tRWFExec* Exec, tRecProtocolWriter* Writer) : writer_(Writer) {
  // The bus drops every handler bound to this object when it dies, so the
  // protocol needs no clean-up of its own.
  InstallEventHandler(Writer, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Exec, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  Follow(Exec);
}

void tFDRecProtocol::Follow(tRWFExec* Exec) {
  InstallEventHandler(Exec, kEvItemMade,
                      TComEventHandler::Bind<&tFDRecProtocol::hnd_ItemMade>(this));
  InstallEventHandler(Exec, kEvSubExecMade,
                      TComEventHandler::Bind<&tFDRecProtocol::hnd_SubExecMade>(this));
}

void tFDRecProtocol::hnd_ItemMade(TComEvent& event) {
  // The provider installs its own answers here first: ours must be newer
  // so that it sees the record after the provider read it.
  PassEvent(event);
  tFDItemDS* item = static_cast<tEvent_ItemMade*>(event.Data)->Item;
  const tFDItem* chief = item->Node->Chief;
  if (chief == nullptr || chief->Chief != nullptr || item->Node->RecUsers == 0) return;
  InstallEventHandler(item, kEvItemScan, TComEventHandler::Bind<&tFDRecProtocol::hnd_Scan>(this));
}

void tFDRecProtocol::hnd_SubExecMade(TComEvent& event) {
  PassEvent(event);
  Follow(static_cast<tEvent_SubExec*>(event.Data)->SubExec);
}

void tFDRecProtocol::hnd_Scan(TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<tEvent_ItemScan*>(event.Data);
  if (data->NoRecord == 0) writer_->WriteRecord(data->Item);
}
