// Result transfer by key values and the minimum-maximum search.
#include "engine/results/transfer_results.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/results/extreme_search.h"
#include "engine/results/filter_rec_ds.h"
#include "engine/results/join_results.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/results/result_bits.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {

// Throws the status of a failed handle test, so callers can use the reference without checking it.
// It asks for room for 0 files, unlike ksMinMaxSubSearch, which reserves some for its index walk.
tTab& ActiveTable(tReqResult& r) {
  tTab* table = nullptr;
  const tKsStatus st = amTestTableHandle(r.MainTable(), 0, table);
  if (st != kKsOk) throw EKSCException(st);
  return *table;
}

// Elements are numbered from 1, so the count is also the highest valid element number.
int32_t ElementCount(const tTab& t) { return static_cast<int32_t>(t.Head().Elements.size()); }

// The values of a source in ascending order of the target key's compare
// (repeats possible), each of the target key's length.
class tSourceValues {
 public:
  // Sets up one of three sources: a sorted array of values, the bits of a record set, or a
  // filtered-record stream over the source's own key. Each is left standing on its first value, so
  // Cur can be read before any Next. The target key is kept by reference and must outlive this
  // object.
  tSourceValues(tReqResult& source, int32_t element, const tDetail& targetKey)
      : key_(targetKey), value_(static_cast<size_t>(targetKey.KeyLength)) {
    // With no stream, no array and bit_ at 0, Cur gives nullptr, so an empty source is at its end
    // from the start.
    if (source.RecCount() == 0) return;
    if (source.Kind() == kResValues) {
      ReadValueColumn(source);
    } else if (element == 0) {
      // Record numbers, written as the target key's integer.
      if (key_.KeyLength != kRecNumLength && key_.KeyLength != 4) {
        throw EKSCException(kKsIncompatibleKeys);
      }
      bits_ = ReadBitSet(source);
      bit_ = 0;
      NextBit();
    } else {
      const tDetail& sourceKey = (*source.MainTable())->Detail(element);
      // Values are copied and compared with the target key's length, so a source key of another
      // length can't be used.
      if (sourceKey.KeyLength != key_.KeyLength) throw EKSCException(kKsIncompatibleKeys);
      stream_ = MakeOwned<tFilterRecDS>(source);
      stream_->AddKey(sourceKey, kFrAscending | kFrOutKey);
      stream_->SetFlags(kFrSeparate);
      stream_->LabelSeek(nullptr);
      stream_->StartScan();
    }
  }

  bool End() const { return Cur() == nullptr; }
  // The source that was set up decides where the value lies. In bit mode the value is written into
  // value_, which the next step overwrites, so a pointer from here must not be kept across Next.
  const char* Cur() const {
    if (stream_ != nullptr) return static_cast<const char*>(stream_->Cur());
    if (values_ != nullptr) return current_;
    return bit_ > 0 ? value_.data() : nullptr;
  }
  void Next() {
    if (stream_ != nullptr) {
      stream_->GetNext();
    } else if (values_ != nullptr) {
      current_ = static_cast<const char*>(values_->GetNext());
    } else {
      NextBit();
    }
  }
  // Moves past every repeat of the current value.
  void NextDistinct() {
    // The value is copied because Next may replace the bytes Cur points to. There must be a
    // current value: callers test End first.
    last_.assign(Cur(), Cur() + value_.size());
    do {
      Next();
    } while (!End() && key_.KeyCompare(Cur(), last_.data()) == 0);
  }

 private:
  void ReadValueColumn(tReqResult& source) {
    if (source.SrcElements().empty() || source.SrcElements()[0].Length != key_.KeyLength) {
      throw EKSCException(kKsIncompatibleKeys);
    }
    // A value source is read by its first value column, whatever element number the caller gave.
    const tColNum col = ColNum(1, -1);
    tRReader reader(source, false);
    const tKsStatus st = reader.AddColNums(&col, 0);
    if (st != kKsOk) throw EKSCException(st);
    reader.OpenCols();
    values_ = ReadRowsToArray(reader, tCmpMethod());
    // The compare is set only for the one sort after all rows are in, and taken off again before
    // the scan.
    values_->SetCompare(key_.KeyCompare);
    values_->Sort();
    values_->SetCompare(tCmpMethod());
    values_->StartScan(kScanRead, 0);
    current_ = static_cast<const char*>(values_->GetNext());
  }

