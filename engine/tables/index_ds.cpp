// Searching and scanning one index.
#include "engine/tables/index_ds.h"

#include <algorithm>
#include <cstring>

#include "engine/base/cipher.h"
#include "engine/base/exceptions.h"
#include "engine/base/ks_context.h"
#include "engine/base/sort.h"
#include "engine/io/am_files.h"
#include "engine/tables/table.h"
#include "engine/tables/table_status.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {
// Scan blocks stay within 64 KB.
constexpr int32_t kScanBlockBytes = 65536;

tKsStatus StatusOfCurrentException() {
  tKsContext* context = KsThreadContext();
  return context != nullptr ? context->ErrorInfo().SaveException() : kKsIOError;
}

class tRefAddrGuard {
 public:
  tRefAddrGuard(tTableIndex& index, bool held) : index_(index), held_(held) {}
  ~tRefAddrGuard() {
    if (held_) index_.FreeRefAddr();
  }
  tRefAddrGuard(const tRefAddrGuard&) = delete;
  tRefAddrGuard& operator=(const tRefAddrGuard&) = delete;

 private:
  tTableIndex& index_;
  bool held_;
};

bool Marked(const std::vector<uint32_t>& bits, int32_t i) {
  return (bits[static_cast<size_t>(i) >> 5] >> (i & 31) & 1u) != 0;
}
}  // namespace

tIndexDS::tIndexDS(tTableIndex& index, uint8_t layout, bool descending)
    : index_(index),
      keyLength_(index.GetKeyItemSize()),
      layout_(layout),
      descending_(descending),
      compare_(index.Detail().KeyCompare) {
  itemSize_ = ((layout & kIdxKey) != 0 ? keyLength_ : 0) + ((layout & kIdxNum3) != 0 ? 3 : 0) +
              ((layout & kIdxNum32) != 0 ? 4 : 0);
  item_.resize(static_cast<size_t>(std::max(itemSize_, 1)));
  order_ = descending ? tCmpMethod::Bind<&tIndexDS::ReverseCompare>(this) : compare_;
}

tIndexDS::~tIndexDS() = default;

int tIndexDS::ReverseCompare(const void* a, const void* b) { return compare_(b, a); }

void tIndexDS::LoadRefs() {
  if (refsLoaded_) return;
  // One read of the whole array (about the square root of N keys).
  refs_.resize(static_cast<size_t>(index_.GetRefSize()));
  if (amReadFile(index_.Table().File(kKindAssoc), index_.RefPos(), refs_.data(),
                 index_.GetRefSize()) != kKsOk) {
    throw EKSCException(kKsIOError);
  }
  amCryptAsso(refs_.data(), static_cast<uint32_t>(refs_.size()), index_.Detail().AssocChar);
  refsLoaded_ = true;
}

bool tIndexDS::LabelSeek(const void* key) {
  const int32_t n = index_.Count();
  cur_ = nullptr;
  result_ = 0;
  tKsStatus st = kKsOk;
  if (key == nullptr) {
    hasPrev_ = false;
    first_ = 0;
    last_ = n;
  } else if (n == 0) {
    first_ = last_ = 0;
  } else if (!index_.Def().HasIndex()) {
    st = kKsNotIndexed;
  } else {
    try {
      st = FindValue(static_cast<const char*>(key));
    } catch (...) {
      // The next search reads the reference array afresh from the file.
      index_.DropRefImage();
      refsLoaded_ = false;
      hasPrev_ = false;
      st = StatusOfCurrentException();
    }
  }
  if (st != kKsOk) {
    first_ = last_ = 0;
    result_ = st;
    return false;
  }
  if (first_ >= last_) {
    result_ = kBufAboveAll;
    return false;
  }
  return true;
}

