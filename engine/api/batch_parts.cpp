// The shared parts of the batch operations on records.
#include "engine/api/batch_parts.h"

#include <algorithm>
#include <cstring>

#include "engine/base/context.h"
#include "engine/base/exceptions.h"
#include "engine/base/field_keys.h"
#include "engine/base/ks_context.h"
#include "engine/base/ks_types.h"
#include "engine/bitset/data_streams.h"
#include "engine/io/am_files.h"
#include "engine/results/diff_streams.h"
#include "engine/results/reader.h"
#include "engine/spill/vile.h"
#include "engine/tables/file_arrays.h"
#include "engine/tables/index_builder.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/journal.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/table_status.h"

// Prepares one entry array per unique element. Elements are numbered from 1 while the head's list
// counts from 0, hence the e + 1.
tBatchUniques::tBatchUniques(tTab& t, int32_t count) : t_(t) {
  const std::vector<tHeadElement>& elements = t.Head().Elements;
  size_t widest = 0;
  for (size_t e = 0; e < elements.size(); ++e) {
    if (elements[e].IndexMode != kIndexUnique) continue;
    const tDetail& d = t.Detail(static_cast<int32_t>(e + 1));
    tKey key;
    key.Element = static_cast<int16_t>(e + 1);
    key.Offset = d.Offset;
    key.Length = d.KeyLength;
    const tHeadElement& h = elements[e];
    // Only a flagged field gets a NULL image to compare with; an empty Null tells Duplicates that
    // the key has no NULL to exempt.
    if (h.Kind == kElemField && (h.Flags & kFieldFlagA) != 0) {
      key.Null.assign(static_cast<size_t>(d.KeyLength), '\0');
      amNullField(h.FieldType, 1, static_cast<uint32_t>(d.KeyLength), t.NullChar(h.FieldType),
                  key.Null.data());
    }
    keys_.push_back(std::move(key));
    // One scratch buffer serves every key, so it takes the widest entry: keys of 4 and 20 bytes
    // with the 3-byte number need 23.
    widest = std::max(widest, static_cast<size_t>(d.KeyLength + kRecNumLength));
  }
  // A second loop, because the number of keys must be known first: each array is told how many are
  // still to be made, itself included, so three keys pass 3, 2 and 1.
  for (size_t i = 0; i < keys_.size(); ++i) {
    tKey& key = keys_[i];
    bool onDisk = false;
    key.Values = NewEntryArray(key.Length + kRecNumLength, count,
                               static_cast<int32_t>(keys_.size() - i), onDisk);
    key.Values->StartScan(kScanWrite, 0);
  }
  scratch_.assign(widest, '\0');
}

// Appends to arrays that are open for writing. Duplicates later sorts and reads those arrays, so
// all records of the batch have to be taken before it is called.
void tBatchUniques::Take(const char* record) {
  for (tKey& key : keys_) PutEntry(*key.Values, record, key.Offset, key.Length, scratch_);
}

