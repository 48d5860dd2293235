// Maintenance that rebuilds a table's derived files: all indexes in place,
// or (update, key change) a new permanent part with the journal merged in.
//
// An update never touches the live files until the rebuilt table in
// $TECHTAB is complete, synced and (when asked) verified; then it moves the
// new files over the old ones under a marker (tech_move.h), so a stop at any
// step leaves one whole table: the old one, or the new one once the move is
// finished by ksRepairBreakedMaintenance.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/batch_parts.h"
#include "engine/api/live_records.h"
#include "engine/api/maintenance.h"
#include "engine/api/number_table.h"
#include "engine/api/table_by_name.h"
#include "engine/api/tech_move.h"
#include "engine/base/context.h"
#include "engine/base/ks_context.h"
#include "engine/bitset/bits.h"
#include "engine/io/am_files.h"
#include "engine/results/photo_results.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/tables/head_edit.h"
#include "engine/tables/index_builder.h"
#include "engine/tables/table_status.h"

namespace {

constexpr uint32_t kModeMaintain = kOpenMaintain | kOpenStrictPassword;
constexpr uint32_t kModeTechTable = kOpenAllWrite | kOpenStrictPassword | kOpenCreating;
// "Неверный пароль"
constexpr tKsStatus kKsWrongPassword = -9;
// "Неверный номер записи"
constexpr tKsStatus kKsBadRecordNumber = -44;
// Progress text of an update.
constexpr int16_t kProgressUpdate = 12;
// Packing is worth it from this many records and bytes on.
constexpr int32_t kPackMinRecords = 500;
constexpr int64_t kPackMinBytes = 16384;
// A change counter that overflowed is stored as this.
constexpr int32_t kChangesOverflow = 0x3FFFFFFF;

// Writes the table head of the rebuilt table: the live head's bytes, with
// the data key `key` (a prepared password image).
tKsStatus WriteTechHead(const tTab& t, const std::string& techHead, const tPSWD& key) {
  // The table holds its head open (exclusive tables keep it so).
  tDBFile* f = t.File(kKindHead);
  if (f == nullptr) return kKsIOError;
  const int32_t length = amFileLength(f);
  if (length < static_cast<int32_t>(kTableHeadSize)) return length < 0 ? length : kKsIOError;
  std::string bytes(static_cast<size_t>(length), '\0');
  const tKsStatus st = amReadFile(f, 0, bytes.data(), length);
  if (st != kKsOk) return st;
  std::memcpy(bytes.data() + HeadPswdOffset(0), &key, sizeof key);
  return amReplaceTableHead(techHead, bytes);
}

struct tRebuild {
  tTab& Table;
  const std::string& ReadPswd;
  const std::string& WritePswd;
  const std::string* NewKey;  // nullptr: the key stays
  int32_t Flags;
};

// The new table's change counter and whether the load packs the part now.
void PackDecision(const tRebuild& r, int32_t records, int32_t& changes, bool& pack) {
  const tTab& t = r.Table;
  const int64_t counter = int64_t{t.DataHead().Changes} + t.JournalState().EntryCount();
  const bool overflow = t.DataHead().Changes < 0 || counter > std::numeric_limits<int32_t>::max();
  pack = records >= kPackMinRecords && int64_t{records} * t.RecordLength() >= kPackMinBytes &&
         (r.Flags & kKsmPackAllowed) != 0 &&
         (overflow || counter >= records / 10 || (r.Flags & kKsmPackRequest) != 0);
  changes = pack ? 0 : overflow ? kChangesOverflow : static_cast<int32_t>(counter);
}

// Loads the live records of `r.Table` into the new table `nt`, renumbered
// densely; survivors := a bit per old number kept. Rejected count or a
// status.
int32_t LoadLive(const tRebuild& r, tTab& nt, tReqResult& live, std::vector<uint8_t>& survivors) {
  tTab& t = r.Table;
  const int32_t records = live.RecCount();
  int32_t changes = 0;
  bool pack = false;
  PackDecision(r, records, changes, pack);
  tDataHead data = nt.DataHead();
  data.Changes = changes;
  nt.TakeLoadedParts(data, nt.AssocHead());
  tLiveRecords rows(t, live);
  const tKsStatus st = rows.Open();
  if (st != kKsOk) return st;
  survivors.assign(static_cast<size_t>(t.JournalState().Total) / 8 + 1, 0);
  const int32_t last = t.JournalState().Total;
  int32_t previous = 0;
  int32_t loaded = 0;
  tKsStatus failure = kKsOk;
  amStartPI(kProgressUpdate, static_cast<uint32_t>(records), t.Name().c_str());
  std::function<int32_t(char*)> next = [&](char* record) -> int32_t {
    const char* row = rows.Next();
    if (row == nullptr) return 0;
    const int32_t number = RecNumToPos(row);
    if (number <= previous || number > last) {
      failure = kKsBadRecordNumber;
      return -1;
    }
    previous = number;
    survivors[static_cast<size_t>(number) / 8] |= static_cast<uint8_t>(1u << (number % 8));
    std::memcpy(record + kRecNumLength, row + kRecNumLength,
                static_cast<size_t>(t.RecordLength() - kRecNumLength));
    amDrawPI(++loaded);
    return 1;
  };
  const int32_t flags = kBatchDropDuplicates | kLoadBuildIndexes |
                        ((r.Flags & kKsmToProblem) != 0 ? kBatchToProblemTable : 0) |
                        ((r.Flags & kKsmCheckSpace) != 0 ? kLoadCheckSpace : 0) |
                        (pack ? kLoadRepack : 0);
  const int32_t rejected = LoadKeepingCounter(nt, records, next, flags, t.JournalState().Surrogate);
  amStopPI();
  return failure != kKsOk ? failure : rejected;
}

// Builds the new table in $TECHTAB, checks it and moves it into place.
int32_t RebuildInTech(const tRebuild& r) {
  tTab& t = r.Table;
  std::string table, tech;
  tKsStatus st = TableBase(t.FullTabName(), table);
  if (st == kKsOk) st = TechBase(t.FullTabName(), tech);
  if (st != kKsOk) return st;
  // A move that began must be finished before anything else is rebuilt.
  const tKsStatus started = amFileExists(TechMoveMarker(tech));
  if (started != 0) return started < 0 ? started : kKsForbidden;
  tTechGuard guard(tech);
  if ((st = amUnlinkIfExists(NumberTableName(tech))) != kKsOk) return st;

  Owned<tReqResult> live = LiveRecordSet(t.FirstHandle(), nullptr);
  std::string key;
  if (r.NewKey != nullptr) {
    key = *r.NewKey;
  } else {
    PwdToStr(&t.DataKey(), key);
  }
  std::string path;
  tTabHandle nh = nullptr;
  t.CreateSameTempTable(path, key, nh, kModeTechTable);
  tTableCloser closer(nh);
  std::vector<uint8_t> survivors;
  const int32_t rejected = LoadLive(r, **nh, *live, survivors);
  if (rejected < 0) return rejected;
  if ((r.Flags & kKsmNumberTable) != 0) {
    const tNumberTableHead head =
        NumberTableHeadOf(t.DataHead().Count, t.JournalState(), live->RecCount());
    if ((st = WriteNumberTable(NumberTableName(tech), head, &survivors)) != kKsOk) return st;
  }
  tPSWD newKey = t.DataKey();
  if (r.NewKey != nullptr) amPreparePswd(newKey, *r.NewKey);
  live.reset();
  if ((st = closer.Close()) != kKsOk) return st;
  std::string techHead;
  if ((st = SysFileName(tech, kKindHead, techHead)) != kKsOk) return st;
  if ((st = WriteTechHead(t, techHead, newKey)) != kKsOk) return st;
  if ((r.Flags & kKsmVerify) != 0 &&
      (st = ksTableVerify(tech, r.ReadPswd, r.WritePswd, kKsvIndexSums)) != kKsOk) {
    return st;
  }
  if ((st = t.CloseFiles()) != kKsOk) return st;
  guard.Keep();
  st = MoveTechTable(table, tech);
  return st != kKsOk ? st : rejected;
}

int32_t UpdateTable(const tRebuild& r) {
  tTab& t = r.Table;
  if (r.NewKey == nullptr && IsLogEmpty(t.JournalState())) {
    if ((r.Flags & kKsmNumberTable) != 0) {
      const tNumberTableHead head = NumberTableHeadOf(t.DataHead().Count, t.JournalState(), -1);
      const tKsStatus st = WriteNumberTable(NumberTableName(t.FullTabName()), head, nullptr);
      if (st != kKsOk) return st;
    }
    if ((r.Flags & (kKsmIndexEmpty | kKsmPackRequest)) != 0 && t.File(kKindData) != nullptr &&
        t.DataHead().Count > 0) {
      return RebuildIndexes(t, r.Flags);
    }
    return 0;
  }
  return RebuildInTech(r);
}

int32_t OnMaintainedTable(const std::string& name, const std::string& readPswd,
                          const std::string& writePswd, const std::function<int32_t(tTab&)>& work) {
  return KsApiCall([&]() -> int32_t {
    int32_t result = 0;
    const tKsStatus st =
        OnTable(name, readPswd, writePswd, kModeMaintain, [&](tTab* t) -> tKsStatus {
          result = work(*t);
          return result < 0 ? static_cast<tKsStatus>(result) : kKsOk;
        });
    return st != kKsOk ? st : result;
  });
}

}  // namespace

