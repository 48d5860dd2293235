// Records: adding, changing and deleting one record through the change
// journal, reading a record version by its handle, and following the
// journal's change entries.
#include <algorithm>
#include <cstring>

#include "engine/api/api_call.h"
#include "engine/base/context.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/results/filter_rec_ds.h"
#include "engine/results/photo_results.h"
#include "engine/results/reader.h"
#include "engine/results/table_photo.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/journal.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

// Size of a change entry as ksReadTableChanges delivers it.
constexpr int32_t kChangeEntrySize = 8;

// kept := for each byte of a record, whether an element of `fields` covers
// it (all of them for an empty list); -5 for a number outside 1..E.
tKsStatus ListedBytes(const tTab& t, const std::vector<int32_t>& fields, std::vector<char>& kept) {
  const auto length = static_cast<size_t>(t.RecordLength());
  kept.assign(length, fields.empty() ? 1 : 0);
  const auto elements = static_cast<int32_t>(t.Head().Elements.size());
  for (const int32_t e : fields) {
    if (e < 1 || e > elements) return kKsBadOperand;
    const tDetail& d = t.Detail(e);
    std::memset(kept.data() + d.Offset, 1, static_cast<size_t>(d.KeyLength));
  }
  return kKsOk;
}

// The bytes of `record`'s body that `kept` does not cover := those of
// `from`, or zero without it.
void TakeUnlisted(char* record, const char* from, const std::vector<char>& kept) {
  for (size_t i = kRecNumLength; i < kept.size(); ++i) {
    if (kept[i] == 0) record[i] = from != nullptr ? from[i] : '\0';
  }
}

// out := the version of record `n` that the table's journal state holds;
// -44 / -45 for a missing / deleted record.
tKsStatus ReadCurrent(tTab& t, int32_t n, std::string& out) {
  tPhotoRef photo;
  tKsStatus st = tTablePhoto::Make(t, photo);
  int32_t version = 0;
  if (st == kKsOk) st = photo->Find(n, version);
  if (st != kKsOk) return st;
  out.assign(static_cast<size_t>(t.RecordLength()), '\0');
  return tRReader::ReadVersion(t, version, out.data());
}

// -25 when a live record other than `self` holds the value that `record`
// has for one of the `keys` (field and substring keys with usable indexes),
// as of the state in hand: the journal's latest images from the table's
// journal-key cache, then the index entries of the permanent part's records
// that the journal neither changed nor deleted. Its cost follows the
// entries of the value, not the size of the table or of its journal.
tKsStatus CheckIndexed(tTab& t, const std::vector<const tDetail*>& keys, const char* record,
                       int32_t self) {
  tJournalKeys& cache = t.JournalKeys();
  tKsStatus st = cache.Sync(t, t.JournalState());
  if (st != kKsOk) return st;
  for (const tDetail* d : keys) {
    const char* value = record + d->Offset;
    const int32_t holder = cache.Holder(d->Number, value, self);
    if (holder != 0) return holder > 0 ? kKsDuplicateKey : holder;
    if (t.DataHead().Count == 0) continue;
    tIndexDS& entries = t.Index(d->Number)->CheckStream();
    if (!entries.LabelSeek(value)) {
      if (entries.Result() < 0) return entries.Result();
      continue;
    }
    for (entries.StartScan(); entries.Cur() != nullptr; entries.GetNext()) {
      const auto* entry = static_cast<const char*>(entries.Cur());
      const auto n = static_cast<int32_t>(DecodeFixed32(entry + d->KeyLength));
      if (n != self && !cache.Holds(n) && d->KeyCompare(entry, value) == 0) {
        return kKsDuplicateKey;
      }
    }
  }
  return kKsOk;
}