namespace {

// The values of element `element` (offset, length) that the live records
// of `photo` hold, for the records `outside` takes, as entries (value,
// then the 3-byte number) sorted by `compare`: the permanent records the
// journal left alone (through the index when the table is indexed, else
// read from the part) and the latest journal images.
Owned<tVArray> StoredValues(tTab& t, tTablePhoto& photo, int16_t element, int32_t offset,
                            int32_t length, const tCmpMethod& compare,
                            const std::function<bool(int32_t)>& outside) {
  const int32_t size = length + kRecNumLength;
  bool onDisk = false;
  Owned<tVArray> out = NewEntryArray(size, photo.TotalRecords(), 1, onDisk);
  out->SetCompare(compare);
  out->StartScan(kScanWrite, 0);
  std::string scratch(static_cast<size_t>(size), '\0');
  // A record that the journal changed or deleted no longer locates to its own number. Its old
  // permanent value must be skipped, or a value already given up would still count as taken.
  const auto unchanged = [&](int32_t n) { return photo.Locate(n) == n && outside(n); };
  tTableIndex* index = t.Index(element);
  if (t.DataHead().Count > 0 && index != nullptr && (t.State() & kTabIndexed) != 0) {
    tIndexDS entries(*index, kIdxKey | kIdxNum3, false);
    if (entries.LabelSeek(nullptr)) {
      for (entries.StartScan(); entries.Cur() != nullptr; entries.GetNext()) {
        const auto* entry = static_cast<const char*>(entries.Cur());
        // An index entry already has the layout of the output, value then number, so it is copied
        // whole.
        if (unchanged(RecNumToPos(entry + length))) out->PutNext(entry);
      }
    } else if (entries.Result() < 0) {
      throw EKSCException(entries.Result());
    }
  } else if (t.DataHead().Count > 0) {
    Owned<tPVArray> records = BuildKdtAr(t);
    records->StartScan(kScanRead, 0);
    for (void* r = records->Cur(); r != nullptr; r = records->GetNext()) {
      const auto* record = static_cast<const char*>(r);
      if (unchanged(RecNumToPos(record))) PutEntry(*out, record, offset, length, scratch);
    }
  }
  tDiffArrays& arrays = photo.Arrays();
  if (arrays.Changes.Size > 0) {
    // Rows: the record number, then the element's value.
    Owned<tVArray> changes = VileToVA(arrays.Changes);
    tRecDiffDS images(t, MakeOwned<tVArrayDS>(changes.get(), false), {0, element});
    for (images.StartScan(); images.Cur() != nullptr; images.GetNext()) {
      const auto* row = static_cast<const char*>(images.Cur());
      if (!outside(RecNumToPos(row))) continue;
      // The row has the number first and the entry has it last, so the parts change places: for a
      // 4-byte value, row bytes 3 to 6 become entry bytes 0 to 3 and the number follows at 4.
      std::memcpy(scratch.data(), row + kRecNumLength, static_cast<size_t>(length));
      std::memcpy(scratch.data() + length, row, kRecNumLength);
      out->PutNext(scratch.data());
    }
  }
  out->FlushBuf();
  out->Sort();
  return out;
}

}  // namespace

