// The filtered-record stream over keys.
#include "engine/results/filter_rec_ds.h"

#include <algorithm>
#include <cstring>

#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/io/context_io.h"
#include "engine/results/diff_streams.h"
#include "engine/results/reader.h"
#include "engine/results/table_photo.h"
#include "engine/spill/vile.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/open_mode.h"
#include "engine/tables/table_index.h"
#include "engine/tables/table_manager.h"
#include "platform/rtl/coding.h"

namespace {

// FrItemSize is one byte more, for the mark: a 10-byte key gives a 17-byte piece and an 18-byte
// item, so copying an item's size less one moves exactly one piece.
constexpr int32_t kPieceExtra = 7;  // 3-byte number and handle after the key

uint16_t CompareKind(uint16_t mode) { return mode & kFrCompareMask; }
bool Descending(uint16_t mode) {
  const uint16_t k = CompareKind(mode);
  return k == kFrDescending || k == kFrMaximum;
}

}  // namespace

bool IndexUsable(tTab& table, const tDetail& key) {
  const tTableIndex* index = table.Index(key.Number);
  return index != nullptr && (table.State() & kTabIndexed) != 0 && index->Def().HasIndex();
}

// The product is formed in 64 bits because a large set times 500 can exceed 32 bits. With 1000
// records in the snapshot, a set of one qualifies (500 < 1000) and a set of two does not (1000 <
// 1000 fails).
bool FewOfSnapshot(const tReqResult& set) {
  const int32_t total = set.PhotoTotal();
  return total > kFrRowsRatio &&
         static_cast<int64_t>(set.RecCount()) * kFrRowsRatio < int64_t{total};
}

// One key part's entries in the part's order: its index entries (mark 0)
// merged with its sorted candidates (mark 1).
class tFilterRecDS::tPartSource : public tADS {
 public:
  tPartSource(const tDetail& key, uint16_t mode)
      : key_(key), kind_(CompareKind(mode)), descending_(Descending(mode)) {
    item_.resize(static_cast<size_t>(FrItemSize(key_)));
    label_.resize(item_.size());
  }

  void SetIndex(Owned<tIndexDS> index) {
    index_ = std::move(index);
    index_->SetLabelMode(kind_ == kFrEqual ? kLabelEqual : descending_ ? kLabelUpTo : kLabelFrom);
  }
  // Sorts `array` (full items) in the part's order and takes it over.
  void SetArray(Owned<tVArray> array) {
    array->SetCompare(tCmpMethod::Bind<&tPartSource::Order>(this));
    // Order looks at key values only; record numbers do not decide between equal values.
    array->Sort();
    // Searches pass their compare; the array keeps none bound to this.
    array->SetCompare(tCmpMethod());
    array_ = std::move(array);
    arrayDS_ = MakeOwned<tVArrayDS>(array_.get(), false);
    arrayDS_->SetCompare(tILCompareMethod::Bind<&tPartSource::ItemOrder>(this));
    // The array already lies in the part's order, so "from the label" serves both directions:
    // descending items 70, 50, 30 with label 50 give 50, 30. The index keeps its own value order
    // and needs kLabelUpTo for that case.
    arrayDS_->SetLabelMode(kind_ == kFrEqual ? kLabelEqual : kLabelFrom);
  }

  // One side with a row at the label is enough. A side that finds nothing is normal, but a
  // negative result is an error and is thrown, so the caller sees only 0 or 3 in result_.
  bool LabelSeek(const void* label) override {
    bool any = false;
    if (index_ != nullptr) {
      if (index_->LabelSeek(label)) {
        any = true;
      } else if (index_->Result() < 0) {
        throw EKSCException(index_->Result());
      }
    }
    if (arrayDS_ != nullptr) {
      // The array's search reads a whole item of the label.
      const void* l = nullptr;
      if (label != nullptr) {
        std::memcpy(label_.data(), label, static_cast<size_t>(key_.KeyLength));
        l = label_.data();
      }
      if (arrayDS_->LabelSeek(l)) {
        any = true;
      } else if (arrayDS_->Result() < 0) {
        throw EKSCException(arrayDS_->Result());
      }
    }
    result_ = any ? 0 : 3;
    return any;
  }

