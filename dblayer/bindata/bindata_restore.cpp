/*
 * Brings a damaged binary-data store and the records of its table back into agreement. The records
 * say which volumes matter; each of these is scanned for resources whose head and CRC hold, and
 * records without a matching resource are cleared or deleted. When every referenced resource found
 * stands at its own start, only the used size is set anew; otherwise the volume is rewritten by
 * `PackPart` with a copier that knows where the resources really are. Afterwards records that
 * shared a resource get their own copies. The lock file must be valid before any storage is
 * opened, so it is dealt with first.
 */
#include "dblayer/bindata/bindata_restore.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_refs.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

struct FreeStream {
  void operator()(TStream* s) const { FreeObject(s); }
};
using OwnedStream = std::unique_ptr<TStream, FreeStream>;

constexpr size_t kScanBlock = 65536;

OwnedStream OpenForReading(const std::string& name) {
  return OwnedStream(new TFileStream(name, fmOpenRead | fmShareDenyNone));
}

// A whole head at `pos` ("bd", its check byte, a length that stays inside
// the file); its start may name another place.
bool HeadAt(TStream* s, int64_t pos, int64_t fileSize, tBinDataHeader& head) {
  // Checked before reading, because `ReadBuffer` needs the whole head to be inside the file.
  if (pos < 0 || pos + static_cast<int64_t>(kResourceHeadSize) > fileSize) return false;
  char bytes[kResourceHeadSize];
  s->SetPosition(pos);
  s->ReadBuffer(bytes, sizeof bytes);
  DecodeResourceHeader(bytes, head);
  // A length below the head size would wrap in the later `head.Length - kResourceHeadSize`, and
  // one beyond the file's end would send `DataMatches` past it. `head.Start` is left to the
  // callers, since a displaced resource still carries its old start.
  return bytes[0] == 'b' && bytes[1] == 'd' && head.Check == ResourceCheckByte(bytes) &&
         head.Length >= kResourceHeadSize && pos + static_cast<int64_t>(head.Length) <= fileSize;
}

// The stored data after the head at `pos` has the head's CRC.
bool DataMatches(TStream* s, int64_t pos, const tBinDataHeader& head) {
  // Needs a head that `HeadAt` accepted. The CRC covers the bytes as stored, after compression and
  // cipher, so no key is needed here.
  std::vector<char> buf(kScanBlock);
  uint32_t crc = kCrcStart;
  s->SetPosition(pos + static_cast<int64_t>(kResourceHeadSize));
  for (int64_t left = head.Length - kResourceHeadSize; left > 0;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(buf.size())));
    s->ReadBuffer(buf.data(), n);
    crc = BinDataCrc(crc, buf.data(), static_cast<size_t>(n));
    left -= n;
  }
  return ResourceCrc(crc) == head.CRC;
}

// The next "bd" at or after `from`; -1 when none.
int64_t FindSign(TStream* s, int64_t from, int64_t size, std::vector<char>& buf) {
  while (from + 1 < size) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(size - from, static_cast<int64_t>(buf.size())));
    s->SetPosition(from);
    s->ReadBuffer(buf.data(), n);
    for (int32_t i = 0; i + 1 < n; ++i)
      if (buf[static_cast<size_t>(i)] == 'b' && buf[static_cast<size_t>(i) + 1] == 'd') return from + i;
    // Stepping back one byte rereads the last one: after a block of 65536 bytes from 0 the next
    // starts at 65535, so a "b" there still meets its "d" at 65536. The loop condition guarantees
    // at least two bytes a round, so it always advances.
    from += n - 1;  // a sign may straddle the blocks
  }
  return -1;
}

using RecNos = std::vector<int32_t>;

// What `ClearDescriptors` gets through its untyped `data` pointer; it lives on the stack of
// `DropRecords` for the length of the batch update.
struct ClearRun {
  tBinDataDef* def;
  std::set<int32_t> recNos;
};

