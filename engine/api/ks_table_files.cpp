// A table's files as a whole, by table name: drop all or parts of a table,
// rename and copy it, edit its head without opening it, and find and finish
// a maintenance that stopped before its new permanent part was in place.
#include <cstring>

#include "core/sys/paths.h"
#include "engine/api/api_call.h"
#include "engine/api/table_by_name.h"
#include "engine/api/tech_move.h"
#include "engine/base/context.h"
#include "engine/base/file_header.h"
#include "engine/base/names.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/journal_format.h"
#include "engine/tables/table_status.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {

// "В сети имя таблицы должно быть уникальными"
constexpr tKsStatus kKsSameTable = -41;

// The open modes of the functions below.
constexpr uint32_t kModeWholeTable = kOpenHeadOnly | kOpenStrictPassword;
constexpr uint32_t kModeDropData = kOpenNoJournal | kOpenRepair | kOpenStrictPassword;
constexpr uint32_t kModeDropChanges = kOpenStrictPassword;
constexpr uint32_t kModeDropIndexes = kOpenMaintain | kOpenStrictPassword;

// The progress kind of a copy.
constexpr int16_t kProgressCopy = 5;

// 1 when the file of `kind` of table `name` exists, 0 when not, or a status.
tKsStatus KindExists(const std::string& name, int16_t kind) {
  std::string file;
  const tKsStatus st = SysFileName(name, kind, file);
  return st != kKsOk ? st : amFileExists(file);
}

tKsStatus DropKind(const std::string& name, int16_t kind) {
  std::string file;
  const tKsStatus st = SysFileName(name, kind, file);
  return st != kKsOk ? st : amUnlinkIfExists(file);
}

// The reserved kinds, which no open table holds.
tKsStatus DropReservedKinds(const std::string& name) {
  tKsStatus st = kKsOk;
  for (int16_t kind = kKindLockReserved; kind < kTableFileKinds; ++kind) {
    st = FirstFailure(st, DropKind(name, kind));
  }
  return st;
}

// Renames on one device succeed; a table whose folders lie on two devices
// is copied instead. Folders that cannot be examined count as one device:
// the rename then reports what is wrong.
bool OnOneDevice(const std::string& a, const std::string& b) {
  os::FileStat sa, sb;
  os::FileSystem& fs = *os::CurrentFileSystem();
  if (fs.Stat(ParentOf(a), &sa) != 0 || fs.Stat(ParentOf(b), &sb) != 0) return true;
  return sa.device == sb.device;
}

// The file names of kinds 0..6 of the table named `base`.
struct tKindNames {
  std::string Of[kTableFileKinds];
};
tKsStatus KindNames(const std::string& base, tKindNames& out) {
  for (int16_t kind = kKindHead; kind < kTableFileKinds; ++kind) {
    const tKsStatus st = SysFileName(base, kind, out.Of[kind]);
    if (st != kKsOk) return st;
  }
  return kKsOk;
}

// Renames the files of the open table `t` to `newName`: every other kind
// first, the head last (so the new name is a table only once it is whole).
// A kind the table lacks removes a stale file of the new name. On a failure
// the files renamed so far go back, so the table stays whole under its old
// name.
tKsStatus RenameFiles(tTab* t, const std::string& newName) {
  tKindNames from, to;
  tKsStatus st = KindNames(t->FullTabName(), from);
  if (st == kKsOk) st = KindNames(newName, to);
  if (st != kKsOk) return st;
  std::vector<int16_t> done;
  constexpr int16_t kOrder[] = {kKindAssoc,        kKindData,        kKindNumbers, kKindRecords,
                                kKindLockReserved, kKindLogReserved, kKindHead};
  for (int16_t kind : kOrder) {
    if (kind == kKindHead) st = t->CloseFiles();
    if (st != kKsOk) break;
    const tKsStatus exists = amFileExists(from.Of[kind]);
    if (exists < 0) {
      st = exists;
    } else if (exists == 0) {
      st = amUnlinkIfExists(to.Of[kind]);
    } else if ((st = amRename(from.Of[kind], to.Of[kind])) == kKsOk) {
      done.push_back(kind);
    }
    if (st != kKsOk) break;
  }
  if (st != kKsOk) {
    for (auto k = done.rbegin(); k != done.rend(); ++k) {
      if (amRename(to.Of[*k], from.Of[*k]) != kKsOk) {
        LogMessage("Файл таблицы не получил прежнее имя: " + to.Of[*k]);
      }
    }
  }
  return st;
}

