// The host's context of a module run: what the list launcher gives a
// module and what it reads back. The launcher fills the record the machine
// owns (hook index 6); the run (index 5) enters it into the module's data
// segment and reads the result back, so that no host ever writes into the
// data segment itself:
//   slot 32  the connection          slot 35  the current record number
//   slot 33  the configuration record         (a number, not a handle)
//   slot 34  the browser's selection  slot 36  set by the module (not 0)
//                                             when it made a result file
//   offset 768  a string: the parameter text (OEM) before the run; after
//               it, with slot 36 set, the result file's name
// Slots 32 to 34 hold handles of the host's objects, valid for the run
// only; a data segment smaller than 1024 bytes gets no text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class TAppProc;
class TMeridDB_Connection;
class tConfigRecord;
class tTabSelect;

struct tModuleContext {
  TMeridDB_Connection* Connection = nullptr;
  tConfigRecord* Configure = nullptr;
  const char* Params = nullptr;     // zero-terminated, the launcher's
  tTabSelect* Selection = nullptr;  // of the browser's table
  int32_t CurrentRecord = 0;        // the browser's current record
  bool ResultProduced = false;      // after the run
  std::string ResultFile;           // after the run
};

inline constexpr int kSlotConnection = 32;
inline constexpr int kSlotConfigure = 33;
inline constexpr int kSlotSelection = 34;
inline constexpr int kSlotCurrentRecord = 35;
inline constexpr int kSlotResult = 36;
inline constexpr uint16_t kHostTextOffset = 768;

// The handles of the host's objects a run was given.
using tHostHandles = std::array<uint32_t, 3>;

// Enters the machine's host context into its data segment (error 24 for a
// data segment without the host slots).
tHostHandles PutModuleContext(TAppProc& m);
// Reads the result back, retires Handles and clears slots 32 to 36.
// Raises nothing.
void TakeModuleContext(TAppProc& m, const tHostHandles& Handles) noexcept;