// Called for the records of the batch update: returns 0 for a record outside the set, leaving it
// as it is, and 1 after zeroing the descriptor fields the table has.
int32_t ClearDescriptors(const char* recNum, tIARecord* record, void* data) {
  auto* run = static_cast<ClearRun*>(data);
  if (run->recNos.count(static_cast<int32_t>(DecodeFixed24(recNum))) == 0) return 0;
  tBinDataDef& def = *run->def;
  for (int16_t f : {def.StartField(), def.SizeField(), def.StoredSizeField(), def.CrcField(), def.VolumeField()})
    if (f > 0) record->SetAsIntegerByNumber(f, 0);
  return 1;
}

// Records whose data is lost: cleared, or deleted when the table cannot
// have empty binary data.
void DropRecords(tBinDataDef& def, const RecNos& recNos) {
  if (recNos.empty()) return;
  tOwnedSelect t = BinDataAllRecords(def);
  if (CannotHaveEmptyBinData(def.Table())) {
    for (int32_t recNo : recNos) t->AbsDeleteRec(recNo);
    return;
  }
  ClearRun run{&def, std::set<int32_t>(recNos.begin(), recNos.end())};
  UpdateRecords1(t.get(), &ClearDescriptors, &run, kBatchDefaultFields);
}

// Reads the table again at each call, so it sees records cleared and starts changed by the steps
// before.
std::vector<tBinDataRef> RefsOfVolume(tBinDataDef& def, int32_t v) {
  std::vector<tBinDataRef> refs = BinDataRefs(def);
  std::erase_if(refs, [&](const tBinDataRef& r) { return r.Volume != v || r.Stored == 0; });
  return refs;
}

std::string NumberList(const std::vector<int32_t>& numbers) {
  std::string out;
  for (int32_t n : numbers) out += (out.empty() ? "" : ", ") + std::to_string(n);
  return out;
}

void SetVolumeSizes(tBinDataDef& def, const std::vector<std::pair<int32_t, uint32_t>>& sizes) {
  tBinDataStorage* store = def.GetStorage();
  store->CloseAllStreams();
  // Used sizes reach the files at the final unlock, so one lock period carries all the given
  // volumes.
  tBinDataStorageLock hold(*store);
  for (auto [v, size] : sizes) store->SetVolumeSize(v, size);
  hold.Release();
  def.FreeStorage();
}

// Records that share one resource keep one referrer; the others get copies.
void SplitSharedResources(tBinDataDef& def, int32_t v) {
  // Records share a resource when start, stored size, CRC and value size are all equal. If records
  // 4, 9 and 12 do, the count before each is 0, 1 and 2, so 4 keeps the resource and 9 and 12 get
  // copies.
  std::map<std::tuple<int64_t, int64_t, int32_t, int64_t>, int> seen;
  RecNos copies;
  for (const tBinDataRef& r : RefsOfVolume(def, v))
    if (seen[{r.Start, r.Stored, r.CRC, r.Size}]++ > 0) copies.push_back(r.RecNo);
  if (copies.empty()) return;
  tOwnedSelect t = BinDataAllRecords(def);
  for (int32_t recNo : copies) {
    t->phItemGet(recNo);
    tIARecord* record = t->Record();
    bool compressed = false;
    {
      // The old head is read only to learn whether the value was compressed, so that the copy is
      // stored the same way.
      tBinDataStorage* store = def.GetStorage();
      TStream* volume = store->GetVolumeStream(v, false, record->GetAsIntegerByNumber(def.StartField()));
      tBinDataHeader head;
      GetResourceHeader(volume, head);
      compressed = (head.Flags & kResourceCompressed) != 0;
    }
    // The value is fetched while the record still refers to the shared resource; `PutData` comes
    // after it, and the edit then stores the record.
    Owned<TStream> value(def.GetData(record, true));
    def.PutData(value.get(), record, compressed);
    t->NotConvertEdit = true;
    t->EditDomain(recNo);
    t->NotConvertEdit = false;
  }
  def.FreeStorage();
}