// The copy of one kind: `count` bytes of `src` into a new `dest` file.
// With `journalHead` the first 32 bytes become that journal head: the
// journal as it was at the moment of the copy, whatever the source's head
// says now.
tKsStatus CopyKind(tDBFile* src, int32_t count, const std::string& dest,
                   const DNUMHEAD* journalHead) {
  tDBFile* out = nullptr;
  tKsStatus st = amCreate(dest, out);
  if (st == kKsOk) st = amCopyFile(out, src, count);
  if (st == kKsOk && journalHead != nullptr) {
    DNUMHEAD head = *journalHead;
    head.Trid = TRID();
    char bytes[kJournalHeadSize];
    EncodeJournalHead(head, bytes);
    // A copied head that says the same keeps its seal (the copied .KDR
    // holds its counts' copy); any other is written unsealed.
    char copied[kJournalHeadSize];
    if (amReadFile(out, 0, copied, kJournalHeadSize) != kKsOk) st = kKsIOError;
    copied[6] = 0;
    if (st == kKsOk && std::memcmp(copied, bytes, kJournalHeadSize) != 0)
      st = amWriteFile(out, 0, bytes, false, kJournalHeadSize);
  }
  if (st == kKsOk) st = amFlush(out);
  amClose(out);
  return st;
}

// The open file of `kind` of `t`, or the file opened here by name (`own`
// then holds it); nullptr when the table has no such file.
tKsStatus SourceFile(tTab* t, int16_t kind, tDBFile*& file, tDBFile*& own) {
  file = nullptr;
  own = nullptr;
  if (kind <= kKindRecords && t->File(kind) != nullptr) {
    file = t->File(kind);
    return kKsOk;
  }
  std::string name;
  tKsStatus st = t->SysFileName(kind, name);
  if (st == kKsOk) st = amFileExists(name);
  if (st <= 0) return st;
  st = amOpen(name, kDBOpenReadOnly | kDBOpenShared, own);
  file = own;
  return st;
}

tKsStatus CopyTable(tTab* t, const std::string& destBase) {
  tKsStatus st = amFreeHandles(kTableFileKinds + 2, t);
  if (st != kKsOk) return st;
  tDiffState state;
  const bool journal = (t->State() & kTabNoJournal) == 0;
  if (journal) {
    // The journal positions of this moment; later appends of others are
    // not part of the copy.
    st = amLockDiffHead(t, state, false, false);
    if (st != kKsOk) return st;
    st = amUnlockDiffHead(t);
    if (st != kKsOk) return st;
  }
  tKindNames dest;
  if ((st = KindNames(destBase, dest)) != kKsOk) return st;
  tDBFile* files[kTableFileKinds] = {};
  tDBFile* own[kTableFileKinds] = {};
  int32_t counts[kTableFileKinds] = {};
  int64_t total = 0;
  for (int16_t kind = kKindHead; st == kKsOk && kind < kTableFileKinds; ++kind) {
    st = SourceFile(t, kind, files[kind], own[kind]);
    if (st != kKsOk || files[kind] == nullptr) continue;
    counts[kind] = !journal               ? amFileLength(files[kind])
                   : kind == kKindNumbers ? static_cast<int32_t>(amDNumPosFromState(state))
                   : kind == kKindRecords
                       ? static_cast<int32_t>(amDRecPosFromState(state, t->RecordLength()))
                       : amFileLength(files[kind]);
    if (counts[kind] < 0) st = static_cast<tKsStatus>(counts[kind]);
    total += counts[kind];
  }
  if (st == kKsOk) {
    amStartPI(kProgressCopy, static_cast<uint32_t>(total), destBase.c_str());
    for (int16_t kind = kKindHead; st == kKsOk && kind < kTableFileKinds; ++kind) {
      st = files[kind] != nullptr ? CopyKind(files[kind], counts[kind], dest.Of[kind],
                                             journal && kind == kKindNumbers ? &state : nullptr)
                                  : amUnlinkIfExists(dest.Of[kind]);
    }
    amStopPI();
  }
  for (tDBFile* f : own) amClose(f);
  return st;
}

}  // namespace

