// The plain records that cross the engine's API: the start parameters of a
// context (INIT) with its callbacks, the event record of the host's hook,
// the last-error record and the element descriptor of a table. They carry
// nothing of the storage layers, so the public header (engine/ks.h) and the
// engine's own units share one definition.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/delegate.h"

using tStartProgress = void (*)(int16_t kind, uint32_t total, const char* name);
using tDrawProgress = void (*)(int32_t position);
using tStopProgress = void (*)();

// What one engine event delivers to the host's hook.
struct tEventNotify {
  int32_t Tag = 0;       // the handler's own value (nothing in the engine sets it)
  std::string Id;        // a 9-character event code such as "A0N0WPMUB"
  void* Data = nullptr;  // the event's own record
};
using tOnEventNotify = Delegate<void(tEventNotify&)>;

// Start parameters of an engine context (filled by the data layer).
struct INIT {
  int16_t Files = 800;       // most files kept open at once (at least 200)
  int16_t WaitTime = 5;      // seconds a busy file operation is repeated (at least 1)
  int16_t DelayUnits = 3;    // base pause between repetitions, in 110 ms units (0..360)
  int32_t TransTimeOut = 5;  // transaction wait time-out, seconds (at least 1)
  int16_t Mode = 0;          // transaction log flags: 1 transactions used, 8 exclusive
  std::string TempPath = "TEMP";
  std::string StationName = "USER";
  std::string TransPath = "TRANS";
  bool AutoCache = false;  // compute the three cache limits (written back here)
  int32_t MaxCRSize = 0;   // cache limits of the table manager, KB
  int32_t CRPoolSize = 0;
  int32_t PPoolSize = 0;  // cache limit of the I/O manager, KB
  tStartProgress OnStartProgress = nullptr;
  tDrawProgress OnDrawProgress = nullptr;
  tStopProgress OnStopProgress = nullptr;
  tOnEventNotify OnEventNotify;
};

// Bits of INIT::Mode that the engine reads.
inline constexpr int16_t kKsModeTransactions = 1;
inline constexpr int16_t kKsModeExclusive = 8;

// The engine's last error, copied out whole to API callers.
struct tErrorInfo {
  int16_t Operation = 0;   // failed file operation (kFileOp...), 0: none, -1: user break
  int16_t ErrorClass = 0;  // kErrorClass...
  int16_t OsCode = 0;      // system error code; 37 user break, 38 unexpected end of file
  std::string FileName;
  std::string ErrorName;      // table or file the last failure concerns
  std::string InfoText;       // accumulated informational texts
  std::string ExceptionText;  // message of the last exception caught in the engine
};

// File operations of the error record.
enum : int16_t {
  kFileOpSeek = 1,
  kFileOpRead = 2,
  kFileOpWrite = 3,
  kFileOpCreate = 4,
  kFileOpDelete = 5,
  kFileOpOpen = 6,
  kFileOpClose = 7,
  kFileOpFlush = 8,
  kFileOpRename = 9,
  kFileOpMakeDir = 10,
  kFileOpLock = 11,
  kFileOpUnlock = 12,
  kFileOpFreeSpace = 13,
  kFileOpClusterSize = 14,
  kFileOpFileSize = 15,
  kFileOpCache = 16,
};

// Error classes.
enum : int16_t {
  kErrorClassUserBreak = 1,
  kErrorClassBusy = 2,  // access, sharing, lock or network conflict: worth a retry
  kErrorClassEndOfFile = 3,
  kErrorClassExhausted = 4,  // memory, handles or disk space
  kErrorClassOther = 5,
};

// The engine's own system codes (in the Windows numbering the record keeps).
inline constexpr int16_t kOsCodeUserBreak = 37;
inline constexpr int16_t kOsCodeEndOfFile = 38;

// One element (field, group key or substring key) as callers exchange it,
// 18 bytes:
//   offset 0  2  field: length; group key: count of fields; substring key:
//                first character position (1-based)
//   offset 2  2  field: offset in the record data (set by the writer);
//                group key: number of its first field (1-based); substring
//                key: number of its field (1-based)
//   offset 4  1  kind: 0 field, 1 group key, 2 substring key
//   offset 5  1  field: type 0..11; substring key: substring length; group 0
//   offset 6  1  flags: bits 0-1 index mode, bit 6 flag B, bit 7 flag A
//   offset 7 11  name, 10 characters and a closing zero (OEM code page)
struct ELEMENT {
  uint16_t Size;
  uint16_t Pos;
  uint8_t Kind;
  uint8_t Type;
  uint8_t Flags;
  char Name[11];
};
static_assert(sizeof(ELEMENT) == 18);

struct tHeadEdit;

// A table head opened for reading or editing without opening the table.
struct THEAD {
  int32_t DataLength;
  int16_t ElemCount;
  int16_t FieldCount;
  int16_t IndexCount;
  int16_t CodePage;
  int16_t DataState;     // 0 no .KDT, 1 empty .KDT, 2 .KDT with data
  int16_t JournalState;  // 0 none, 1 empty, 2 with changes, -1 inconsistent
  int16_t Reserved;
  int16_t Parts;    // the parts this edit may write
  tHeadEdit* Edit;  // owned by the edit; freed by amTableHeadClose
};
