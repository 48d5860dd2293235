// Snapshot results, live-record sets and the record of a unique key value.
#include "engine/results/photo_results.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/bitset/bits.h"
#include "engine/bitset/data_streams.h"
#include "engine/results/diff_streams.h"
#include "engine/results/reader.h"
#include "engine/results/search_data.h"
#include "engine/spill/vile.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/table_status.h"
#include "engine/varray/varray.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/coding.h"

namespace {

tTab& ActiveTable(tTabHandle handle) {
  tTab* table = nullptr;
  const tKsStatus st = amTestTableHandle(handle, 0, table);
  if (st != kKsOk) throw EKSCException(st);
  return *table;
}

// `photo`, or a fresh snapshot of `table` when there is none; -37 for a
// snapshot of another table.
tPhotoRef PhotoOf(tTab& table, tPhotoRef photo) {
  if (photo == nullptr) {
    const tKsStatus st = tTablePhoto::Make(table, photo);
    if (st != kKsOk) throw EKSCException(st);
  } else if (&photo->Table() != &table) {
    throw EKSCException(kKsOtherTable);
  }
  return photo;
}

// A kind-1 result over `handle` with `photo` and no contents yet.
Owned<tReqResult> RecordSetOf(tTabHandle handle, tTab& table, tPhotoRef photo) {
  auto r = MakeOwned<tReqResult>();
  r->SetKind(kResRecordSet);
  r->AddTable(handle, true, table.Name());
  r->SetPhoto(std::move(photo));
  return r;
}

// The element's value as the key holds it.
std::string KeyValue(const tDetail& d, const void* value) {
  if (d.Type == 0) return PaddedText(value, d.KeyLength);
  return {static_cast<const char*>(value), static_cast<size_t>(d.KeyLength)};
}

// Through the element's index over the permanent part: the first entry of
// the value whose record has no journal version (it is live and
// unchanged); 0 when none.
int32_t PermanentByIndex(tTab& table, tTableIndex& index, tTablePhoto& photo,
                         const std::string& key) {
  if (table.DataHead().Count == 0) return 0;
  tIndexDS entries(index, kIdxNum32, false);
  if (entries.LabelSeek(key.data())) {
    for (entries.StartScan(); entries.Cur() != nullptr; entries.GetNext()) {
      const auto n = static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(entries.Cur())));
      if (photo.Locate(n) == n) return n;
    }
  } else if (entries.Result() < 0) {
    throw EKSCException(entries.Result());
  }
  return 0;
}

// The smallest record number whose journal version in the snapshot holds
// the key (0: none), through the journal's values kept with each run of
// the snapshot, so a look-up after each write does not read every image
// the journal holds. A value found in a run counts only when that run's
// image is still the record's version in the snapshot.
int32_t JournalByKey(tTab& table, tTablePhoto& photo, const tDetail& d, const std::string& key,
                     int32_t* handle) {
  int32_t found = 0;
  int32_t foundHandle = 0;
  photo.ForEachRunKeys(
      d.Number, [&](tDiffArrays& arrays) { return RunKeysOf(table, d, arrays); },
      [&](const tRunKeys& keys) {
        const int32_t valueLength = keys.ItemSize - kRecNumLength - kHandleSize;
        int32_t lo = 0;
        int32_t hi = keys.Count();
        while (lo < hi) {
          const int32_t mid = lo + (hi - lo) / 2;
          if (d.KeyCompare(keys.Item(mid), key.data()) < 0) {
            lo = mid + 1;
          } else {
            hi = mid;
          }
        }
        for (int32_t i = lo; i < keys.Count(); ++i) {
          const char* item = keys.Item(i);
          if (d.KeyCompare(item, key.data()) != 0) break;
          const int32_t n = RecNumToPos(item + valueLength);
          if (found != 0 && n >= found) break;
          const auto version =
              static_cast<int32_t>(DecodeFixed32(item + valueLength + kRecNumLength));
          if (photo.Locate(n) == version) {
            found = n;
            foundHandle = version;
          }
        }
      });
  if (found != 0 && handle != nullptr) *handle = foundHandle;
  return found;
}

// Through the live records, the element's column read in batches.
int32_t ByScan(tTabHandle handle, const tPhotoRef& photo, int32_t element, const tDetail& d,
               const std::string& key, int32_t* versionOut) {
  Owned<tReqResult> live = LiveRecordSet(handle, photo);
  const tColNum cols[] = {ColNum(kRecNumField, 0), ColNum(kAddrField, -1),
                          ColNum(static_cast<int16_t>(element), 0)};
  const tKsStatus st = OpenResultReader(*live, cols, 2, false);
  if (st != kKsOk) throw EKSCException(st);
  tReqResultDS rows(*live->Reader());
  for (rows.StartScan(); rows.Cur() != nullptr; rows.GetNext()) {
    const auto* row = static_cast<const char*>(rows.Cur());
    if (d.KeyCompare(row + kRecNumLength + kHandleSize, key.data()) == 0) {
      if (versionOut != nullptr) {
        *versionOut = static_cast<int32_t>(DecodeFixed32(row + kRecNumLength));
      }
      return RecNumToPos(row);
    }
  }
  return 0;
}

}  // namespace