void RestoreVolume(tBinDataDef& def, int32_t v, tRestoreBinDataMode mode, const std::string& lockName) {
  const std::string volume = GetPartName(lockName, v);
  std::vector<tBinDataRef> refs = RefsOfVolume(def, v);
  if (!BinDataFileExists(volume)) {
    if (mode == rbdmNormal)
      throw ELog(EError(Format("Файл бинарных данных не найден - \"%s\". Восстановление невозможно.",
                               volume.c_str())),
                 1);
    // Outside normal mode a missing volume means that the data of all its records is lost.
    RecNos all;
    for (const tBinDataRef& r : refs) all.push_back(r.RecNo);
    DropRecords(def, all);
    return;
  }
  def.FreeStorage();
  std::vector<tFoundResource> found = ScanVolumeForResources(volume);
  // An id is the start a head claims, not where it was found. A head met at 500 that claims 300
  // still serves a record with start 300; a record whose start no head claims is lost at once.
  std::set<int64_t> ids;
  for (const tFoundResource& f : found) ids.insert(f.Id);
  RecNos lost;
  std::erase_if(refs, [&](const tBinDataRef& r) {
    if (ids.count(r.Start) != 0) return false;
    lost.push_back(r.RecNo);
    return true;
  });
  std::map<int64_t, const tBinDataRef*> byStart;
  for (const tBinDataRef& r : refs) byStart.emplace(r.Start, &r);
  // One referenced resource away from its claimed start is enough to call for a rewrite of the
  // volume.
  const bool elsewhere = std::any_of(found.begin(), found.end(), [&](const tFoundResource& f) {
    return byStart.count(f.Id) != 0 && f.Pos != f.Id;
  });
  const bool withCrc = def.CrcField() > 0;
  OwnedStream s = OpenForReading(volume);
  const int64_t fileSize = s->Size();
  const auto qualifies = [&](int64_t pos, const tBinDataRef& r) {
    tBinDataHeader head;
    return HeadAt(s.get(), pos, fileSize, head) && head.Length == r.Stored && (!withCrc || head.CRC == r.CRC);
  };
  // Nothing has moved, and the scan has already checked the data CRCs, so only the heads are
  // compared with the records. The records are dropped before the sizes are worked out, because
  // the used size must end at the last resource still referred to.
  if (!elsewhere) {
    for (const tBinDataRef& r : refs) {
      tBinDataHeader head;
      const bool whole = HeadAt(s.get(), r.Start, fileSize, head) && head.Start == r.Start;
      if (!whole || !qualifies(r.Start, r)) lost.push_back(r.RecNo);
    }
    s.reset();
    DropRecords(def, lost);
    SetVolumeSizes(def, {{v, GetDesiredVolumeSizes(def, false)[static_cast<size_t>(v)]}});
    return;
  }
  // Per start, the copy in its own place when it fits the record, else the
  // last one met that fits; none: the records of that start are lost.
  std::map<int64_t, tFoundResource> kept;
  for (const tFoundResource& f : found) {
    auto rec = byStart.find(f.Id);
    if (rec == byStart.end() || !qualifies(f.Pos, *rec->second)) continue;
    auto [at, fresh] = kept.emplace(f.Id, f);
    // With fitting copies of start 300 at 120, 300 and 900, the one at 120 is taken first, 300
    // replaces it, and 900 changes nothing because the kept one is now in its own place.
    if (!fresh && at->second.Pos != at->second.Id) at->second = f;
  }
  s.reset();
  for (const tBinDataRef& r : refs)
    if (kept.count(r.Start) == 0) lost.push_back(r.RecNo);
  // Must come before the selection: `PackPart` accepts only records that have data, and a cleared
  // record has stored size 0 and falls out.
  DropRecords(def, lost);
  std::vector<tFoundResource> chosen;
  for (const auto& [id, f] : kept) chosen.push_back(f);
  Owned<tRestoreBinDataCopier> copier(new tRestoreBinDataCopier(std::move(chosen)));
  tOwnedSelect selection = BinDataVolumeSelection(def, v);
  PackPart(def, v, selection.get(), *copier, lockName);
  selection.reset();
  // Resources that failed during copying are known only after the rewrite, so their records are
  // dropped last.
  DropRecords(def, copier->Failed());
}

}  // namespace

