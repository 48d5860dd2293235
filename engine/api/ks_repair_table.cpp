// Repair of a damaged permanent part: the old data file is walked record by
// record, what can be read is kept (a fixed-length record with a wrong
// number renumbered, a lost stretch of variable-length records skipped up
// to the next pair of records that follow each other), every number that
// could not be read becomes an empty record, and a new permanent part is
// built in $TECHTAB and moved into place (tech_move.h). The indexes are
// built anew; then the lost records are deleted, and the suspect ones
// (renumbered, invalid, or rejected by a unique key) deleted with copies
// in "PROBLEM" when asked. A record whose keys leave their domains cannot
// enter the new part: an empty record holds its number, and its own bytes
// are what "PROBLEM" receives.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/batch_parts.h"
#include "engine/api/maintenance.h"
#include "engine/api/table_by_name.h"
#include "engine/base/context.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

constexpr uint32_t kModeRepair = kOpenRepair;
constexpr uint32_t kModeTechTable = kOpenAllWrite | kOpenStrictPassword | kOpenCreating;
constexpr uint32_t kModeAfterRepair = kOpenMaintain;
constexpr int16_t kProgressRepair = 10;
constexpr int16_t kInfoRestored = 12;

// What the walk of the old permanent part found.
struct tWalk {
  std::vector<std::string> Records;  // numbered 1.. in order
  std::set<int32_t> Lost;            // written as empty records
  std::set<int32_t> Suspect;
  std::map<int32_t, std::string> Refused;  // keys out of their domains, as read
  uint32_t Counter = 0;                    // the surrogate counter the part needs
};

class tPartWalker {
 public:
  explicit tPartWalker(tTab& t) : t_(t), packer_(t.CreateRecUnPacker(false)) {}

  tKsStatus Walk(tWalk& out) {
    const tDataHead& data = t_.DataHead();
    const bool damaged = (t_.State() & kTabDataDamaged) != 0;
    tDBFile* kdt = t_.File(kKindData);
    if (kdt == nullptr) return kKsOk;
    const int32_t areaStart = t_.HeaderSize(kKindData);
    const int32_t size = std::max(0, std::min(data.DataSize, amFileLength(kdt) - areaStart));
    area_.assign(static_cast<size_t>(size), '\0');
    if (size > 0) {
      tDBFileStream stream(kdt, false, areaStart, &t_.DataKey());
      stream.Seek(0, 0);
      stream.Read(area_.data(), size);
    }
    const bool fixed = packer_->MaxRecSize() == t_.MinRecordLen();
    const int32_t count = data.Count;
    out.Counter = damaged ? 0 : data.Surrogate;
    tProgressScope progress(kProgressRepair, static_cast<uint32_t>(size), t_.Name());
    std::string record(static_cast<size_t>(t_.RecordLength()), '\0');
    int32_t pos = 0;
    int32_t n = 1;
    while (pos < size && n <= count) {
      int32_t used = Unpack(pos, record);
      if (used == 0) break;
      if (RecNumToPos(record.data()) != n) {
        if (fixed) {
          PosToRecNum(record.data(), n);
          out.Suspect.insert(n);
        } else {
          int32_t at = 0, number = 0;
          if (!Resume(pos + 1, n, count, at, number)) break;
          for (; n < number; ++n) AddEmpty(out, n);
          pos = at;
          used = Unpack(pos, record);
        }
      }
      // Keys in their domains; surrogate values need no check, the counter
      // is set above every kept one.
      if (t_.DomainKeyValues(record.data()) != kKsOk) {
        out.Refused.emplace(n, record);
        AddEmpty(out, n);
        out.Lost.erase(n);
      } else {
        out.Records.push_back(record);
        if (t_.HasSurrogate()) {
          out.Counter = std::max(out.Counter, DecodeFixed32(record.data() + t_.SurrogatePos()) + 1);
        }
      }
      pos += used;
      ++n;
      amDrawPI(pos);
    }
    // The numbers the head counts but the file lost; a head that could not
    // be read counts what was found.
    if (!damaged) {
      for (; n <= count; ++n) AddEmpty(out, n);
    }
    // Empty records take surrogate values of their own, so that no kept
    // record loses its value to one of them.
    for (int32_t empty : out.Suspect) {
      if (t_.HasSurrogate() && (out.Lost.count(empty) != 0 || out.Refused.count(empty) != 0)) {
        EncodeFixed32(out.Records[static_cast<size_t>(empty - 1)].data() + t_.SurrogatePos(),
                      out.Counter++);
      }
    }
    return kKsOk;
  }