// -25 when another live record holds the value that `record` (canonical,
// numbered) has for one of the table's unique keys, as of the state in hand.
// For a changed record (`stored`: its version before) only the keys whose
// value changes are looked up. Field and substring keys with usable indexes,
// or of a table without permanent records, go through CheckIndexed; others
// are searched together by one filtered-record stream over the live
// records; a group key, which that stream does not take, by the
// record-by-key lookup.
tKsStatus CheckUnique(tTab& t, const char* record, const char* stored) {
  const tDiffState& state = t.JournalState();
  if (state.Total == state.Deleted) return kKsOk;  // no live record at all
  const int32_t self = RecNumToPos(record);
  const auto& elements = t.Head().Elements;
  tPhotoRef photo;
  std::vector<const tDetail*> streamed;
  std::string label;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].IndexMode != kIndexUnique) continue;
    const auto element = static_cast<int32_t>(i + 1);
    const tDetail& d = t.Detail(element);
    const char* value = record + d.Offset;
    if (stored != nullptr && d.KeyCompare(stored + d.Offset, value) == 0) continue;
    if (photo == nullptr) {
      const tKsStatus st = tTablePhoto::Make(t, photo);
      if (st != kKsOk) return st;
    }
    if (d.Kind == kDetailGroup) {
      const int32_t holder = RecordByUniq(t.FirstHandle(), photo, element, value, nullptr);
      if (holder > 0 && holder != self) return kKsDuplicateKey;
    } else {
      streamed.push_back(&d);
      label.append(value, static_cast<size_t>(d.KeyLength));
    }
  }
  if (streamed.empty()) return kKsOk;
  // Without permanent records (a table that has only ever been written to
  // its journal) the journal-key cache answers alone.
  if (t.DataHead().Count == 0 ||
      std::all_of(streamed.begin(), streamed.end(),
                  [&](const tDetail* d) { return IndexUsable(t, *d); })) {
    return CheckIndexed(t, streamed, record, self);
  }
  Owned<tReqResult> live = LiveRecordSet(t.FirstHandle(), photo);
  tFilterRecDS stream(*live);
  for (const tDetail* d : streamed) stream.AddKey(*d, kFrOutKey | kFrOutRecNum | kFrOutMark);
  stream.LabelSeek(label.data());
  for (stream.StartScan(); stream.Cur() != nullptr; stream.GetNext()) {
    const auto* row = static_cast<const char*>(stream.Cur());
    const char* value = label.data();
    for (size_t p = 0; p < stream.KeyCount(); ++p) {
      const tFrKeyPart& k = stream.Key(p);
      if (!k.Exhausted && RecNumToPos(row + k.NumAt) != self &&
          k.Detail->KeyCompare(row + k.KeyAt, value) == 0) {
        return kKsDuplicateKey;
      }
      value += k.Detail->KeyLength;
    }
  }
  return kKsOk;
}

}  // namespace

int32_t ksRecordUpdate(tKsTable handle, void* buffer, const std::vector<int32_t>& fields) {
  return KsApiCall([&]() -> int32_t {
    tTab* t = nullptr;
    tKsStatus st = amTestTableHandle(TabOf(handle), 0, t);
    if (st != kKsOk) return st;
    if (buffer == nullptr) return kKsBadOperand;
    auto* record = static_cast<char*>(buffer);
    const tChangeKind kind = RecNumToPos(record) < 1 ? tChangeKind::kAdd : tChangeKind::kChange;
    if ((st = amWriteAllowed(*t, kind)) != kKsOk) return st;
    // A batch running on the table (its method calling here) holds it.
    if (t->InBatch()) return kKsForbidden;
    std::vector<char> kept;
    if ((st = ListedBytes(*t, fields, kept)) != kKsOk) return st;
    tJournalUpdate update(t);
    if (update.Status() != kKsOk) return update.Status();
    std::string stored;
    if (kind == tChangeKind::kAdd) {
      TakeUnlisted(record, nullptr, kept);
    } else {
      if ((st = ReadCurrent(*t, RecNumToPos(record), stored)) != kKsOk) return st;
      TakeUnlisted(record, stored.data(), kept);
      if (t->HasSurrogate()) {
        std::memcpy(record + t->SurrogatePos(), stored.data() + t->SurrogatePos(), 4);
      }
    }
    const tUniqueCheck unique = [&](tTab& table, const char* canonical) {
      return CheckUnique(table, canonical, stored.empty() ? nullptr : stored.data());
    };
    if ((st = amWriteChange(t, record, kind, unique)) != kKsOk) return st;
    if ((st = update.Commit()) != kKsOk) return st;
    return amRecPosFromState(update.Saved()) | kJournalHandle;
  });
}