// Scans to the end of the file, not to the used size, so dead resources and those beyond the used
// size are found too. The result is in order of position.
std::vector<tFoundResource> ScanVolumeForResources(const std::string& volumeName) {
  OwnedStream s = OpenForReading(volumeName);
  const int64_t size = s->Size();
  std::vector<char> buf(kScanBlock);
  std::vector<tFoundResource> found;
  for (int64_t at = 0; at + static_cast<int64_t>(kResourceHeadSize) <= size;) {
    const int64_t sign = FindSign(s.get(), at, size, buf);
    if (sign < 0) break;
    tBinDataHeader head;
    // A resource that holds is skipped whole, so that a "bd" inside its data is not taken for a
    // head: found at 14 with length 100, the search goes on at 114. After a false sign it goes on
    // one byte later, at 15. Resources without data are not listed.
    if (HeadAt(s.get(), sign, size, head) && head.Length > kResourceHeadSize && DataMatches(s.get(), sign, head)) {
      found.push_back({head.Start, sign});
      at = sign + head.Length;
    } else {
      at = sign + 1;
    }
  }
  return found;
}

// `CopyData` looks resources up by binary search, which needs them ordered by id.
tRestoreBinDataCopier::tRestoreBinDataCopier(std::vector<tFoundResource> found) : found_(std::move(found)) {
  std::sort(found_.begin(), found_.end(),
            [](const tFoundResource& a, const tFoundResource& b) { return a.Id < b.Id; });
}

// Replaces the base check that a head stands where its start says, which displaced resources would
// fail, but still leaves the source just past the head.
void tRestoreBinDataCopier::ReadSourceHead(TStream* source, tBinDataHeader& head) {
  const int64_t at = source->Position();
  if (!HeadAt(source, at, source->Size(), head))
    throw EBinDataError("Ошибка при работе с ресурсом бинарных данных. Некорректный заголовок ресурса.");
  source->SetPosition(at + static_cast<int64_t>(kResourceHeadSize));
}

// The record's old start serves as the id to look up, and the source is then read at the place
// where the scan found the resource.
bool tRestoreBinDataCopier::CopyData(int32_t recNo, tIARecord* record, TStream* source, TStream* dest) {
  const int64_t start = record->GetAsIntegerByNumber(def_->StartField());
  auto it = std::lower_bound(found_.begin(), found_.end(), start,
                             [](const tFoundResource& f, int64_t id) { return f.Id < id; });
  if (it != found_.end() && it->Id == start) {
    CheckDataStart(source, it->Pos);
    source->SetPosition(it->Pos);
    // A resource that raises `EBinDataError` while being copied counts as failed for its record
    // alone, so the rest of the volume is still copied. Other exceptions leave the method.
    try {
      if (TryCopyResource(record, source, dest)) return true;
    } catch (const EBinDataError&) {
    }
  }
  failed_.push_back(recNo);
  return false;
}

// Changes nothing. Normal mode needs used sizes that can be worked out from the records and a
// recognised file for each volume they refer to.
tRestoreBinDataMode GetRestoreMode(tBinDataDef& def) {
  tVolumeSizes desired;
  try {
    desired = GetDesiredVolumeSizes(def, false);
  } catch (const EBinDataError&) {
    return rbdmExpert;
  }
  const std::string lockName = def.FileName(true);
  for (size_t v = 0; v < desired.size(); ++v)
    if (desired[v] != 0 && !IsBinDataFile(GetPartName(lockName, static_cast<int32_t>(v)))) return rbdmExpert;
  return rbdmNormal;
}

