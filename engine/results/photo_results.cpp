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

// Through the element's index: the first index entry of the value whose
// record has no journal version (it is live and unchanged), then the
// journal's versions below it, in record-number order.
int32_t ByIndex(tTab& table, tTableIndex& index, tTablePhoto& photo, const std::string& key,
                int32_t* handle) {
  tDiffArrays& arrays = photo.Arrays();
  int32_t found = 0;
  if (table.DataHead().Count > 0) {
    tIndexDS entries(index, kIdxNum32, false);
    if (entries.LabelSeek(key.data())) {
      for (entries.StartScan(); entries.Cur() != nullptr; entries.GetNext()) {
        const auto n = static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(entries.Cur())));
        if (photo.Locate(n) == n) {
          found = n;
          break;
        }
      }
    } else if (entries.Result() < 0) {
      throw EKSCException(entries.Result());
    }
  }
  if (arrays.Changes.Size > 0) {
    // Rows: the record number, its image handle, the element's value.
    Owned<tVArray> changes = VileToVA(arrays.Changes);
    tRecDiffDS images(table, MakeOwned<tVArrayDS>(changes.get(), false),
                      {0, kDiffHandleElement, index.Element()});
    for (images.StartScan(); images.Cur() != nullptr; images.GetNext()) {
      const auto* row = static_cast<const char*>(images.Cur());
      const int32_t n = RecNumToPos(row);
      if (found != 0 && n >= found) break;
      if (std::memcmp(row + kRecNumLength + kHandleSize, key.data(), key.size()) == 0) {
        if (handle != nullptr) *handle = static_cast<int32_t>(DecodeFixed32(row + kRecNumLength));
        return n;
      }
    }
  }
  if (found != 0 && handle != nullptr) *handle = found;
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
  if (index != nullptr && (t.State() & kTabIndexed) != 0) {
    return ByIndex(t, *index, *photo, key, handle);
  }
  return ByScan(table, photo, element, d, key, handle);
}
