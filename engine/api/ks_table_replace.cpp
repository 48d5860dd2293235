// Putting a table rebuilt in $TECHTAB (with its number table) in place of
// the live one while keeping what stations wrote to the live journal after
// the rebuild: those entries and images are renumbered through the number
// table into new journal files, which move into place with the rebuilt
// permanent part under the marker of tech_move.h. Nothing of the live table
// changes before the move.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/number_table.h"
#include "engine/api/table_by_name.h"
#include "engine/api/tech_move.h"
#include "engine/base/context.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

constexpr uint32_t kModeReplace = kOpenMaintain | kOpenStrictPassword;
// Live journal entries are read in pieces of this many bytes (whole
// entries).
constexpr int32_t kEntryPiece = 65532;

// The number table of a rebuild: its header and map.
struct tNumbers {
  tNumberTableHead Head;
  std::vector<uint32_t> Map;  // new number of old number n at n - 1

  // The new number of old number `n`; 0 when it has none.
  int32_t Renumber(int32_t n) const {
    if (n > Head.Total) return n - Head.Deleted;
    if (Map.empty()) return n;  // the rebuild kept every number
    return n >= 1 ? static_cast<int32_t>(Map[static_cast<size_t>(n - 1)]) : 0;
  }
};

tKsStatus ReadNumbers(const std::string& file, tNumbers& out) {
  tDBFile* f = nullptr;
  tKsStatus st = amOpen(file, kDBOpenReadOnly | kDBOpenShared, f);
  char head[kNumberTableHeadSize];
  if (st == kKsOk) st = amReadFile(f, 0, head, kNumberTableHeadSize);
  if (st == kKsOk && (st = DecodeNumberTableHead(head, out.Head)) != kKsOk) {
    amSetErrorName(file.c_str());
  }
  // A rebuild that dropped records and kept some wrote the map.
  const bool mapped = out.Head.Deleted > 0 && out.Head.NewCount > 0;
  const int64_t mapBytes = 4 * int64_t{std::max(out.Head.Total, 0)};
  if (st == kKsOk && mapped &&
      amFileLength(f) < static_cast<int64_t>(kNumberTableHeadSize) + mapBytes) {
    st = kKsFilesDisagree;
  }
  if (st == kKsOk && mapped && mapBytes > 0) {
    std::string bytes(static_cast<size_t>(mapBytes), '\0');
    st = amReadFile(f, kNumberTableHeadSize, bytes.data(), static_cast<int32_t>(mapBytes));
    for (size_t i = 0; st == kKsOk && i < bytes.size(); i += 4) out.Map.push_back(DecodeFixed32(&bytes[i]));
  }
  amClose(f);
  return st;
}

// The live journal agrees with the state the number table recorded.
bool Consistent(const tTab& t, const tNumberTableHead& h) {
  const tDiffState& s = t.JournalState();
  return t.DataHead().Count == h.Permanent && s.Total >= h.Total &&
         DifferOffset(s.EntryCount()) >= h.JournalLength && s.Added >= h.Added &&
         s.Changed >= h.Changed && s.Deleted >= h.Deleted;
}