  // Steps to the next set bit and writes its number in the width of the key. Bit 0 is skipped, as
  // record numbers start at 1, which frees bit_ = 0 to mark the end. Calling this again after the
  // end would start over from record 1.
  void NextBit() {
    const auto limit = static_cast<int32_t>(bits_.size() * 8);
    for (++bit_; bit_ < limit; ++bit_) {
      if (TestBit(bits_, bit_)) {
        if (key_.KeyLength == kRecNumLength) {
          EncodeFixed24(value_.data(), static_cast<uint32_t>(bit_));
        } else {
          EncodeFixed32(value_.data(), static_cast<uint32_t>(bit_));
        }
        return;
      }
    }
    bit_ = 0;
  }

  const tDetail& key_;
  std::vector<char> value_;
  std::vector<char> last_;
  Owned<tFilterRecDS> stream_;
  Owned<tVArray> values_;
  const char* current_ = nullptr;
  tBitBytes bits_;
  int32_t bit_ = 0;
};

// The records of the target whose key value the source holds, by strategy.
class tTransfer {
 public:
  tTransfer(tReqResult& target, const tDetail& key, tSourceValues& source)
      : target_(target),
        key_(key),
        source_(source),
        bits_(static_cast<size_t>(target.BitSetLength()), 0) {}

  // Makes one index seek per distinct source value, which pays when the source holds few of them.
  // A value the seek doesn't find is passed over.
  void SeekPerValue() {
    tFilterRecDS records(target_);
    records.AddKey(key_, kFrEqual | kFrOutKey | kFrOutRecNum);
    const tFrKeyPart& part = records.Key(0);
    for (; !source_.End(); source_.NextDistinct()) {
      if (!records.LabelSeek(source_.Cur())) continue;
      for (records.StartScan(); records.Cur() != nullptr; records.GetNext()) {
        const auto* row = static_cast<const char*>(records.Cur());
        // Journal versions come with the others; only equal values count.
        if (key_.KeyCompare(row + part.KeyAt, source_.Cur()) == 0) Take(row + part.NumAt);
      }
    }
  }

  void LookUpTargets() {
    std::vector<char> values;  // the distinct source values, ascending
    const auto length = static_cast<size_t>(key_.KeyLength);
    for (; !source_.End(); source_.NextDistinct()) {
      // Source values arrive ascending and without repeats, which the binary search below relies
      // on.
      values.insert(values.end(), source_.Cur(), source_.Cur() + length);
    }
    // The maximum keeps a key length of 0 from dividing by zero.
    const size_t count = values.size() / std::max<size_t>(length, 1);
    tFilterRecDS records(target_);
    records.AddKey(key_, kFrAscending | kFrOutKey | kFrOutRecNum);
    const tFrKeyPart& part = records.Key(0);
    records.LabelSeek(nullptr);
    for (records.StartScan(); records.Cur() != nullptr; records.GetNext()) {
      const auto* row = static_cast<const char*>(records.Cur());
      size_t low = 0;
      size_t high = count;
      // Searches the half-open range low..high. With values 10, 20, 30 and a row key of 30, mid is
      // 1 (20 is less, low becomes 2), then mid is 2 and the record is taken. A key of 25 ends
      // with low = high = 2 and takes nothing.
      while (low < high) {
        const size_t mid = (low + high) / 2;
        const int c = key_.KeyCompare(values.data() + mid * length, row + part.KeyAt);
        if (c == 0) {
          Take(row + part.NumAt);
          break;
        }
        if (c < 0) {
          low = mid + 1;
        } else {
          high = mid;
        }
      }
    }
  }