tKsStatus tIndexDS::FindValue(const char* key) {
  const int32_t n = index_.Count();
  const int32_t s = index_.SegmentSize();
  const int32_t segments = index_.SegmentCount();
  // The cached array stays in place (its pool locked) until the search ends.
  const char* refs = index_.GetRefAddr();
  tRefAddrGuard guard(index_, refs != nullptr);
  if (refs == nullptr) {
    LoadRefs();
    refs = refs_.data();
  }
  // Keys sought in ascending order go on from the previous search.
  const bool goOn = hasPrev_ && compare_(key, prevKey_.data()) > 0;
  if (!goOn) refPos_ = 0;
  prevKey_.assign(key, key + keyLength_);
  hasPrev_ = true;
  const uint32_t k = static_cast<uint32_t>(keyLength_);
  const char* from = refs + static_cast<size_t>(refPos_) * k;
  const auto bytes = static_cast<uint32_t>(segments - refPos_) * k;
  const void* lo = nullptr;
  const void* hi = nullptr;
  const int r = BufSearch(key, k, from, bytes, compare_, &lo, &hi);
  // Segments: l the first whose first key is not below the key, u the first
  // whose first key is above it.
  int32_t l = refPos_;
  int32_t u = refPos_;
  if (r == kBufFound) {
    l = refPos_ + static_cast<int32_t>((static_cast<const char*>(lo) - from) / k);
    u = refPos_ + static_cast<int32_t>((static_cast<const char*>(hi) - from) / k);
  } else if (r != kBufBelowAll) {
    l = u = refPos_ + static_cast<int32_t>((static_cast<const char*>(hi) - from) / k);
  }
  refPos_ = l;
  // The first key not below the key lies after segment l - 1's first key and
  // at or before segment l's.
  const int32_t lowEnd = std::min(static_cast<int64_t>(l) * s, static_cast<int64_t>(n));
  int32_t lower = 0;
  tKsStatus st = FindBound(key, false, std::max(l - 1, 0) * s, lowEnd, lower);
  if (st != kKsOk) return st;
  switch (labelMode_) {
    case kLabelBelow:
      first_ = 0;
      last_ = lower;
      return kKsOk;
    case kLabelFrom:
      first_ = lower;
      last_ = n;
      return kKsOk;
    default:
      break;
  }
  const int32_t highEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{u} * s, n));
  int32_t upper = lower;
  st = FindBound(key, true, std::max(lower, std::max(u - 1, 0) * s), highEnd, upper);
  first_ = labelMode_ == kLabelUpTo ? 0 : lower;
  last_ = std::max(upper, lower);
  return st;
}

tKsStatus tIndexDS::FindBound(const char* key, bool above, int32_t lo, int32_t hi, int32_t& at) {
  at = hi;
  if (lo >= hi) return kKsOk;
  if (!keys_) keys_ = index_.GetKeyReader();
  keys_->Retarget(index_.Table().File(kKindAssoc));
  keys_->SetDescending(false);
  // A segment in one block: the next seeks of a search mostly fall in the
  // segment just read and find it in hand.
  if (keys_->BlockItems() < index_.SegmentSize()) {
    keys_->SetBufSize(index_.SegmentSize() * keyLength_);
    keys_->DropBlock();
  }
  const auto k = static_cast<uint32_t>(keyLength_);
  for (int32_t a = lo; a < hi; a = keys_->BlockStart() + keys_->BlockSize()) {
    // The block in hand serves when it holds the start (the upper bound of
    // a search mostly lies in the block of its lower bound); else only the
    // keys between the fences around the bound are read, once known.
    if (!keys_->Holds(a)) {
      int32_t from = a;
      int32_t to = hi;
      index_.NarrowByFences(key, above, compare_, from, to);
      a = from;
      // The seeks of one search often meet the same few keys again (the end
      // of the index for every spelling above all keys).
      if (!keys_->Holds(from) || !keys_->Holds(to - 1)) {
        keys_->AsyncReadBlock(from, to);
        if (keys_->BlockSize() > 0) {
          index_.NoteFences(keys_->BlockStart(), keys_->BlockSize(), keys_->Item(from));
        }
      }
    }
    const int32_t count = std::min(keys_->BlockStart() + keys_->BlockSize(), hi) - a;
    if (count <= 0) break;
    const char* block = keys_->Item(a);
    const void* first = nullptr;
    const void* past = nullptr;
    const int r =
        BufSearch(key, k, block, static_cast<uint32_t>(count) * k, compare_, &first, &past);
    if (r == kBufAboveAll) continue;
    // The bound: the first key above (`above`) or not below the key.
    const char* p = static_cast<const char*>(above || r != kBufFound ? past : first);
    const auto i = static_cast<int32_t>((p - block) / k);
    // Equal keys up to the block's end may go on in the next block: the
    // first key above lies there or further.
    if (above && i == count) continue;
    // The keys next to the bound must be in order.
    for (int32_t j = std::max(i - 1, 0); j < std::min(i + 1, count - 1); ++j) {
      if (compare_(block + j * k, block + (j + 1) * k) > 0) return kKsSortOrderBroken;
    }
    at = a + i;
    return kKsOk;
  }
  return kKsOk;
}