// Writes new journal files for the rebuilt table `tech`: the live entries
// after the number table's and their images, renumbered; or, without any,
// an empty journal.
tKsStatus WriteCarriedJournal(tTab& t, const std::string& tech, const tNumbers& numbers) {
  const tNumberTableHead& h = numbers.Head;
  const tDiffState& s = t.JournalState();
  std::string dnName, drName;
  tKsStatus st = SysFileName(tech, kKindNumbers, dnName);
  if (st == kKsOk) st = SysFileName(tech, kKindRecords, drName);
  if (st == kKsOk) st = FirstFailure(amUnlinkIfExists(dnName), amUnlinkIfExists(drName));
  if (st != kKsOk) return st;
  const int32_t liveEnd = static_cast<int32_t>(DifferOffset(s.EntryCount()));
  if (liveEnd == h.JournalLength) {
    const bool same = s.Added == h.Added && s.Changed == h.Changed && s.Deleted == h.Deleted;
    return same ? CreateJournal(dnName, drName, h.NewCount, s.Surrogate, t.RecordLength(), t.DataKey())
                : kKsFilesDisagree;
  }
  tDBFile* dn = nullptr;
  tDBFile* dr = nullptr;
  st = amCreate(dnName, dn);
  if (st == kKsOk) st = amCreate(drName, dr);
  // Entries: renumbered, image positions moved down past the merged ones.
  const int32_t merged = h.Added + h.Changed;
  DNUMHEAD head;
  head.Surrogate = s.Surrogate;
  int32_t next = h.NewCount + 1;
  std::string piece;
  for (int32_t at = h.JournalLength; st == kKsOk && at < liveEnd;) {
    const int32_t len = std::min(kEntryPiece, liveEnd - at);
    piece.assign(static_cast<size_t>(len), '\0');
    if ((st = amReadFile(t.File(kKindNumbers), at, piece.data(), len)) != kKsOk) break;
    for (size_t e = 0; e + kDifferSize <= piece.size(); e += kDifferSize) {
      const int32_t n = numbers.Renumber(RecNumToPos(&piece[e]));
      const int32_t p = RecNumToPos(&piece[e + kRecFNumSize]);
      if (n <= 0 || (p != 0 && p <= merged)) return FirstFailure(kKsFilesDisagree, FirstFailure(amClose(dn), amClose(dr)));
      if (n == next) {
        ++head.Added;
        ++next;
      } else {
        ++(p != 0 ? head.Changed : head.Deleted);
      }
      PosToRecNum(&piece[e], n);
      PosToRecNum(&piece[e + kRecFNumSize], p != 0 ? p - merged : 0);
    }
    st = amWriteFile(dn, static_cast<int32_t>(DifferOffset(0)) + (at - h.JournalLength), piece.data(), false, len);
    at += len;
  }
  if (st == kKsOk && (h.Added + head.Added != s.Added || h.Changed + head.Changed != s.Changed ||
                      h.Deleted + head.Deleted != s.Deleted)) {
    st = kKsFilesDisagree;
  }
  head.Total = h.NewCount + head.Added;
  if (st == kKsOk) st = WriteJournalHead(dn, head, false);
  // Images: deciphered under the old number, enciphered under the new one.
  const int32_t recLength = t.RecordLength();
  tRecUnPacker& packer = t.JournalPacker();
  std::string image(static_cast<size_t>(recLength), '\0');
  std::string record(static_cast<size_t>(recLength), '\0');
  for (int32_t p = merged + 1; st == kKsOk && p <= s.ImageCount(); ++p) {
    st = amReadFile(t.File(kKindRecords), static_cast<int32_t>(ImageOffset(p, recLength)), image.data(), recLength);
    if (st != kKsOk) break;
    packer.UnPack(image.data(), image.data() + recLength, record.data());
    const int32_t n = numbers.Renumber(RecNumToPos(record.data()));
    if (n <= 0) {
      st = kKsFilesDisagree;
      break;
    }
    PosToRecNum(record.data(), n);
    packer.Pack(record.data(), image.data());
    st = amWriteFile(dr, static_cast<int32_t>(ImageOffset(p - merged, recLength)), image.data(), false, recLength);
  }
  if (st == kKsOk) {
    char bytes[kJournalHeadSize];
    EncodeRecordsHead({static_cast<uint16_t>(recLength), t.DataKey()}, bytes);
    st = amWriteFile(dr, 0, bytes, false, kJournalHeadSize);
  }
  if (st == kKsOk) st = FirstFailure(amFlush(dn), amFlush(dr));
  st = FirstFailure(st, FirstFailure(amClose(dn), amClose(dr)));
  return st;
}

tKsStatus Replace(tTab& t) {
  std::string table, tech;
  tKsStatus st = TableBase(t.FullTabName(), table);
  if (st == kKsOk) st = TechBase(t.FullTabName(), tech);
  if (st != kKsOk) return st;
  tNumbers numbers;
  if ((st = ReadNumbers(NumberTableName(tech), numbers)) != kKsOk) return st;
  const tNumberTableHead& h = numbers.Head;
  if (!Consistent(t, h)) return kKsFilesDisagree;
  if (h.NewCount == t.DataHead().Count && h.JournalLength == static_cast<int32_t>(kJournalHeadSize)) {
    return kKsOk;
  }
  for (int16_t kind : {kKindAssoc, kKindData}) {
    std::string file;
    int32_t size = 0;
    if ((st = SysFileName(tech, kind, file)) != kKsOk) return st;
    if (amFileExists(file) != 1 || amFileParm(file, size) != kKsOk || size <= 0) return kKsFileMissing;
  }
  std::string techHead;
  if ((st = WriteCarriedJournal(t, tech, numbers)) != kKsOk) {
    std::string dn, dr;
    if (SysFileName(tech, kKindNumbers, dn) == kKsOk) amUnlinkIfExists(dn);
    if (SysFileName(tech, kKindRecords, dr) == kKsOk) amUnlinkIfExists(dr);
    return st;
  }
  // The live head stays: the rebuilt table has the same description.
  if ((st = SysFileName(tech, kKindHead, techHead)) != kKsOk) return st;
  if ((st = amUnlinkIfExists(techHead)) != kKsOk) return st;
  if ((st = t.CloseFiles()) != kKsOk) return st;
  if ((st = MoveTechTable(table, tech)) != kKsOk) return st;
  return amUnlinkIfExists(NumberTableName(table));
}

}  // namespace

int16_t ksTableReplace(const std::string& name, const std::string& readPswd,
                       const std::string& writePswd) {
  return KsApiCall([&] {
    return OnTable(name, readPswd, writePswd, kModeReplace, [](tTab* t) { return Replace(*t); });
  });
}