// Sorts the batch's values and walks them beside the stored ones, so each list is passed once per
// key. Both use the same IndexCompare, on which the merge depends. For batch values 5, 5, 7, 9
// against stored 3, 7, the second 5 repeats its neighbour and 7 meets a stored value; the first 5
// and the 9 are kept.
std::vector<int32_t> tBatchUniques::Duplicates(const tPhotoRef& photo,
                                               const std::function<bool(int32_t)>& outside,
                                               const std::vector<bool>* keys) {
  std::vector<int32_t> out;
  // A snapshot without live records holds no value to meet.
  const bool anyStored = photo->State().Total > photo->State().Deleted;
  for (size_t k = 0; k < keys_.size(); ++k) {
    if (keys != nullptr && !(*keys)[k]) continue;
    tKey& key = keys_[k];
    const tDetail& d = t_.Detail(key.Element);
    tVArray& values = *key.Values;
    values.FlushBuf();
    values.SetCompare(d.IndexCompare);
    values.Sort();
    Owned<tVArray> stored;
    const char* next = nullptr;  // the least stored value not yet passed
    if (anyStored) {
      stored =
          StoredValues(t_, *photo, key.Element, key.Offset, key.Length, d.IndexCompare, outside);
      stored->StartScan(kScanRead, 0);
      next = static_cast<const char*>(stored->GetNext());
    }
    std::string previous;
    values.StartScan(kScanRead, 0);
    for (void* p = values.GetNext(); p != nullptr; p = values.GetNext()) {
      const auto* value = static_cast<const char*>(p);
      const bool isNull = !key.Null.empty() && d.KeyCompare(value, key.Null.data()) == 0;
      const bool again = !previous.empty() && d.KeyCompare(previous.data(), value) == 0;
      previous.assign(value, static_cast<size_t>(key.Length));
      if (isNull) continue;
      // Stops at the first stored value not below this one and does not step past a match, so
      // further equal batch values still meet it.
      while (next != nullptr && d.KeyCompare(next, value) < 0) {
        next = static_cast<const char*>(stored->GetNext());
      }
      if (again || (next != nullptr && d.KeyCompare(next, value) == 0)) {
        out.push_back(RecNumToPos(value + key.Length));
      }
    }
  }
  // A record can fail on several keys, but callers delete each number once: 9, 12 from one key and
  // 12 from another give 9, 12.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

tKsStatus ReadVersion(tTab& t, int32_t handle, std::string& record) {
  record.assign(static_cast<size_t>(t.RecordLength()), '\0');
  return tRReader::ReadVersion(t, handle, record.data());
}

// Serves a journal image from the block in memory and reads a new block, starting at the wanted
// image, when it lies outside. Permanent records and image numbers out of range go to the plain
// ReadVersion, which decides their status.
tKsStatus tVersionReader::Read(int32_t handle, std::string& record) {
  const int32_t n = handle & ~kJournalHandle;
  const int32_t images = t_.JournalState().ImageCount();
  if ((handle & kJournalHandle) == 0 || n < 1 || n > images) return ReadVersion(t_, handle, record);
  const int32_t len = t_.RecordLength();
  if (n < first_ || n >= first_ + count_) {
    constexpr int32_t kBlock = 65536;
    // At least one image, and none past the journal's end: with 100-byte records a block takes
    // 655, but from image 900 of 1000 only 101 remain.
    const int32_t count = std::min(std::max(kBlock / len, 1), images - n + 1);
    const int64_t at = static_cast<int64_t>(kJournalHeadSize) + int64_t{n - 1} * len;
    // The file read takes a 32-bit offset, so a block that would end beyond that range is not read
    // ahead.
    if (at + int64_t{count} * len > INT32_MAX) return ReadVersion(t_, handle, record);
    block_.resize(static_cast<size_t>(count) * static_cast<size_t>(len));
    // The buffer is about to be overwritten. A count of 0 makes every image a miss, so a failed
    // read cannot leave old numbers pointing at new bytes.
    count_ = 0;
    const tKsStatus st = amReadFile(t_.File(kKindRecords), static_cast<int32_t>(at), block_.data(),
                                    static_cast<int32_t>(block_.size()));
    if (st != kKsOk) return st;
    first_ = n;
    count_ = count;
  }
  record.assign(static_cast<size_t>(len), '\0');
  const char* image = block_.data() + static_cast<size_t>(n - first_) * static_cast<size_t>(len);
  // Images are stored packed in slots of the full record length; an unpacked size of 0 means the
  // image cannot be restored.
  return t_.JournalPacker().UnPack(image, image + len, record.data()) == 0 ? kKsJournalDamaged
                                                                           : kKsOk;
}

tKsStatus BatchUserBreak(const tTab& t) {
  // Without a thread context there is no error record to fill, and the status alone reports the
  // break.
  if (tKsContext* c = KsThreadContext()) c->ErrorInfo().SetUserBreak(t.FullTabName());
  return kKsIOError;
}

tKsStatus WriteProblemRecords(tTab& t, const std::vector<std::string>& records) {
  tTabHandle problem = nullptr;
  tKsStatus st = amCreateProblemTable(&t, problem);
  if (st != kKsOk) return st;
  {
    // The inner scope ends the update before the table's files are dropped or the table is closed.
    tJournalUpdate update(*problem);
    st = update.Status();
    std::string record;
    for (size_t i = 0; st == kKsOk && i < records.size(); ++i) {
      // The write takes a modifiable buffer, so it works on a copy and the caller's records stay
      // unchanged.
      record = records[i];
      st = amWriteChange(*problem, record.data(), tChangeKind::kAdd, nullptr);
    }
    if (st == kKsOk) st = update.Commit();
  }
  if (st != kKsOk) amDropFiles(*problem, true);
  const tKsStatus closed = amTableClose(problem);
  // The table is closed on success and failure alike, but an earlier error takes precedence over
  // the status of closing.
  return st != kKsOk ? st : closed;
}
