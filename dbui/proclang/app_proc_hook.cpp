#include "dbui/proclang/app_proc_hook.h"

#include <new>

#include "dbui/proclang/app_proc.h"

namespace {

int16_t NoPrevious(uint16_t, uint16_t, void*&, void*) { return -1; }

TProcCall2 gPrevious = &NoPrevious;

}  // namespace

int16_t AppProcCall2(uint16_t Kind, uint16_t Index, void*& P1, void* P2) {
  if (Kind != kAppProcKind) return gPrevious(Kind, Index, P1, P2);
  if (Index > 10) return -2;
  if (Index == 0) {
    try {
      P1 = new TAppProc();
    } catch (const std::bad_alloc&) {
      P1 = nullptr;
      return kPeInit;
    }
    return 0;
  }
  auto* machine = static_cast<TAppProc*>(P1);
  if (Index == 1) {
    if (machine != nullptr) FreeObject(machine);
    P1 = nullptr;
    return 0;
  }
  if (machine == nullptr) return kPeInit;
  switch (Index) {
    case 2:
      *static_cast<uint16_t*>(P2) = machine->Flags();
      return 0;
    case 3:
      machine->SetFlags(*static_cast<const uint16_t*>(P2));
      return 0;
    case 4:
      machine->LoadModule(*static_cast<const std::string*>(P2));
      return static_cast<int16_t>(machine->ErrorCode());
    case 5: {
      const tHostHandles handles = PutModuleContext(*machine);
      try {
        machine->Execute(static_cast<uint16_t>(*static_cast<const int16_t*>(P2)));
      } catch (...) {
        TakeModuleContext(*machine, handles);
        throw;
      }
      TakeModuleContext(*machine, handles);
      return static_cast<int16_t>(machine->ErrorCode());
    }
    case 6:
      *static_cast<tModuleContext**>(P2) = &machine->HostContext;
      return 0;
    case 7:
      return 0;
    case 8:
      machine->Unload();
      return static_cast<int16_t>(machine->ErrorCode());
    case 9:
      machine->ClearData();
      return static_cast<int16_t>(machine->ErrorCode());
    default: {  // 10
      auto* last = static_cast<tProcLastError*>(P2);
      last->Offset = machine->ErrorOffset();
      last->ModuleName = &machine->ModuleName();
      const uint16_t code = machine->ErrorCode();
      machine->SetErrorCode(0);
      return static_cast<int16_t>(code);
    }
  }
}

void InstallProcApp(TProcCall2& Hook) {
  if (Hook == &AppProcCall2) return;
  gPrevious = Hook != nullptr ? Hook : &NoPrevious;
  Hook = &AppProcCall2;
}

void RemoveProcApp(TProcCall2& Hook) {
  if (Hook != &AppProcCall2) return;
  Hook = gPrevious;
  gPrevious = &NoPrevious;
}