  // Walks both sides once, so both must ascend by the same key compare. It stops as soon as either
  // side runs out, since nothing further can match.
  void Merge() {
    tFilterRecDS records(target_);
    records.AddKey(key_, kFrAscending | kFrOutKey | kFrOutRecNum);
    records.SetFlags(kFrSeparate);
    const tFrKeyPart& part = records.Key(0);
    records.LabelSeek(nullptr);
    records.StartScan();
    while (records.Cur() != nullptr && !source_.End()) {
      const auto* row = static_cast<const char*>(records.Cur());
      const int c = key_.KeyCompare(row + part.KeyAt, source_.Cur());
      if (c < 0) {
        records.GetNext();
      } else if (c > 0) {
        source_.Next();
      } else {
        // Only the target moves on a match, so several records can share one source value. With
        // target keys 10, 20, 20, 30 and source values 20, 20, 30, both 20s are taken against the
        // first 20, the repeat is then stepped over, and 30 matches.
        Take(row + part.NumAt);
        records.GetNext();
      }
    }
  }

  Owned<tReqResult> Result() {
    auto out = MakeOwned<tReqResult>();
    out->CopyStruct(target_);
    SetBitSet(*out, bits_);
    return out;
  }

 private:
  void Take(const char* number) { PutBit(bits_, RecNumToPos(number), true); }

  tReqResult& target_;
  const tDetail& key_;
  tSourceValues& source_;
  tBitBytes bits_;
};

// The target's records whose number the source holds.
Owned<tReqResult> TransferByNumber(tReqResult& target, tReqResult& source, int32_t sourceElement) {
  // Element 0 is the record number, so its detail gives the width in which the source values must
  // come.
  const tDetail& numbers = (*target.MainTable())->Detail(0);
  tSourceValues values(source, sourceElement, numbers);
  tBitBytes targetBits = ReadBitSet(target);
  tBitBytes bits(targetBits.size(), 0);
  // Plain Next is enough, as a repeated number just sets the same bit again.
  for (; !values.End(); values.Next()) {
    const auto n = static_cast<int32_t>(DecodeFixed24(values.Cur()));
    // Testing the target's own bits keeps the result within the target.
    if (TestBit(targetBits, n)) PutBit(bits, n, true);
  }
  auto out = MakeOwned<tReqResult>();
  out->CopyStruct(target);
  SetBitSet(*out, bits);
  return out;
}

}  // namespace

// Compares each set with the square root of its table's record total. For a source table of 10000
// records, up to 100 source records mean a seek per value. Above that, a target table of 10000
// leads to a merge once more than 100 target records are held, and a smaller target set is looked
// up in the source values. A source without a table is settled first, before its total is asked
// for.
tTransferStrategy ChooseTransferStrategy(tReqResult& target, tReqResult& source) {
  if (source.MainTable() == nullptr) return tTransferStrategy::kSeekPerValue;
  const double sourceRoot = std::sqrt(static_cast<double>(source.PhotoTotal()));
  if (source.RecCount() <= sourceRoot) return tTransferStrategy::kSeekPerValue;
  const double targetRoot = std::sqrt(static_cast<double>(target.PhotoTotal()));
  if (target.RecCount() > targetRoot) return tTransferStrategy::kMerge;
  return source.Kind() == kResRecordSet ? tTransferStrategy::kLookUpTargets
                                        : tTransferStrategy::kMerge;
}

