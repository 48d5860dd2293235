// The index builder and the space estimates of index builds and loads.
#include "engine/tables/index_builder.h"

#include <algorithm>
#include <cstring>

#include "engine/base/context.h"
#include "engine/base/error_info.h"
#include "engine/base/exceptions.h"
#include "engine/base/field_keys.h"
#include "engine/base/ks_context.h"
#include "engine/base/ks_types.h"
#include "engine/bitset/bits.h"
#include "engine/io/am_files.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/tables/file_arrays.h"
#include "engine/tables/table.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/table_status.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/coding.h"

namespace {

// Progress kinds: reading the permanent part, building one index.
constexpr int16_t kProgressRead = 0;
constexpr int16_t kProgressIndex = 1;
// Memory kept free per item still to set up when choosing memory.
constexpr int64_t kItemReserve = 65536;
constexpr int64_t kLeastUpdateTemp = 2 * 1024 * 1024;

// Ends the progress indicator when it goes out of scope.
tKsStatus SavedException() {
  tKsContext* c = KsThreadContext();
  return c != nullptr ? c->ErrorInfo().SaveException() : kKsIOError;
}

int64_t ISqrt(int64_t n) {
  int64_t s = 0;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s;
}

// The bytes a value takes in a permanent part packed against a prototype:
// a text without its trailing blanks and with its closing zero (at most
// the field's length), anything else its length.
int64_t PackedLength(const tDetail& d, const char* value) {
  if (d.Kind != kDetailField || d.Type != 0) return d.KeyLength;
  int32_t len = d.KeyLength;
  while (len > 0 && value[len - 1] == ' ') --len;
  return std::min(len + 1, d.KeyLength);
}

// Statistics of one item's sorted values: runs of equal values weighed.
class tRunScale {
 public:
  tRunScale(const tDetail& d, const std::string* prototype) : d_(d), prototype_(prototype) {}
  void Take(const char* value) {
    if (runLength_ > 0 && d_.KeyCompare(value, run_.data()) == 0) {
      ++runLength_;
    } else {
      Weigh();
      run_.assign(value, static_cast<size_t>(d_.KeyLength));
      runLength_ = 1;
    }
    if (prototype_ != nullptr && d_.KeyCompare(value, prototype_->data()) == 0) ++equal_;
  }
  // Weighs the last run.
  void Weigh() {
    if (runLength_ == 0) return;
    const int64_t saving = PackedLength(d_, run_.data()) * runLength_;
    if (saving > best_) {
      best_ = saving;
      bestValue_ = run_;
    }
    runLength_ = 0;
  }
  int64_t Best() const { return best_; }
  const std::string& BestValue() const { return bestValue_; }
  int64_t PrototypeSaving() const {
    return prototype_ != nullptr ? PackedLength(d_, prototype_->data()) * equal_ : 0;
  }

 private:
  const tDetail& d_;
  const std::string* prototype_;
  std::string run_;
  int64_t runLength_ = 0;
  int64_t best_ = 0;
  std::string bestValue_;
  int64_t equal_ = 0;
};

// Where the sorted entries of one index go: the index's three arrays,
// scanned for writing or for reading.
class tIndexSink {
 public:
  tIndexSink(tTableIndex& index, int16_t scan)
      : index_(index),
        refs_(index.GetRefArray()),
        keys_(index.GetKeyArray()),
        numbers_(index.GetInxArray()),
        segment_(index.SegmentSize()) {
    for (tVArray* a : {refs_.get(), keys_.get(), numbers_.get()}) a->StartScan(scan, 0);
  }
  virtual ~tIndexSink() = default;
  // Entry `i` (from 0): its key and number.
  virtual void Put(int32_t i, const char* key, const char* number) = 0;
  // After `written` entries: the status.
  virtual tKsStatus Finish(int32_t written) = 0;