int16_t ksRecordDelete(tKsTable handle, int32_t number) {
  return KsApiCall([&] {
    tTab* t = nullptr;
    tKsStatus st = amTestTableHandle(TabOf(handle), 0, t);
    if (st != kKsOk) return st;
    if ((st = amWriteAllowed(*t, tChangeKind::kDelete)) != kKsOk) {
      amMessage(st);
      return st;
    }
    if (t->InBatch()) return kKsForbidden;
    tJournalUpdate update(t);
    if (update.Status() != kKsOk) return update.Status();
    tPhotoRef photo;
    int32_t version = 0;
    if ((st = tTablePhoto::Make(*t, photo)) != kKsOk || (st = photo->Find(number, version)) != 0) {
      return st;
    }
    char entry[kRecNumLength];
    PosToRecNum(entry, number);
    if ((st = amWriteChange(t, entry, tChangeKind::kDelete, nullptr)) != kKsOk) return st;
    return update.Commit();
  });
}

int16_t ksReadRecordByHandle(tKsTable handle, int32_t recHandle, void* buffer) {
  return KsApiCall([&] {
    tTab* t = nullptr;
    const tKsStatus st = amTestTableHandle(TabOf(handle), 0, t);
    if (st != kKsOk) return st;
    if ((t->Mode() & kOpenWeakWrite) != 0) return kKsForbidden;
    if (buffer == nullptr) return kKsBadOperand;
    return tRReader::ReadVersion(*t, recHandle, static_cast<char*>(buffer));
  });
}

int32_t ksRecNoFromHandle(tKsTable handle, int32_t recHandle) {
  return KsApiCall([&]() -> int32_t {
    tTab* t = nullptr;
    const tKsStatus st = amTestTableHandle(TabOf(handle), 0, t);
    if (st != kKsOk) return st;
    if ((recHandle & kJournalHandle) == 0) return recHandle;
    const int32_t position = recHandle & ~kJournalHandle;
    if (position < 1 || position > t->JournalState().ImageCount()) return kKsBadRecordNumber;
    char number[kRecNumLength];
    const int64_t at = ImageOffset(position, t->RecordLength());
    if (amReadFile(t->File(kKindRecords), static_cast<int32_t>(at), number, kRecNumLength) !=
        kKsOk) {
      return kKsIOError;
    }
    return RecNumToPos(number);
  });
}

int32_t ksReadTableChanges(tKsTable handle, int32_t& position, void* buffer, int32_t size) {
  return KsApiCall([&]() -> int32_t {
    tTab* t = nullptr;
    tKsStatus st = amTestTableHandle(TabOf(handle), 0, t);
    tDiffState state;
    if (st == kKsOk) st = amReadDiffHead(t, state);
    if (st != kKsOk) return st;
    if (position < DifferOffset(0) || (position - DifferOffset(0)) % kDifferSize != 0) {
      return kKsBadOperand;
    }
    const int64_t end = DifferOffset(state.EntryCount());
    const int64_t room = size / kChangeEntrySize * static_cast<int64_t>(kDifferSize);
    const auto n = static_cast<int32_t>(std::min(room, std::max<int64_t>(0, end - position)));
    if (n <= 0) return 0;
    if (buffer == nullptr) return kKsBadOperand;
    auto* bytes = static_cast<char*>(buffer);
    if (amReadFile(t->File(kKindNumbers), position, bytes, n) != kKsOk) return kKsIOError;
    position += n;
    // In place, from the last entry back, so no entry is overwritten
    // before it is widened.
    const int32_t count = n / static_cast<int32_t>(kDifferSize);
    for (int32_t i = count - 1; i >= 0; --i) {
      const char* entry = bytes + static_cast<size_t>(i) * kDifferSize;
      const int32_t number = DifferToNum(entry);
      const int32_t image = DifferToPos(entry);
      char* out = bytes + static_cast<size_t>(i) * kChangeEntrySize;
      EncodeFixed32(out, static_cast<uint32_t>(number));
      EncodeFixed32(out + 4, static_cast<uint32_t>(image != 0 ? image | kJournalHandle : 0));
    }
    return count * kChangeEntrySize;
  });
}