int16_t ksDropTable(const std::string& name, const std::string& readPswd,
                    const std::string& writePswd) {
  return KsApiCall([&] {
    const tKsStatus exists = KindExists(name, kKindHead);
    if (exists <= 0) return exists;
    return OnTable(name, readPswd, writePswd, kModeWholeTable, [&](tTab* t) {
      const tKsStatus st = amDropFiles(t, true);
      return FirstFailure(st, DropReservedKinds(t->FullTabName()));
    });
  });
}

int16_t ksDropTableData(const std::string& name, const std::string& readPswd,
                        const std::string& writePswd) {
  return KsApiCall([&] {
    return OnTable(name, readPswd, writePswd, kModeDropData, [&](tTab* t) {
      tKsStatus st = kKsOk;
      for (int16_t kind = kKindAssoc; kind <= kKindRecords; ++kind) {
        st = FirstFailure(st, t->DropFile(kind));
      }
      std::string numbers, records;
      if (st == kKsOk) st = t->SysFileName(kKindNumbers, numbers);
      if (st == kKsOk) st = t->SysFileName(kKindRecords, records);
      return st == kKsOk ? CreateJournal(numbers, records, 0, 0, t->RecordLength(), t->DataKey())
                         : st;
    });
  });
}

int16_t ksDropTableChanges(const std::string& name, const std::string& readPswd,
                           const std::string& writePswd) {
  return KsApiCall([&] {
    return OnTable(name, readPswd, writePswd, kModeDropChanges,
                   [](tTab* t) { return t->TruncateLog(); });
  });
}

int16_t ksDropIndexes(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd) {
  return KsApiCall([&] {
    return OnTable(name, readPswd, writePswd, kModeDropIndexes, [](tTab* t) {
      // A table without permanent part has no indexes to drop.
      return t->File(kKindAssoc) != nullptr ? amDropIndexes(t) : kKsOk;
    });
  });
}

int16_t ksTableRename(const std::string& oldName, const std::string& readPswd,
                      const std::string& writePswd, const std::string& newName) {
  std::string oldHead, newHead;
  tKsStatus st = SysFileName(oldName, kKindHead, oldHead);
  if (st == kKsOk) st = SysFileName(newName, kKindHead, newHead);
  if (st == kKsOk && !OnOneDevice(oldHead, newHead)) {
    st = ksTableCopy(newName, oldName, readPswd, 0);
    return st == kKsOk ? ksDropTable(oldName, readPswd, writePswd) : st;
  }
  return KsApiCall([&] {
    return OnTable(oldName, readPswd, writePswd, kModeWholeTable, [&](tTab* t) -> tKsStatus {
      std::string base;
      tKsStatus s = TableBase(newName, base);
      if (s != kKsOk) return s;
      if (t->Manager().TableExists(base)) return kKsAlreadyOpen;
      const tKsStatus exists = KindExists(base, kKindHead);
      if (exists != 0) return exists < 0 ? exists : kKsTableExists;
      return RenameFiles(t, base);
    });
  });
}

int16_t ksTableCopy(const std::string& dest, const std::string& src, const std::string& pswd,
                    int16_t mode) {
  return KsApiCall([&] {
    std::string destBase, srcBase;
    tKsStatus st = TableBase(dest, destBase);
    if (st == kKsOk) st = TableBase(src, srcBase);
    if (st != kKsOk) return st;
    if (os::UpperCase1251(destBase) == os::UpperCase1251(srcBase)) return kKsSameTable;
    // Writing over the files of a table open here would pull them from
    // under it.
    if (amTableManager()->TableExists(destBase)) return kKsAlreadyOpen;
    return OnTable(src, pswd, "", static_cast<uint16_t>(mode),
                   [&](tTab* t) { return CopyTable(t, destBase); });
  });
}

int16_t ksTableHeadOpen(const std::string& name, const std::string& pswd1, const std::string& pswd2,
                        const std::string& pswd3, int16_t flags, THEAD& head) {
  head = THEAD{};
  return KsApiCall([&] { return amTableHeadOpen(name, pswd1, pswd2, &head, flags, pswd3); });
}

int16_t ksTableHeadClose(THEAD& head) {
  return KsApiCall([&] { return amTableHeadClose(&head, nullptr); });
}

int16_t ksTableHeadRead(THEAD& head, tElementArray& elements) {
  return KsApiCall([&]() -> tKsStatus {
    elements.assign(static_cast<size_t>(std::max<int16_t>(head.ElemCount, 0)), ELEMENT{});
    const int32_t read =
        amTableHeadRead(&head, elements.data(), static_cast<int32_t>(elements.size()));
    if (read < 0) return static_cast<tKsStatus>(read);
    elements.resize(static_cast<size_t>(read));
    return kKsOk;
  });
}