  void StartScan() override {
    if (index_ != nullptr) index_->StartScan();
    if (arrayDS_ != nullptr) arrayDS_->StartScan();
    Choose();
  }

  // Only the side that supplied the current entry moves on. The other side's entry has not been
  // given out yet and must stay current for the next comparison.
  const void* GetNext() override {
    if (cur_ == nullptr) return nullptr;
    if (fromIndex_) {
      index_->GetNext();
    } else {
      arrayDS_->GetNext();
    }
    Choose();
    return cur_;
  }

 private:
  int Order(const void* a, const void* b) {
    return descending_ ? key_.KeyCompare(b, a) : key_.KeyCompare(a, b);
  }
  int ItemOrder(const void* a, const void* b, int) { return Order(a, b); }

  void Choose() {
    const void* fromIndex = index_ != nullptr ? index_->Cur() : nullptr;
    const void* fromArray = arrayDS_ != nullptr ? arrayDS_->Cur() : nullptr;
    // On equal values the index entry goes first. Index values 10, 30 and array values 20, 30 come
    // out as 10, 20, 30 (index), 30 (array).
    fromIndex_ = fromIndex != nullptr && (fromArray == nullptr || Order(fromIndex, fromArray) <= 0);
    if (fromIndex_) {
      // An index entry has no mark byte, so it is copied into item_ and given mark 0; the next
      // index entry overwrites it. Array items already carry mark 1 and are handed out in place.
      std::memcpy(item_.data(), fromIndex, item_.size() - 1);
      item_.back() = 0;
      cur_ = item_.data();
    } else {
      cur_ = fromArray;
    }
  }

  const tDetail& key_;
  uint16_t kind_;
  bool descending_;
  Owned<tIndexDS> index_;
  Owned<tVArray> array_;
  // Declared after array_, and therefore destroyed before the array it reads.
  Owned<tVArrayDS> arrayDS_;
  bool fromIndex_ = false;
  std::vector<char> item_;
  std::vector<char> label_;
};

tFilterRecDS::tFilterRecDS(tReqResult& result) : set_(result) {}

tFilterRecDS::~tFilterRecDS() = default;

void tFilterRecDS::AddKey(const tDetail& key, uint16_t mode) {
  tFrKeyPart part;
  // Only the address is kept, so the key must live as long as the stream uses it.
  part.Detail = &key;
  part.Mode = mode;
  keys_.push_back(part);
}

tADS& tFilterRecDS::KeySource(size_t part) {
  if (!setUp_ || (flags_ & kFrSeparate) == 0 || part >= parts_.size()) {
    throw EKSCException(kKsBadOperand);
  }
  return *parts_[part];
}

