/*
 * Carries a run's inputs from the host's context into fixed slots of the module's data segment and
 * brings its result back. PutModuleContext clears the previous result and returns the handles it
 * made. The caller keeps them and passes them to TakeModuleContext after the run, which frees them
 * before it looks at the result.
 */
#include "dbui/proclang/module_context.h"

#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/proclang/app_proc.h"
#include "dbui/proclang/fun_sys.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/fconfig.h"

namespace {

constexpr uint16_t kTextSize = 256;

bool HasTextArea(TAppProc& m) { return m.DataSize() >= kHostTextOffset + kTextSize; }

uint32_t HostHandle(TAppProc& m, TObject* object) {
  return object != nullptr ? m.AddObject(object, false) : 0;
}

}  // namespace

tHostHandles PutModuleContext(TAppProc& m) {
  tModuleContext& c = m.HostContext;
  c.ResultProduced = false;
  c.ResultFile.clear();
  // Called for its range check alone: a segment too short for the slots fails here, before any
  // handle is made.
  m.DataAt(0, kObjectSlots * 4);
  const tHostHandles handles{HostHandle(m, c.Connection), HostHandle(m, c.Configure),
                             HostHandle(m, c.Selection)};
  m.SetSlot(kSlotConnection, handles[0]);
  m.SetSlot(kSlotConfigure, handles[1]);
  m.SetSlot(kSlotSelection, handles[2]);
  m.SetSlot(kSlotCurrentRecord, static_cast<uint32_t>(c.CurrentRecord));
  m.SetSlot(kSlotResult, 0);
  if (HasTextArea(m)) m.SetVarStr(kHostTextOffset, os::AnsiToOem(c.Params ? c.Params : ""));
  return handles;
}

void TakeModuleContext(TAppProc& m, const tHostHandles& Handles) noexcept {
  // Freed before the size test below, so an unloaded machine gives its handles back too.
  for (uint32_t handle : Handles) m.FreeHandle(handle);
  // A machine unloaded by the run has no slots left to read.
  if (m.DataSize() < kObjectSlots * 4) return;
  tModuleContext& c = m.HostContext;
  c.ResultProduced = m.Slot(kSlotResult) != 0 && HasTextArea(m);
  if (c.ResultProduced) c.ResultFile = m.VarStr(kHostTextOffset);
  // The slots still hold numbers of freed handles.
  for (int slot = kSlotConnection; slot <= kSlotResult; ++slot) m.SetSlot(slot, 0);
}