 private:
  // The stored record at `pos` into `record`; the bytes it takes, 0 when
  // none can be read there.
  int32_t Unpack(int32_t pos, std::string& record) {
    const char* from = area_.data() + pos;
    return packer_->UnPack(from, area_.data() + area_.size(), record.data());
  }
  // The first position from `pos` on that holds a record numbered above
  // `n` (at most `count`) followed by the one with the next number (or the
  // end of the part).
  bool Resume(int32_t pos, int32_t n, int32_t count, int32_t& at, int32_t& number) {
    std::string a(static_cast<size_t>(t_.RecordLength()), '\0');
    std::string b = a;
    const int32_t size = static_cast<int32_t>(area_.size());
    for (; pos < size; ++pos) {
      const int32_t used = Unpack(pos, a);
      const int32_t m = used > 0 ? RecNumToPos(a.data()) : 0;
      if (m <= n || m > count) continue;
      const bool last = pos + used == size;
      if (last || (Unpack(pos + used, b) > 0 && RecNumToPos(b.data()) == m + 1)) {
        at = pos;
        number = m;
        return true;
      }
    }
    return false;
  }
  void AddEmpty(tWalk& out, int32_t n) {
    std::string empty(static_cast<size_t>(t_.RecordLength()), '\0');
    PosToRecNum(empty.data(), n);
    out.Records.push_back(empty);
    out.Lost.insert(n);
    out.Suspect.insert(n);
  }

  tTab& t_;
  Owned<tRecUnPacker> packer_;
  std::string area_;
};

// Builds the walked records as a new permanent part in $TECHTAB and moves
// it (associator and permanent part only) into place.
tKsStatus ReplacePart(tTab& t, tWalk& walk) {
  std::string table, tech;
  tKsStatus st = TableBase(t.FullTabName(), table);
  if (st == kKsOk) st = TechBase(t.FullTabName(), tech);
  if (st != kKsOk) return st;
  if (amFileExists(TechMoveMarker(tech)) != 0) return kKsForbidden;
  tTechGuard guard(tech);
  std::string key;
  PwdToStr(&t.DataKey(), key);
  std::string path;
  tTabHandle nh = nullptr;
  t.CreateSameTempTable(path, key, nh, kModeTechTable);
  tTableCloser closer(nh);
  size_t next = 0;
  std::function<int32_t(char*)> supply = [&](char* record) -> int32_t {
    if (next == walk.Records.size()) return 0;
    const std::string& r = walk.Records[next++];
    std::copy(r.begin() + kRecNumLength, r.end(), record + kRecNumLength);
    return 1;
  };
  const int32_t loaded = LoadKeepingCounter(**nh, static_cast<int32_t>(walk.Records.size()), supply,
                                            kBatchNoUniqueCheck, walk.Counter);
  if (loaded < 0) return loaded;
  if ((st = closer.Close()) != kKsOk) return st;
  // The live head and journal stay.
  for (int16_t kind : {kKindHead, kKindNumbers, kKindRecords}) {
    std::string file;
    if ((st = SysFileName(tech, kind, file)) != kKsOk || (st = amUnlinkIfExists(file)) != kKsOk)
      return st;
  }
  if ((st = t.CloseFiles()) != kKsOk) return st;
  guard.Keep();
  return MoveTechTable(table, tech);
}

}  // namespace

int32_t ksRepairTable(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, bool /*rebuildIndexes*/, bool toProblem) {
  return KsApiCall([&]() -> int32_t {
    std::string data;
    tKsStatus st = SysFileName(name, kKindData, data);
    if (st != kKsOk) return st;
    const tKsStatus exists = amFileExists(data);
    if (exists <= 0) return exists;
    tWalk walk;
    st = OnTable(name, readPswd, writePswd, kModeRepair, [&](tTab* t) {
      const tKsStatus walked = tPartWalker(*t).Walk(walk);
      return walked != kKsOk ? walked : ReplacePart(*t, walk);
    });
    if (st != kKsOk) return st;
    amInfoMessage(kInfoRestored, static_cast<int32_t>(walk.Records.size() - walk.Lost.size()), 0,
                  "");
    int32_t removed = 0;
    st = OnTable(name, readPswd, writePswd, kModeAfterRepair, [&](tTab* t) -> tKsStatus {
      // A repaired part always gets its indexes: the table opens only so.
      std::vector<int32_t> rejected;
      const int32_t built = RebuildIndexes(*t, 0, &rejected);
      if (built < 0) return static_cast<tKsStatus>(built);
      walk.Suspect.insert(rejected.begin(), rejected.end());
      std::vector<int32_t> lost(walk.Lost.begin(), walk.Lost.end());
      std::vector<int32_t> suspect;
      for (int32_t n : walk.Suspect) {
        if (walk.Lost.count(n) == 0) suspect.push_back(n);
      }
      int32_t done = lost.empty() ? 0 : DropLoaded(*t, lost, 0);
      if (done < 0) return static_cast<tKsStatus>(done);
      removed += done;
      done = suspect.empty()
                 ? 0
                 : DropLoaded(*t, suspect, toProblem ? kBatchToProblemTable : 0, &walk.Refused);
      if (done < 0) return static_cast<tKsStatus>(done);
      removed += done;
      return kKsOk;
    });
    return st != kKsOk ? st : removed;
  });
}