int32_t ksBuildIndexes(const std::string& name, const std::string& readPswd,
                       const std::string& writePswd, int32_t flags) {
  const int32_t built = OnMaintainedTable(name, readPswd, writePswd, [&](tTab& t) -> int32_t {
    if (t.File(kKindData) == nullptr || t.DataHead().Count == 0) return 0;
    return RebuildIndexes(t, flags);
  });
  // An index file that does not open (a write cut inside its head) holds
  // the record directory too: both are made again from the data, as the
  // repair of the permanent part makes them.
  if (built != kKsAssocDamaged) return built;
  return ksRepairTable(name, readPswd, writePswd, true, (flags & kKsmToProblem) != 0);
}

int32_t ksUpdateTable(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, int32_t flags) {
  return OnMaintainedTable(name, readPswd, writePswd, [&](tTab& t) {
    return UpdateTable({t, readPswd, writePswd, nullptr, flags});
  });
}

int32_t ksChangeCryptoKey(const std::string& name, const std::string& readPswd,
                          const std::string& writePswd, const std::string& oldKey,
                          const std::string& newKey, int32_t flags) {
  return OnMaintainedTable(name, readPswd, writePswd, [&](tTab& t) -> int32_t {
    tPSWD old{};
    amPreparePswd(old, oldKey);
    if (std::memcmp(&old, &t.DataKey(), sizeof old) != 0) return kKsWrongPassword;
    return UpdateTable({t, readPswd, writePswd, &newKey, flags});
  });
}