tRunKeys RunKeysOf(tTab& table, const tDetail& d, tDiffArrays& arrays) {
  tRunKeys keys;
  if (arrays.Changes.Size == 0) return keys;
  Owned<tVArray> changes = VileToVA(arrays.Changes);
  tRecDiffDS images(table, MakeOwned<tVArrayDS>(changes.get(), false),
                    {d.Number, 0, kDiffHandleElement});
  std::vector<char> rows;
  images.StartScan();
  keys.ItemSize = images.RowLength();  // known once the scan has started
  for (; images.Cur() != nullptr; images.GetNext()) {
    const auto* row = static_cast<const char*>(images.Cur());
    rows.insert(rows.end(), row, row + keys.ItemSize);
  }
  const int32_t count = static_cast<int32_t>(rows.size()) / std::max(keys.ItemSize, 1);
  const int32_t valueLength = keys.ItemSize - kRecNumLength - kHandleSize;
  auto item = [&](int32_t i) { return rows.data() + static_cast<size_t>(i) * keys.ItemSize; };
  std::vector<int32_t> order(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const int c = d.KeyCompare(item(a), item(b));
    if (c != 0) return c < 0;
    return RecNumToPos(item(a) + valueLength) < RecNumToPos(item(b) + valueLength);
  });
  keys.Items.reserve(rows.size());
  for (const int32_t i : order)
    keys.Items.insert(keys.Items.end(), item(i), item(i) + keys.ItemSize);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = RecNumToPos(item(i) + valueLength);
    keys.LeastNumber = i == 0 ? n : std::min(keys.LeastNumber, n);
    keys.LargestNumber = i == 0 ? n : std::max(keys.LargestNumber, n);
  }
  return keys;
}

tKsStatus MakePhotoResult(tTabHandle table, Owned<tReqResult>& out) {
  out.reset();
  tTab* t = nullptr;
  tKsStatus st = amTestTableHandle(table, 0, t);
  tPhotoRef photo;
  if (st == kKsOk) st = tTablePhoto::Make(*t, photo);
  if (st != kKsOk) return st;
  Owned<tReqResult> r = RecordSetOf(table, *t, std::move(photo));
  st = r->MakeEmpty();
  if (st == kKsOk) out = std::move(r);
  return st;
}

Owned<tReqResult> EmptyRecordSet(tTabHandle table, tPhotoRef photo) {
  tTab& t = ActiveTable(table);
  Owned<tReqResult> r = RecordSetOf(table, t, PhotoOf(t, std::move(photo)));
  const tKsStatus st = r->MakeEmpty();
  if (st != kKsOk) throw EKSCException(st);
  return r;
}

Owned<tMemoryStream> LiveBitsOf(tTablePhoto& photo, tReqResult* within) {
  const int32_t total = photo.TotalRecords();
  const int32_t length = total / 8 + 1;
  auto bits = MakeOwned<tMemoryStream>();
  bits->SetSize(length);
  auto* set = static_cast<uint8_t*>(bits->Memory());
  if (within == nullptr) {
    std::memset(set, 0xFF, static_cast<size_t>(length));
  } else {
    std::memset(set, 0, static_cast<size_t>(length));
    const int32_t have = within->HasContents() ? std::min(length, within->DataLength()) : 0;
    if (have > 0) {
      within->Contents()->Seek(0, soFromBeginning);
      within->Contents()->ReadBuffer(set, have);
    }
  }
  // Bits 1..total: bit 0 is no record, and the last byte's bits beyond the
  // total are none either.
  set[0] &= 0xFE;
  set[length - 1] &= static_cast<uint8_t>((2u << (total % 8)) - 1);
  photo.ForEachDeleted([&](int32_t n) {
    if (n < 1 || n > total) throw EKSCException(kKsJournalDamaged);
    set[n / 8] &= static_cast<uint8_t>(~(1u << (n % 8)));
  });
  return bits;
}

Owned<tReqResult> LiveRecordSet(tTabHandle table, tPhotoRef photo) {
  tTab& t = ActiveTable(table);
  Owned<tReqResult> r = RecordSetOf(table, t, PhotoOf(t, std::move(photo)));
  Owned<tMemoryStream> bits = LiveBitsOf(*r->Photo(), nullptr);
  const auto length = static_cast<int32_t>(bits->GetSize());
  r->SetRecCount(amCountBits(bits->Memory(), length));
  r->AssignStream(std::move(bits), length, kResInMemory);
  return r;
}

Owned<tReqResult> LiveRecordSet(tTabHandle table, const tReqResult* source) {
  return LiveRecordSet(table, source != nullptr ? source->Photo() : tPhotoRef());
}

int32_t RecordByUniq(tTabHandle table, tPhotoRef photo, int32_t element, const void* value,
                     int32_t* handle) {
  tTab& t = ActiveTable(table);
  if (element < 0 || element > static_cast<int32_t>(t.Head().Elements.size())) {
    throw EKSCException(kKsBadOperand);
  }
  if (value == nullptr) throw EKSCException(kKsNoKeyValue);
  photo = PhotoOf(t, std::move(photo));
  if (element == 0) {
    const auto n = static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(value)));
    int32_t version = 0;
    const tKsStatus st = photo->Find(n, version);
    if (st != kKsOk) throw EKSCException(st);
    if (handle != nullptr) *handle = version;
    return n;
  }
  const tDetail& d = t.Detail(element);
  const std::string key = KeyValue(d, value);
  tTableIndex* index = t.Index(element);
  const bool indexed = index != nullptr && (t.State() & kTabIndexed) != 0;
  // Without an index only a table whose records all lie in the journal is
  // searched through the journal's values; others are scanned.
  if (!indexed && t.DataHead().Count > 0) return ByScan(table, photo, element, d, key, handle);
  const int32_t permanent = indexed ? PermanentByIndex(t, *index, *photo, key) : 0;
  int32_t version = 0;
  const int32_t journal = JournalByKey(t, *photo, d, key, &version);
  if (journal != 0 && (permanent == 0 || journal < permanent)) {
    if (handle != nullptr) *handle = version;
    return journal;
  }
  if (permanent != 0 && handle != nullptr) *handle = permanent;
  return permanent;
}