 protected:
  tTableIndex& index_;
  Owned<tVArray> refs_, keys_, numbers_;
  int32_t segment_;
};

// Writes one index: the keys, their numbers and the first key of every
// segment through the index's arrays, then the arrays' check sums.
class tIndexWriter : public tIndexSink {
 public:
  explicit tIndexWriter(tTableIndex& index) : tIndexSink(index, kScanWrite) {}
  void Put(int32_t i, const char* key, const char* number) override {
    if (i % segment_ == 0) {
      refs_->PutNext(key);
      amDrawPI(i);
    }
    keys_->PutNext(key);
    numbers_->PutNext(number);
  }
  tKsStatus Finish(int32_t written) override {
    // An empty index still has its one reference entry.
    if (written == 0)
      refs_->PutNext(std::string(static_cast<size_t>(index_.GetKeyItemSize()), '\0').data());
    char crcs[12];
    tVArray* arrays[3] = {refs_.get(), keys_.get(), numbers_.get()};
    for (int i = 0; i < 3; ++i) {
      arrays[i]->FlushBuf();
      EncodeFixed32(crcs + 4 * i, arrays[i]->CRC());
    }
    const int32_t at = index_.NumbersPos() + kRecNumLength * index_.Count();
    return amWriteFile(index_.Table().File(kKindAssoc), at, crcs, false, 12) == kKsOk ? kKsOk
                                                                                      : kKsIOError;
  }
};

// Compares the entries with the index the associator holds.
class tIndexChecker : public tIndexSink {
 public:
  explicit tIndexChecker(tTableIndex& index)
      : tIndexSink(index, kScanRead), keyLength_(static_cast<size_t>(index.GetKeyItemSize())) {}
  void Put(int32_t i, const char* key, const char* number) override {
    if (!same_ || i >= index_.Count()) {
      same_ = false;
      return;
    }
    if (i % segment_ == 0) {
      same_ = Equal(refs_->GetNext(), key, keyLength_);
      amDrawPI(i);
    }
    same_ = same_ && Equal(keys_->GetNext(), key, keyLength_) &&
            Equal(numbers_->GetNext(), number, kRecNumLength);
  }
  tKsStatus Finish(int32_t written) override {
    return same_ && written == index_.Count() ? kKsOk : kKsAssocDamaged;
  }

 private:
  static bool Equal(const void* stored, const char* built, size_t n) {
    return stored != nullptr && std::memcmp(stored, built, n) == 0;
  }

  size_t keyLength_;
  bool same_ = true;
};

}  // namespace

Owned<tVArray> NewEntryArray(int32_t itemSize, int64_t count, int32_t arrays, bool& onDisk) {
  onDisk = false;
  const int64_t bytes = int64_t{itemSize} * std::max<int64_t>(count, 0);
  if (static_cast<int64_t>(amMemoLeft()) >= kItemReserve * arrays + bytes && bytes <= INT32_MAX) {
    try {
      auto memory = MakeOwned<tMemoryStream>();
      memory->SetSize(static_cast<int32_t>(bytes));
      return MakeOwned<tVArray>(memory.release(), true, 0, 0, itemSize);
    } catch (const EStreamError&) {
      // Out of memory: a file takes the entries.
    }
  }
  onDisk = true;
  return tVArray::CreateVA(itemSize, *amIOManager());
}

tIndexBuilder::tIndexBuilder(tTab& table) : table_(table) {}

void tIndexBuilder::Prepare(int16_t element, bool statistics, int32_t count) {
  statistics_ = statistics;
  count_ = count;
  items_.clear();
  if (statistics) prototype_.assign(static_cast<size_t>(table_.RecordLength()), '\0');
  const std::vector<tHeadElement>& elements = table_.Head().Elements;
  for (size_t e = 1; e <= elements.size(); ++e) {
    const tHeadElement& h = elements[e - 1];
    const bool key = h.IndexMode != kIndexNone;
    const bool weighed = statistics && h.Kind == kElemField && h.Length <= kMaxKeyLength;
    if (element > 0 ? static_cast<size_t>(element) != e : !key && !weighed) continue;
    const tDetail& d = table_.Detail(static_cast<int32_t>(e));
    tIndexItem item;
    item.Element = static_cast<int16_t>(e);
    item.Offset = d.Offset;
    item.KeyLength = d.KeyLength;
    item.Key = key;
    item.Unique = (h.IndexMode & kIndexUnique) != 0;
    items_.push_back(std::move(item));
  }
  size_t widest = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    tIndexItem& item = items_[i];
    const int32_t size = item.KeyLength + kRecNumLength;
    widest = std::max(widest, static_cast<size_t>(size));
    item.Values = NewEntryArray(size, count, static_cast<int32_t>(items_.size() - i), item.OnDisk);
    // Every window written to a file becomes a sorted run.
    if (item.OnDisk) item.Values->SetCompare(table_.Detail(item.Element).IndexCompare);
    item.Values->StartScan(kScanWrite, 0);
  }
  scratch_.assign(widest, '\0');
}