// Places in the rows are laid out first, then the candidates are gathered, then one source per key
// part is made. setUp_ is set last, so a set-up that throws is done again in full on the next use.
void tFilterRecDS::SetUp() {
  if (set_.Kind() != kResRecordSet || set_.Photo() == nullptr) {
    throw EKSCException(kKsBadOperandKind);
  }
  if (keys_.empty()) throw EKSCException(kKsBadOperand);
  tTab* table = nullptr;
  const tKsStatus st = amTestTableHandle(set_.MainTable(), 0, table);
  if (st != kKsOk) throw EKSCException(st);
  // Output places, part by part.
  rowLength_ = 0;
  candidateSize_ = 0;
  pieceAt_.clear();
  for (tFrKeyPart& k : keys_) {
    if (CompareKind(k.Mode) > kFrMaximum) throw EKSCException(kKsBadOperand);
    k.Mode &= static_cast<uint16_t>(~kFrMadeUnrestricted);
    k.KeyAt = k.NumAt = k.HandleAt = k.MarkAt = -1;
    // Each exchange gives the piece the current row length and then advances it. A 10-byte key
    // with value, number and mark gets KeyAt 0, NumAt 10 and MarkAt 13, and the next part starts
    // at 14.
    if ((k.Mode & kFrOutKey) != 0)
      k.KeyAt = std::exchange(rowLength_, rowLength_ + k.Detail->KeyLength);
    if ((k.Mode & kFrOutRecNum) != 0)
      k.NumAt = std::exchange(rowLength_, rowLength_ + kRecNumLength);
    if ((k.Mode & kFrOutHandle) != 0)
      k.HandleAt = std::exchange(rowLength_, rowLength_ + kHandleSize);
    if ((k.Mode & kFrOutMark) != 0) k.MarkAt = std::exchange(rowLength_, rowLength_ + 1);
    pieceAt_.push_back(candidateSize_);
    candidateSize_ += k.Detail->KeyLength + kPieceExtra;
  }
  // At least one byte is kept because row_.data() also signals that a row exists: with no output
  // pieces, an empty vector could return null and look like the end of the stream.
  row_.assign(static_cast<size_t>(std::max(rowLength_, 1)), '\0');
  readsRows_ = ChooseRows(*table);
  if (readsRows_) {
    CollectRows();
  } else {
    // The order matters: CollectJournal clears bits in the set that BuildAllowed fills, and the
    // index filters consult what is left when they run.
    BuildAllowed();
    CollectJournal(*table);
  }
  parts_.clear();
  const bool withIndexes = !readsRows_ && table->DataHead().Count > 0;
  for (tFrKeyPart& k : keys_) {
    auto source = MakeOwned<tPartSource>(*k.Detail, k.Mode);
    if (withIndexes) {
      // The index pointer is not null here: ChooseRows sends the whole stream to the rows as soon
      // as one key lacks a usable index.
      auto index = MakeOwned<tIndexDS>(*table->Index(k.Detail->Number),
                                       kIdxKey | kIdxNum3 | kIdxNum32, Descending(k.Mode));
      if ((k.Mode & kFrUnrestricted) != 0) {
        k.Mode |= kFrMadeUnrestricted;
      } else {
        index->SetNumFilter(tIdxFilter::Bind<&tFilterRecDS::IndexFilter>(this));
      }
      source->SetIndex(std::move(index));
    }
    parts_.push_back(std::move(source));
  }
  if ((flags_ & kFrSeparate) != 0) Separate();
  setUp_ = true;
}

bool tFilterRecDS::ChooseRows(tTab& table) const {
  if ((flags_ & kFrReadRows) != 0) return true;
  for (const tFrKeyPart& k : keys_) {
    if (!IndexUsable(table, *k.Detail)) return true;
  }
  return FewOfSnapshot(set_);
}

// Starts from all zeros, so records beyond the stored contents of the set count as absent; the
// smaller of the two lengths keeps the read inside both buffers.
void tFilterRecDS::BuildAllowed() {
  const int32_t length = set_.BitSetLength();
  allowed_.assign(static_cast<size_t>(length), 0);
  if (set_.HasContents() && set_.DataLength() > 0) {
    tStream& bits = *set_.Contents();
    bits.Seek(0, soFromBeginning);
    bits.ReadBuffer(allowed_.data(), std::min(length, set_.DataLength()));
  }
  // Clears one bit per deleted record: number 17 is mask 0x02 of byte 2.
  set_.Photo()->ForEachDeleted([&](int32_t n) {
    if (n / 8 < length)
      allowed_[static_cast<size_t>(n / 8)] &= static_cast<uint8_t>(~(1u << (n % 8)));
  });
}

// The elements requested per key part are its value, element 0 and the handle, so each row of
// images has the layout of a candidate and is stored unchanged. The scan has to run to its end,
// since it also clears the bits of the records it passes. Without journal entries candidates_
// exists but is empty.
void tFilterRecDS::CollectJournal(tTab& table) {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  candidates_ = tVArray::CreateVA(0, candidateSize_, *manager);
  candidates_->StartScan(kScanWrite, 0);
  tDiffArrays& arrays = set_.Photo()->Arrays();
  if (arrays.Changes.Size > 0) {
    // The filter refers to this array without owning it, so it has to outlive images.
    Owned<tVArray> changes = VileToVA(arrays.Changes);
    // The set's records that the journal holds pass once; their bits leave
    // the allowed index entries, as do those of the journal's other records,
    // which were never set.
    auto entries = MakeOwned<tMdfFilter>(*changes, allowed_.data(),
                                         static_cast<int32_t>(allowed_.size()), false, 0);
    std::vector<int32_t> elements;
    for (const tFrKeyPart& k : keys_) {
      elements.insert(elements.end(), {k.Detail->Number, 0, kDiffHandleElement});
    }
    tRecDiffDS images(table, std::move(entries), elements);
    for (images.StartScan(); images.Cur() != nullptr; images.GetNext()) {
      candidates_->PutNext(images.Cur());
    }
  }
  candidates_->FlushBuf();
}