Owned<tReqResult> TransferRecords(tReqResult& target, int32_t targetElement, tReqResult& source,
                                  int32_t sourceElement, tTransferStrategy strategy) {
  tTab& targetTable = ActiveTable(target);
  // Both pins last until the function returns, so they cover the whole transfer. The source is
  // pinned only when it is a record set.
  tPinGuard targetPin(&targetTable);
  std::optional<tPinGuard> sourcePin;
  if (source.Kind() == kResRecordSet) sourcePin.emplace(&ActiveTable(source));
  if (target.RecCount() == 0 || source.RecCount() == 0) {
    auto out = MakeOwned<tReqResult>();
    out->CopyStruct(target);
    out->MakeEmpty();
    return out;
  }
  // Record numbers need no key walk on the target: the bits of the set answer directly.
  if (targetElement == 0) return TransferByNumber(target, source, sourceElement);
  const tDetail& key = targetTable.Detail(targetElement);
  tSourceValues values(source, sourceElement, key);
  tTransfer transfer(target, key, values);
  switch (strategy) {
    case tTransferStrategy::kSeekPerValue:
      transfer.SeekPerValue();
      break;
    case tTransferStrategy::kLookUpTargets:
      transfer.LookUpTargets();
      break;
    case tTransferStrategy::kMerge:
      transfer.Merge();
      break;
  }
  return transfer.Result();
}

// The element numbers are crossed with the results: sourceElement stands before source, and
// targetElement comes last. Both are int32_t, so a swapped call still compiles.
tKsStatus ksTransferRSet(tReqResult*& out, bool allTarget, tReqResult* target,
                         int32_t sourceElement, tReqResult* source, int32_t targetElement) {
  out = nullptr;
  // Results are restricted to the target's records in every case, so the
  // caller's word that the target is its whole table changes nothing.
  (void)allTarget;
  return KsApiCall([&]() -> tKsStatus {
    tInfo_Transfer info{source, target, targetElement, sourceElement};
    // The event goes out before the operands are checked, so a listener can be given null results.
    KsThreadContext()->UserInfo().EventNotify(kEvTransfer, &info);
    if (target == nullptr || source == nullptr) return kKsBadOperand;
    if (target->Kind() != kResRecordSet ||
        (source->Kind() != kResRecordSet && source->Kind() != kResValues) ||
        (source->Kind() == kResValues && source->SrcElements().size() != 1)) {
      return kKsBadOperandKind;
    }
    // Element 0, the record number, is allowed on both sides. The number is checked only for a
    // record set, since a value source ignores it.
    if (source->Kind() == kResRecordSet &&
        (sourceElement < 0 || sourceElement > ElementCount(ActiveTable(*source)))) {
      return kKsBadKeyNumber;
    }
    if (targetElement < 0 || targetElement > ElementCount(ActiveTable(*target))) {
      return kKsBadKeyNumber;
    }
    out = TransferRecords(*target, targetElement, *source, sourceElement,
                          ChooseTransferStrategy(*target, *source))
              .release();
    return kKsOk;
  });
}

// Unlike the transfer, this takes no element 0, and the element must have an index. The caller's
// `value` must have room for the key's length, because an empty set fills that many bytes with
// zeros and returns 0.
int32_t ksMinMaxSubSearch(tReqResult* result, int16_t element, bool minimum, const void* bound,
                          void* value) {
  return KsApiCall([&]() -> int32_t {
    if (result == nullptr || result->Kind() != kResRecordSet) return kKsBadOperandKind;
    if (value == nullptr) return kKsBadOperand;
    // Room for the files of the index walk.
    constexpr int32_t kWalkFiles = 4;
    tTab* active = nullptr;
    const tKsStatus st = amTestTableHandle(result->MainTable(), kWalkFiles, active);
    if (st != kKsOk) return st;
    tTab& table = *active;
    if (element <= 0 || element > ElementCount(table)) return kKsBadKeyNumber;
    if (table.Head().Elements[static_cast<size_t>(element - 1)].IndexMode == kIndexNone) {
      return kKsNotAKey;
    }
    const tDetail& key = table.Detail(element);
    if (result->RecCount() == 0) {
      std::memset(value, 0, static_cast<size_t>(key.KeyLength));
      return 0;
    }
    // The pin is held until SearchExtreme has returned.
    tPinGuard pin(&table);
    return SearchExtreme(*result, key, minimum, bound, value);
  });
}