void PutEntry(tVArray& values, const char* record, int32_t offset, int32_t length,
              std::string& scratch) {
  std::memcpy(scratch.data(), record + offset, static_cast<size_t>(length));
  std::memcpy(scratch.data() + length, record, kRecNumLength);
  values.PutNext(scratch.data());
}

void tIndexBuilder::WriteItem(const char* record) {
  for (tIndexItem& item : items_) {
    PutEntry(*item.Values, record, item.Offset, item.KeyLength, scratch_);
  }
}

tKsStatus tIndexBuilder::IndexesPrepare() {
  const int32_t count = table_.DataHead().Count;
  tProgressScope progress(kProgressRead, static_cast<uint32_t>(count), table_.FullTabName());
  int32_t read = 0;
  if (count > 0) {
    Owned<tPVArray> records = BuildKdtAr(table_);
    records->StartScan(kScanRead, 0);
    for (void* r = records->Cur(); r != nullptr; r = records->GetNext()) {
      const auto* record = static_cast<const char*>(r);
      if (read == count || RecNumToPos(record) != read + 1) return kKsDataDamaged;
      const tKsStatus st = table_.ValidRecord(record);
      if (st != kKsOk) return st;
      WriteItem(record);
      amDrawPI(++read);
    }
  }
  return read == count ? 1 : kKsDataDamaged;
}

void tIndexBuilder::Walk(tIndexItem& item, tBitsWriter* dups) {
  tVArray& values = *item.Values;
  const tDetail& d = table_.Detail(item.Element);
  const int32_t k = item.KeyLength;
  std::string null;
  const tHeadElement& h = table_.Head().Elements[static_cast<size_t>(item.Element - 1)];
  if (h.Kind == kElemField && (h.Flags & kFieldFlagA) != 0) {
    null.assign(static_cast<size_t>(k), '\0');
    amNullField(h.FieldType, 1, static_cast<uint32_t>(k), table_.NullChar(h.FieldType),
                null.data());
  }
  std::string prototype;
  const tDataHead& data = table_.DataHead();
  const bool packed = data.Format == kDataFormatDefaults &&
                      static_cast<size_t>(item.Element) < data.Compressed.size() &&
                      data.Compressed[static_cast<size_t>(item.Element)] != 0;
  if (packed)
    prototype = data.Defaults.substr(static_cast<size_t>(item.Offset), static_cast<size_t>(k));
  tRunScale scale(d, packed ? &prototype : nullptr);
  std::unique_ptr<tIndexSink> writer;
  if (item.Key) {
    tTableIndex& index = *table_.Index(item.Element);
    if (checking_ && index.Def().Len <= 0) throw EKSCException(-kKsAssocDamaged);
    writer = checking_ ? std::unique_ptr<tIndexSink>(std::make_unique<tIndexChecker>(index))
                       : std::make_unique<tIndexWriter>(index);
  }

  const int32_t n = values.Count();
  tProgressScope progress(kProgressIndex, static_cast<uint32_t>(n), std::to_string(item.Element));
  std::string previous;
  int32_t i = 0;
  values.StartScan(kScanRead, 0);
  for (void* p = values.GetNext(); p != nullptr; p = values.GetNext(), ++i) {
    const auto* value = static_cast<const char*>(p);
    if (statistics_) scale.Take(value);
    if (item.Unique && i > 0) {
      const int c = d.KeyCompare(previous.data(), value);
      if (c > 0) throw EKSCException(-kKsSortOrderBroken);
      const bool isNull = !null.empty() && d.KeyCompare(value, null.data()) == 0;
      if (c == 0 && !isNull && dups != nullptr)
        dups->PutNum(*reinterpret_cast<const tRecFNum*>(value + k));
    }
    if (writer) writer->Put(i, value, value + k);
    if (item.Unique) previous.assign(value, static_cast<size_t>(k));
  }
  if (writer) {
    const tKsStatus st = writer->Finish(i);
    if (st != kKsOk) throw EKSCException(-st);
  }
  if (statistics_) {
    scale.Weigh();
    item.BestSaving = scale.Best();
    item.Saving = scale.PrototypeSaving();
    if (h.Kind == kElemField && !scale.BestValue().empty()) {
      prototype_.replace(static_cast<size_t>(item.Offset), static_cast<size_t>(k),
                         scale.BestValue());
    }
  }
}