void tIndexDS::StartScan() {
  PrepareScan();
  pos_ = descending_ ? last_ - 1 : first_;
  cur_ = Deliver();
}

const void* tIndexDS::GetNext() {
  if (cur_ == nullptr) return nullptr;
  pos_ += descending_ ? -1 : 1;
  cur_ = Deliver();
  return cur_;
}

void tIndexDS::PrepareScan() {
  useKeys_ = (layout_ & kIdxKey) != 0 || keyFilter_;
  useNums_ = (layout_ & (kIdxNum3 | kIdxNum32)) != 0 || numFilter_;
  // Without keys the numbers drive the scan.
  if (!useKeys_) useNums_ = true;
  filtered_ = keyFilter_ || numFilter_;
  tDBFile* assoc = index_.Table().File(kKindAssoc);
  if (useKeys_) {
    if (!keys_) keys_ = index_.GetKeyReader();
    keys_->Retarget(assoc);
    keys_->SetBufSize(kScanBlockBytes / std::max(3, keyLength_) * keyLength_);
    keys_->SetDescending(descending_);
    keys_->DropBlock();
  }
  if (useNums_) {
    if (!nums_) nums_ = index_.GetNumReader();
    nums_->Retarget(assoc);
    nums_->SetBufSize(kScanBlockBytes / std::max(3, keyLength_) * 3);
    nums_->SetDescending(descending_);
    nums_->DropBlock();
  }
}

void tIndexDS::ReadBlock() {
  // Forward from pos_ to the window's end, or backward from pos_ down to its
  // start.
  const int32_t from = descending_ ? pos_ + 1 : pos_;
  const int32_t to = descending_ ? first_ : last_;
  int32_t start = 0;
  int32_t count = 0;
  if (useKeys_) {
    keys_->AsyncReadBlock(from, to);
    start = keys_->BlockStart();
    count = keys_->BlockSize();
  }
  if (useNums_) {
    nums_->AsyncReadBlock(from, to);
    start = nums_->BlockStart();
    count = nums_->BlockSize();
  }
  if (!filtered_) return;
  const size_t words = (static_cast<size_t>(count) + 31) / 32;
  if (keyFilter_) {
    bits_.assign(words, 0);
    keyFilter_(keys_->Item(start), count, keyLength_, bits_.data());
  } else {
    bits_.assign(words, ~0u);
  }
  if (numFilter_) {
    numBits_.assign(words, 0);
    numFilter_(nums_->Item(start), count, 3, numBits_.data());
    for (size_t w = 0; w < words; ++w) bits_[w] &= numBits_[w];
  }
}

const void* tIndexDS::Deliver() {
  tIdxFlatReader* reader = useKeys_ ? keys_.get() : nums_.get();
  for (;; pos_ += descending_ ? -1 : 1) {
    if (pos_ < first_ || pos_ >= last_ || reader == nullptr) return nullptr;
    if (!reader->Holds(pos_)) {
      ReadBlock();
      if (!reader->Holds(pos_)) return nullptr;
    }
    if (!filtered_ || Marked(bits_, pos_ - reader->BlockStart())) break;
  }
  char* out = item_.data();
  if ((layout_ & kIdxKey) != 0) {
    std::memcpy(out, keys_->Item(pos_), static_cast<size_t>(keyLength_));
    out += keyLength_;
  }
  if ((layout_ & (kIdxNum3 | kIdxNum32)) != 0) {
    const char* num = nums_->Item(pos_);
    if ((layout_ & kIdxNum3) != 0) {
      std::memcpy(out, num, 3);
      out += 3;
    }
    if ((layout_ & kIdxNum32) != 0) EncodeFixed32(out, DecodeFixed24(num));
  }
  return item_.data();
}