// The columns follow the order value, number, handle for each part, as in CollectJournal, so
// pieceAt_ fits candidates from either way.
void tFilterRecDS::CollectRows() {
  std::vector<tColNum> cols;
  for (const tFrKeyPart& k : keys_) {
    cols.insert(cols.end(),
                {ColNum(k.Detail->Number, 0), ColNum(kRecNumField, 0), ColNum(kAddrField, -1)});
  }
  tRReader reader(set_, false);
  const tKsStatus st = reader.AddColNums(cols.data(), static_cast<int32_t>(cols.size()) - 1);
  if (st != kKsOk) throw EKSCException(st);
  reader.OpenCols();
  candidates_ = ReadRowsToArray(reader, tCmpMethod());
}

// Splits each candidate into one item per key part, with one pass over the candidates for each
// part. With keys of 4 and 10 bytes the pieces start at 0 and 11. Afterwards candidates_ is gone,
// so StartScan goes straight to the zipped sources and each candidate is given out only through
// them.
void tFilterRecDS::Separate() {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  for (size_t p = 0; p < keys_.size(); ++p) {
    const int32_t size = FrItemSize(*keys_[p].Detail);
    Owned<tVArray> part = tVArray::CreateVA(0, size, *manager);
    part->StartScan(kScanWrite, 0);
    std::vector<char> item(static_cast<size_t>(size));
    candidates_->StartScan(kScanRead, 0);
    while (const auto* c = static_cast<const char*>(candidates_->GetNext())) {
      std::memcpy(item.data(), c + pieceAt_[p], item.size() - 1);
      item.back() = 1;
      part->PutNext(item.data());
    }
    part->FlushBuf();
    parts_[p]->SetArray(std::move(part));
  }
  candidates_.reset();
}

// Each item starts at its record number here, not at the key. A bit is only ever set, never
// cleared, and numbers past the end of allowed_ are left out. Item 37 sets bit 5 of word 1.
void tFilterRecDS::IndexFilter(const char* items, int32_t count, int32_t itemSize, uint32_t* bits) {
  const auto size = static_cast<int32_t>(allowed_.size());
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = RecNumToPos(items + static_cast<ptrdiff_t>(i) * itemSize);
    if (n / 8 < size && (allowed_[static_cast<size_t>(n / 8)] >> (n % 8) & 1) != 0) {
      bits[i >> 5] |= 1u << (i & 31);
    }
  }
}

bool tFilterRecDS::LabelSeek(const void* label) {
  if (!setUp_) SetUp();
  hasLabel_ = label != nullptr;
  if (hasLabel_) {
    int32_t length = 0;
    for (const tFrKeyPart& k : keys_) length += k.Detail->KeyLength;
    const auto* l = static_cast<const char*>(label);
    // The label is copied because Qualifies needs it during the later scan, when the caller's
    // buffer may be gone.
    label_.assign(l, l + length);
  }
  bool any = false;
  const char* piece = label_.data();
  for (size_t p = 0; p < keys_.size(); ++p) {
    keys_[p].Exhausted = false;
    if (parts_[p]->LabelSeek(hasLabel_ ? piece : nullptr)) any = true;
    piece += keys_[p].Detail->KeyLength;
  }
  // Candidates are searched only if no part source had a row, and the first match settles the
  // answer. The position this leaves does not matter, as StartScan begins the candidates again.
  if (!any && candidates_ != nullptr) {
    candidates_->StartScan(kScanRead, 0);
    while (const auto* c = static_cast<const char*>(candidates_->GetNext())) {
      if (Qualifies(c)) {
        any = true;
        break;
      }
    }
  }
  result_ = any ? 0 : 3;
  return any;
}