tKsStatus tIndexBuilder::BuildKeyPartition(size_t item, tBitsWriter* dups) {
  tIndexItem& it = items_[item];
  try {
    if (!it.OnDisk) it.Values->SetCompare(table_.Detail(it.Element).IndexCompare);
    it.Values->Sort();
    Walk(it, dups);
    it.Values.reset();
    return kKsOk;
  } catch (...) {
    it.Values.reset();
    return SavedException();
  }
}

tKsStatus tIndexBuilder::BuildKeysPartition(tBitsWriter* dups) {
  const bool wasIndexed = (table_.State() & kTabIndexed) != 0;
  tKsStatus st = kKsOk;
  if (!checking_) {
    // Every definition is laid out afresh from the record count.
    table_.ClearStateBits(kTabIndexed);
    if ((st = table_.CreateIndexDefs()) != kKsOk) return st;
    table_.AssignIndexesDef();
  }
  const int32_t n = table_.AssocHead().Count;
  for (tIndexItem& item : items_) {
    item.Values->FlushBuf();
    if (item.Values->Count() > n) item.Values->Truncate(n);
    if (item.Values->Count() != n) return kKsDataDamaged;
  }
  // Items in memory first, so their memory is free before the files are sorted.
  for (bool onDisk : {false, true}) {
    for (size_t i = 0; i < items_.size() && st == kKsOk; ++i) {
      if (items_[i].OnDisk == onDisk) st = BuildKeyPartition(i, dups);
    }
  }
  if (st != kKsOk || checking_) return st;
  const int32_t keys = table_.Head().IndexedCount();
  const auto built =
      std::count_if(items_.begin(), items_.end(), [](const tIndexItem& item) { return item.Key; });
  if (built == keys) {
    st = table_.WriteIndexesDef();
  } else {
    for (const tIndexItem& item : items_) {
      if (item.Key && st == kKsOk) st = table_.Index(item.Element)->WriteIndexDef();
    }
  }
  if (st == kKsOk && (built == keys || wasIndexed)) st = table_.MarkIndexed();
  if (statistics_) {
    std::stable_sort(items_.begin(), items_.end(), [](const tIndexItem& a, const tIndexItem& b) {
      return a.BestSaving > b.BestSaving;
    });
  }
  return st;
}

tKsStatus BuildTableIndexes(tTab& table, int32_t element, tBitsWriter* dups) {
  try {
    tIndexBuilder builder(table);
    builder.Prepare(static_cast<int16_t>(std::max(element, 0)), false, table.DataHead().Count);
    const tKsStatus st = builder.IndexesPrepare();
    return st < 0 ? st : builder.BuildKeysPartition(dups);
  } catch (...) {
    return SavedException();
  }
}

tSpaceNeed KeySpaceNeed(const tTab& table, int64_t count) {
  tSpaceNeed need;
  int64_t longest = 0;
  const tTableHead& head = table.Head();
  for (size_t e = 0; e < head.Elements.size(); ++e) {
    if (head.Elements[e].IndexMode == kIndexNone) continue;
    const int64_t k = head.KeyLength(e);
    need.Temp += 12 + (count + ISqrt(count) + 1) * (k + kRecNumLength);
    need.Index += count * k;
    longest = std::max(longest, k);
  }
  need.Index += count * (longest + 6);
  return need;
}

tSpaceNeed UpdateSpaceNeed(const tTab& table, int32_t count) {
  tSpaceNeed need = KeySpaceNeed(table, count);
  const int64_t recLength = table.RecordLength();
  tDBFile* data = table.File(kKindData);
  const int64_t stored = (data != nullptr ? std::max(amFileLength(data), 0) : 0) +
                         int64_t{table.JournalState().Added} * recLength;
  need.Temp += int64_t{kRecNumLength} * count + std::min(stored, count * recLength);
  need.Temp = std::max(need.Temp, kLeastUpdateTemp);
  return need;
}

namespace {

tKsStatus CheckSpace(tTab& table, const tSpaceNeed& need) {
  bool enough = false;
  const tKsStatus st = table.TestSpace(enough, need.Temp, need.Index);
  if (st != kKsOk) return st;
  return enough ? kKsOk : kKsNoDiskSpace;
}

}  // namespace

tKsStatus CheckKeySpace(tTab& table) {
  return CheckSpace(table, KeySpaceNeed(table, table.DataHead().Count));
}

tKsStatus CheckUpdateSpace(int32_t count, tTab& table) {
  return CheckSpace(table, UpdateSpaceNeed(table, count));
}