int16_t ksTableHeadWrite(THEAD& head, tElementArray& elements, int32_t parts, int16_t& badElement) {
  badElement = -1;
  return KsApiCall([&]() -> tKsStatus {
    int32_t failed = -1;
    const int32_t written =
        amTableHeadWrite(&head, elements.data(), static_cast<int32_t>(elements.size()), &failed,
                         static_cast<int16_t>(parts));
    badElement = static_cast<int16_t>(failed);
    return written < 0 ? static_cast<tKsStatus>(written) : kKsOk;
  });
}

int16_t ksTableHeadPswd(const std::string& name, int32_t& mask) {
  mask = 0;
  return KsApiCall([&] {
    int16_t bits = 0;
    const tKsStatus st = amTableHeadPswd(name, bits);
    mask = bits;
    return st;
  });
}

bool ksIsTableMaintenanceBreaked(const std::string& name) {
  // A rebuild whose move into place has begun, or a permanent part that
  // stands only in $TECHTAB. A table there with a journal of its own is a
  // rebuild that had not begun its move (its marker is missing): the live
  // table is whole, whether it has a permanent part or not.
  if (ksIsTableMoveStarted(name)) return true;
  std::string tech;
  if (KindExists(name, kKindData) != 0 || TechBase(name, tech) != kKsOk) return false;
  return KindExists(tech, kKindData) == 1 && KindExists(tech, kKindNumbers) == 0;
}

bool ksIsTableMoveStarted(const std::string& name) { return TechMoveStarted(name) == 1; }

void ksTableTechFileName(const std::string& name, std::string& fileName) {
  fileName.clear();
  std::string tech;
  if (TechBase(name, tech) == kKsOk) SysFileName(tech, kKindData, fileName);
}

int32_t ksGetTableKDNStart(const std::string& name) {
  std::string file;
  int32_t size = -1;
  tKsStatus st = SysFileName(name, kKindNumbers, file);
  if (st == kKsOk) st = amFileParm(file, size);
  if (st != kKsOk) return st;
  if (size < static_cast<int32_t>(kJournalHeadSize)) return 0;
  tDBFile* f = nullptr;
  char head[kJournalHeadSize];
  st = amOpen(file, kDBOpenReadOnly | kDBOpenShared, f);
  if (st == kKsOk) st = amReadFile(f, 0, head, kJournalHeadSize);
  amClose(f);
  if (st != kKsOk) return st;
  // Total minus added: the permanent records; the journal's numbers start
  // after them.
  return static_cast<int32_t>(DecodeFixed24(head + 14)) -
         static_cast<int32_t>(DecodeFixed24(head + 17)) + 1;
}

int16_t ksRepairBreakedMaintenance(const std::string& name, ksrbmAction action) {
  std::string table, tech;
  tKsStatus st = TableBase(name, table);
  if (st == kKsOk) st = TechBase(name, tech);
  if (st != kKsOk) return st;
  // Once the move has begun the old table is no longer whole: the rebuilt
  // one (complete and synced before the marker) is finished whatever the
  // action asks.
  const tKsStatus started = amFileExists(TechMoveMarker(tech));
  if (started < 0) return started;
  if (started == 1) return FinishTechMove(table, tech);
  switch (action) {
    case ksrbmDelOld:
      for (int16_t kind : {kKindNumbers, kKindRecords}) {
        if ((st = DropKind(table, kind)) != kKsOk) return st;
      }
      [[fallthrough]];
    case ksrbmNewKDT:
      if ((st = MoveKindIntoPlace(tech, table, kKindData)) != kKsOk) return st;
      if (KindExists(table, kKindHead) == 0 && KindExists(tech, kKindHead) == 1 &&
          (st = MoveKindIntoPlace(tech, table, kKindHead)) != kKsOk) {
        return st;
      }
      for (int16_t kind = kKindHead; kind < kTableFileKinds; ++kind) DropKind(tech, kind);
      return kKsOk;
    case ksrbmDelNew:
      for (int16_t kind = kKindHead; kind < kTableFileKinds; ++kind) {
        if ((st = DropKind(tech, kind)) != kKsOk) return st;
      }
      return kKsOk;
  }
  return kKsBadOperand;
}
