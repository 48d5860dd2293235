// The module call hook: the host creates, loads, fills, runs and frees
// machines through numbered calls of one procedure variable. Calls of kind
// 1 are answered by the application procedure below; every other kind goes
// to the hook installed before it.
//
// Kind 1 (P1: the caller's variable holding the machine; results: 0 done,
// 19 no machine in P1, else the machine's error code):
//   0  create a machine into P1          6  the machine's host context into
//   1  free the machine, clear P1           P2 (tModuleContext**)
//   2  the flags word into P2 (uint16_t*)  7  is there a machine in P1?
//   3  the flags word from P2 (uint16_t*)  8  unload data and code
//   4  load the file P2 (std::string*)     9  zero the data segment
//   5  run the routine of key P2 (int16_t*) 10 the last error into P2
//      with the host context entered        (tProcLastError*), then cleared
// The data segment itself is never handed out: a host reaches a module
// only through the context record (module_context.h).
// Above 10: -2. Load and run failures raise to the caller.
#pragma once

#include <cstdint>
#include <string>

class TAppProc;

using TProcCall2 = int16_t (*)(uint16_t Kind, uint16_t Index, void*& P1, void* P2);

// What index 10 gives: the offset of the failed instruction and the
// module's name, valid while the machine lives.
struct tProcLastError {
  uint16_t Offset = 0;
  const std::string* ModuleName = nullptr;
};

inline constexpr uint16_t kAppProcKind = 1;

// The application procedure.
int16_t AppProcCall2(uint16_t Kind, uint16_t Index, void*& P1, void* P2);

// Chains the application procedure into Hook: the hook's value becomes the
// previous hook, which gets every other kind.
void InstallProcApp(TProcCall2& Hook);
// Puts the previous hook back when Hook still holds the application
// procedure.
void RemoveProcApp(TProcCall2& Hook);