void RestoreBinData(tBinDataDef& def, tRestoreBinDataMode mode) {
  const std::string lockName = def.FileName(true);
  def.FreeStorage();
  const std::vector<tBinDataRef> refs = BinDataRefs(def);
  if (!StoreFileExists(lockName) && refs.empty()) {
    CreateBinDataLockFile(lockName);
    return;
  }
  // Taken from the records as they are now; volumes with a size other than 0 are the ones restored
  // below.
  tVolumeSizes desired = GetDesiredVolumeSizes(def, false);
  if (mode == rbdmNormal) {
    // Both lists are completed before raising, so the message names every such volume, and no file
    // or record has been changed yet.
    std::vector<int32_t> missing, damaged;
    for (int32_t v = 0; v < static_cast<int32_t>(desired.size()); ++v) {
      if (desired[static_cast<size_t>(v)] == 0) continue;
      const std::string name = GetPartName(lockName, v);
      if (!BinDataFileExists(name))
        missing.push_back(v);
      else if (!IsBinDataFile(name))
        damaged.push_back(v);
    }
    if (!missing.empty() || !damaged.empty()) {
      std::string text = Format("Невозможно выполнить восстановление в обычном режиме.\r\nХранилище \"%s\"\r\n",
                                lockName.c_str());
      if (!missing.empty()) text += "Номера пустых томов, на котрые есть ссылки: " + NumberList(missing) + "\r\n";
      if (!damaged.empty()) text += "Номера томов с некорректным заголовком: " + NumberList(damaged);
      throw EBinDataError(text);
    }
  }
  if (!IsValidBinDataLockFile(lockName)) {
    int32_t sizes[kBinDataVolumeCount];
    for (size_t v = 0; v < kBinDataVolumeCount; ++v) sizes[v] = static_cast<int32_t>(desired[v]);
    CreateBinDataLockFile(lockName, sizes);
  }
  // A record with stored size 0 but, say, start 300 holds leftovers of a descriptor; one with
  // zeros throughout is properly empty and stays untouched.
  RecNos emptied;
  for (const tBinDataRef& r : refs)
    if (r.Stored == 0 && (r.Start != 0 || r.CRC != 0 || r.Size != 0 || r.Volume != 0)) emptied.push_back(r.RecNo);
  DropRecords(def, emptied);
  if (mode == rbdmExpert) {
    def.GetStorage()->ResetNonExistsingVolumes();
    def.FreeStorage();
  }
  // Volumes that no record refers to any more are emptied.
  std::vector<std::pair<int32_t, uint32_t>> unused;
  {
    // This store is only for listing and is closed before `SetVolumeSizes` works through the
    // definition's own storage.
    Owned<tBinDataStorage> store(new tBinDataStorage());
    store->Reset(lockName, false, def.VolumeField() > 0);
    for (int32_t v : store->GetNonEmptyVolumeNumbers())
      if (desired[static_cast<size_t>(v)] == 0) unused.emplace_back(v, 0);
    store->Close();
  }
  if (!unused.empty()) SetVolumeSizes(def, unused);
  for (int32_t v = 0; v < static_cast<int32_t>(desired.size()); ++v) {
    if (desired[static_cast<size_t>(v)] == 0) continue;
    RestoreVolume(def, v, mode, lockName);
    // Splitting reads the resources through the records' starts, so it has to wait until the
    // volume is restored and the starts are corrected.
    SplitSharedResources(def, v);
  }
  def.FreeStorage();
  // Volumes are deleted last, through a newly opened store, when the used sizes are final.
  Owned<tBinDataStorage> store(new tBinDataStorage());
  store->Reset(lockName, false, def.VolumeField() > 0);
  store->DeleteUnusedVolumes();
  store->Close();
}