// Returns 1 or 0, not an ordering. For label 50, kFrMaximum accepts 40 and 50 but not 60;
// kFrMinimum accepts 50 and 60 but not 40.
int tFilterRecDS::Relate(size_t part, const char* value, const char* label) const {
  const int c = keys_[part].Detail->KeyCompare(value, label);
  switch (CompareKind(keys_[part].Mode)) {
    case kFrEqual:
      return c == 0;
    case kFrAscending:
    case kFrMinimum:
      return c >= 0;
    default:
      return c <= 0;
  }
}

// One matching part is enough: with two kFrEqual parts and label values 5 and 9, a candidate
// holding 5 and 7 passes.
bool tFilterRecDS::Qualifies(const char* candidate) const {
  if (!hasLabel_ || noJournalLabel_) return true;
  const char* label = label_.data();
  for (size_t p = 0; p < keys_.size(); ++p) {
    if (Relate(p, candidate + pieceAt_[p], label) != 0) return true;
    label += keys_[p].Detail->KeyLength;
  }
  return false;
}

void tFilterRecDS::PutPart(size_t part, const char* piece, uint8_t mark) {
  const tFrKeyPart& k = keys_[part];
  const auto keyLength = static_cast<size_t>(k.Detail->KeyLength);
  if (k.KeyAt >= 0) std::memcpy(row_.data() + k.KeyAt, piece, keyLength);
  if (k.NumAt >= 0) std::memcpy(row_.data() + k.NumAt, piece + keyLength, kRecNumLength);
  if (k.HandleAt >= 0) {
    std::memcpy(row_.data() + k.HandleAt, piece + keyLength + kRecNumLength, kHandleSize);
  }
  if (k.MarkAt >= 0) row_[static_cast<size_t>(k.MarkAt)] = static_cast<char>(mark);
}

void tFilterRecDS::StartScan() {
  if (!setUp_) LabelSeek(nullptr);
  candidatesOn_ = candidates_ != nullptr;
  if (candidatesOn_) candidates_->StartScan(kScanRead, 0);
  for (auto& p : parts_) p->StartScan();
  started_.assign(parts_.size(), false);
  cur_ = nullptr;
  GetNext();
}

const void* tFilterRecDS::GetNext() {
  cur_ = candidatesOn_ ? NextCandidate() : nullptr;
  // When the candidates run out, the same call goes on to the part sources, so null is returned
  // only when both are used up.
  if (cur_ == nullptr) cur_ = NextZipped();
  return cur_;
}

const void* tFilterRecDS::NextCandidate() {
  while (const auto* c = static_cast<const char*>(candidates_->GetNext())) {
    if (!Qualifies(c)) continue;
    for (size_t p = 0; p < keys_.size(); ++p) PutPart(p, c + pieceAt_[p], 1);
    return row_.data();
  }
  candidatesOn_ = false;
  return nullptr;
}

const void* tFilterRecDS::NextZipped() {
  bool any = false;
  for (size_t p = 0; p < keys_.size(); ++p) {
    tFrKeyPart& k = keys_[p];
    if (k.Exhausted) continue;
    // A source gives its current entry once: the scan's first row takes the
    // first entries, every later one the next.
    const auto* item =
        static_cast<const char*>(started_[p] ? parts_[p]->GetNext() : parts_[p]->Cur());
    started_[p] = true;
    if (item == nullptr) {
      // The part's place in the row is not cleared and keeps its last bytes, so readers need
      // Exhausted to tell stale pieces from new ones. With three entries in one part and one in
      // another, three rows come out, the last two with the second part exhausted.
      k.Exhausted = true;
      continue;
    }
    // The mark is the last byte of the item: 0 from the index, 1 from a separated candidate.
    PutPart(p, item, static_cast<uint8_t>(item[FrItemSize(*k.Detail) - 1]));
    any = true;
  }
  return any ? row_.data() : nullptr;
}
