// Reading and editing the structure and protection held in a table's head
// file (.KSB) without opening the table. An edit works on a temporary copy
// of the head file, which replaces the head file only when the edit is
// closed after a successful write; a head file that a creating edit made and
// never wrote is deleted again at close.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/ks_records.h"
#include "engine/base/status.h"

class tDBFile;

// "Доступ запрещен (неверный пароль)"
inline constexpr tKsStatus kKsBadPassword = -9;
// "Такая таблица уже имеется"
inline constexpr tKsStatus kKsTableExists = -55;
// "Таблица используется в сети"
inline constexpr tKsStatus kKsTableInUse = -57;

inline constexpr uint8_t kElementModeMask = 0x03;
inline constexpr uint8_t kElementFlagB = 0x40;
inline constexpr uint8_t kElementFlagA = 0x80;

struct tHeadElement;
// The caller's form of a head element whose field lies at `offset` in the
// record data (fields only).
ELEMENT ElementOf(const tHeadElement& e, uint16_t offset);

// Parts an edit may write (bits of THEAD::Parts and of the requested parts).
enum : int16_t {
  kHeadPartNames = 1,
  kHeadPartModes = 2,
  kHeadPartKeys = 4,
  kHeadPartStructure = 8,
};

// Open flags of amTableHeadOpen.
enum : int16_t {
  kHeadOpenWrite = 1,
  kHeadOpenCreate = 2,     // only with kHeadOpenWrite
  kHeadOpenAnsi = 4,       // the new head's code page byte is 160
  kHeadOpenMustBeNew = 8,  // the head file must not exist yet
};

// Opens an edit of the head of table `name`. On success `head` describes the
// head and must be closed with amTableHeadClose; on failure it is cleared
// and nothing is left open. Returns 0, -9 (a password differs), -54 (a head
// file too short for a writing edit; -57 for a reader, which takes it for a
// head another station is making), -55 (kHeadOpenMustBeNew and the file exists), -57 (the
// head file appeared meanwhile), the header check's status or -1 (I/O).
tKsStatus amTableHeadOpen(const std::string& name, const std::string& dataPswd,
                          const std::string& readPswd, THEAD* head, int16_t flags,
                          const std::string& writePswd);

// Reads up to `maxCount` element descriptions into `out`. Returns the count
// read (0 for maxCount <= 0), -5 for a nil argument or -1.
int32_t amTableHeadRead(THEAD* head, ELEMENT* out, int32_t maxCount);

// Writes `count` elements for the requested parts (within THEAD::Parts).
// The writer fills in field offsets and fixed lengths in `elems`. Returns
// the number of elements handled, or -5 (nil argument, negative count), -9
// (a read-only edit), -17 or -63 with `failIndex` set to the failing
// element, or -1. A failure leaves the work copy as it was. A field longer
// than 384 bytes is stored without index mode and flag A.
int32_t amTableHeadWrite(THEAD* head, ELEMENT* elems, int32_t count, int32_t* failIndex,
                         int16_t parts);

// Ends the edit. A written edit puts its work in place of the head file
// (a synced copy renamed over it, so a crash leaves the old head or the new
// one); with `headFile` the new head file is handed to the caller opened for
// reading and writing, exclusively (the caller frees it with amClose), else
// it is closed. Returns 0, -5 (nil head or a damaged edit state) or -1.
tKsStatus amTableHeadClose(THEAD* head, tDBFile** headFile);

// bits := bit 0 a data password is set, bit 1 a read password, bit 2 a write
// password. Returns 0, the header check's status, -54 or -1.
tKsStatus amTableHeadPswd(const std::string& name, int16_t& bits);

// Puts `bytes` (a whole head file, as EncodeTableHead makes it) in place of
// the head file `headName`: a synced copy renamed over it. 0 or -1.
tKsStatus amReplaceTableHead(const std::string& headName, const std::string& bytes);

// The head's form of an element given by a caller (ELEMENT's conventions).
tHeadElement HeadElementOf(const ELEMENT& el);
