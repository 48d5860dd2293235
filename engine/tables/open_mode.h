// The open mode of a table (what the caller asks for) and the state bits of
// an open table (what the engine derives from it and learns while opening).
//
// Open mode, 32 bits:
//   0x1      shared with other processes: every file is opened shared and
//            journal heads are read from disk under their lock. Dropped by
//            0x100, 0x400, 0x800 and 0x1000.
//   0x2      no write rights; the journal files are opened read-only
//   0x4      permanent part only: no write rights, no journal; implies 0x1
//            and 0x2; the associator must exist unless 0x400
//   0x8      record images are flushed when written
//   0x10     write rights wanted; the associator's element count and indexed
//            flag are not checked; an unindexed table may be opened
//   0x20     a wrong write password takes away write rights of the second
//            kind (state 0x80) instead of the first (0x10)
//   0x80     creating: every file of an existing table of the name goes first
//   0x100    head, associator and permanent part opened for writing
//   0x200    a wrong write password fails the open with -9
//   0x400    repair: no associator, no journal, a damaged permanent-part head
//            is rebuilt, no cross-file checks
//   0x800    the journal files are not opened
//   0x1000   every file opened for writing
//   0x2000   additions refused; 0x4000 changes refused; 0x8000 deletions
//            refused (-43)
//   0x10000  head only: nothing but the head is opened
//
// The write password is always checked against a head that carries one, and
// the read password always against the head's: no mode bit skips either.
#pragma once

#include <cstdint>

#include "engine/tables/open_checks.h"

enum : uint32_t {
  kOpenShared = 0x1,
  kOpenNoWrite = 0x2,
  kOpenDataOnly = 0x4,
  kOpenFlush = 0x8,
  kOpenWriteWanted = 0x10,
  kOpenWeakWrite = 0x20,
  kOpenCreating = 0x80,
  kOpenMaintain = 0x100,
  kOpenStrictPassword = 0x200,
  // kOpenRepair = 0x400 (open_checks.h)
  kOpenNoJournal = 0x800,
  kOpenAllWrite = 0x1000,
  kOpenNoAdd = 0x2000,
  kOpenNoChange = 0x4000,
  kOpenNoDelete = 0x8000,
  kOpenHeadOnly = 0x10000,
};

// State bits of an open table.
enum : uint32_t {
  kTabIndexed = 0x1,
  kTabAssoc = 0x2,
  kTabFlush = 0x4,
  kTabReadOnly = 0x10,
  kTabNoJournal = 0x20,
  kTabActive = 0x40,
  kTabReadOnly2 = 0x80,
  kTabMaintain = 0x100,
  kTabRepair = 0x200,
  kTabInTrans = 0x400,
  kTabInterrupted = 0x800,
  kTabAnsi = 0x1000,
  kTabJournalClosed = 0x2000,
  kTabHeadLocked = 0x4000,
  kTabNoAdd = 0x10000,
  kTabNoDelete = 0x20000,
  kTabNoChange = 0x40000,
  kTabDataDamaged = 0x80000,
};

// The mode as the table keeps it: 0x4 adds 0x1 and 0x2, and 0x1 is dropped
// when any of 0x100, 0x400, 0x800 or 0x1000 is set.
uint32_t NormalOpenMode(uint32_t mode);

// The state bits that a (normal) mode gives, taken bit by bit from the
// lowest: 0x2 -> 0x10; 0x4 -> 0x30; 0x8 -> 0x4; 0x10 -> 0x100 and clears
// 0x30; 0x20 -> 0x80 and clears 0x30; 0x100 -> 0x100; 0x400 -> 0x220;
// 0x800 -> 0x2000; 0x1000 -> 0x300 and clears 0x20; 0x2000 -> 0x10000;
// 0x4000 -> 0x40000; 0x8000 -> 0x20000.
uint32_t StateOfMode(uint32_t mode);

// Record writes are refused (-43) on a table with either bit.
inline constexpr uint32_t kTabNoWriteRights = kTabReadOnly | kTabReadOnly2;
