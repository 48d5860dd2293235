// The indexes of the associator: definitions, arrays, readers and check
// sums.
#include "engine/tables/table_index.h"

#include <algorithm>
#include <cstring>

#include "engine/base/cipher.h"
#include "engine/base/exceptions.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/table.h"
#include "engine/tables/table_images.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/table_status.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {
// Blocks of a reader when the cluster size is not known.
constexpr int32_t kLeastReaderBuffer = 4096;
// Upper limit of a reader's block; Reader clamps the cluster size between the two constants.
constexpr int32_t kReaderBuffer = 65536;
}  // namespace

// tIdxFlatReader ------------------------------------------------------------

tIdxFlatReader::tIdxFlatReader(tDBFile* file, int32_t partOffset, int32_t count, int32_t itemSize,
                               uint8_t pageByte, int32_t bufBytes)
    : tAsyncRefRead(0, itemSize),
      partOffset_(partOffset),
      itemSize_(itemSize),
      pageByte_(pageByte) {
  SetPosIsItemNum(true);
  SetContiguous(true);
  // A block has to hold at least one item, or the reader could not advance.
  SetBufSize(std::max(bufBytes, itemSize));
  SetDataEnd(count);
  SetFile(file, partOffset);
}

void tIdxFlatReader::Retarget(tDBFile* file) {
  if (File() != file) {
    SetFile(file, partOffset_);
    // The buffered block came from the other file, so it is marked empty and the next access reads
    // again. With an unchanged file the block is kept.
    blockSize_ = 0;
  }
}

// Loads the next block as a half-open range [lo, hi), in either direction. With blocks of 30
// items, going down from 100 to 0 loads items 70 to 99; going up from 100 to 110 loads 100 to 109.
// `to` is never passed.
void tIdxFlatReader::AsyncReadBlock(int32_t from, int32_t to) {
  const int32_t n = BlockItems();
  int32_t lo = from;
  int32_t hi = from;
  if (descending_) {
    lo = std::max(to, from - n);
  } else {
    hi = std::min(to, from + n);
  }
  blockStart_ = lo;
  // Emptied before the read, so a failure or an empty range does not leave old items looking valid
  // under the new start.
  blockSize_ = 0;
  if (hi <= lo) return;
  AsyncReadLen(lo, hi - lo);
  DoRead();
  // Counts the items that arrived, which may be fewer than were asked for.
  blockSize_ = ItemsRead();
}

void tIdxFlatReader::DoRead() {
  if (RequestCount() == 0) return;
  tAsyncRefRead::DoRead();
  // Deciphers in place, and only the bytes really read. A page byte of 0 marks items stored plain,
  // such as record numbers.
  if (pageByte_ != 0) amCryptAsso(BatchData(), static_cast<uint32_t>(BytesRead()), pageByte_);
}

// tTableIndex ---------------------------------------------------------------

tTableIndex::tTableIndex(tTab& table, int16_t element)
    : table_(table),
      element_(element),
      detail_(&table.Detail(element)),
      keyLength_(detail_->KeyLength) {
  ComputeSegments();
}

// The geometry depends on the record count in the associator's head, so this has to run again
// whenever that count may have changed.
void tTableIndex::ComputeSegments() {
  count_ = table_.AssocHead().Count;
  geometry_ = IndexGeometry(keyLength_, count_);
}

// Places the index at `pos` and moves `pos` behind it, so calls for one index after another lay
// them out end to end: at 1000 with length 400, the next one starts at 1400. Nothing is written to
// the file until WriteIndexDef.
void tTableIndex::AssignIndexDef(int32_t& pos) {
  DropKept();
  ComputeSegments();
  def_ = {pos, static_cast<int32_t>(geometry_.Length)};
  pos += def_.Len;
}

tKsStatus tTableIndex::WriteIndexDef() {
  char buf[kInxHeadSize];
  EncodeKeyHead(def_, buf);
  return amWriteFile(Assoc(), table_.KeyHeadPos(element_), buf, false, kInxHeadSize) == kKsOk
             ? kKsOk
             : kKsIOError;
}

tKsStatus tTableIndex::DropIndex() {
  def_ = tInxHead();
  return WriteIndexDef();
}

tKsStatus tTableIndex::SetDef(const tInxHead& def) {
  DropKept();
  ComputeSegments();
  // The length follows from key length and record count, so a stored definition with another
  // length cannot describe this index. def_ then keeps its old value, but the kept streams and
  // fences are already gone.
  if (def.HasIndex() && def.Len != geometry_.Length) return kKsAssocDamaged;
  def_ = def;
  return kKsOk;
}

tDBFile* tTableIndex::Assoc() const { return table_.File(kKindAssoc); }

// Builds an array over one part of the index. A given stream stays the caller's, and the part
// starts `offset` bytes after its current position. Without one, the array owns a new associator
// stream and starts at def_.Pos + offset, for example 2048 + 300 = 2348. The page byte is set on
// the new stream only.
Owned<tVArray> tTableIndex::ArrayOver(tStream* stream, int64_t offset, int32_t count,
                                      int32_t itemSize, bool keys) {
  int32_t base = 0;
  bool owns = false;
  if (stream != nullptr) {
    base = stream->Position() + static_cast<int32_t>(offset);
  } else {
    auto* kas = new tKASFileStream(Assoc(), false);
    if (keys) kas->SetPageByte(detail_->AssocChar);
    stream = kas;
    owns = true;
    base = def_.Pos + static_cast<int32_t>(offset);
  }
  Owned<tVArray> a(new tVArray(stream, owns, base, count, itemSize));
  if (keys) a->SetCompare(detail_->KeyCompare);
  a->SetCRC(true, kIndexCrcStart);
  return a;
}

Owned<tVArray> tTableIndex::GetRefArray(tStream* stream) {
  return ArrayOver(stream, 0, geometry_.SegmentCount, keyLength_, true);
}

Owned<tVArray> tTableIndex::GetKeyArray(tStream* stream) {
  return ArrayOver(stream, geometry_.KeysOffset, count_, keyLength_, true);
}

Owned<tVArray> tTableIndex::GetInxArray(tStream* stream) {
  return ArrayOver(stream, geometry_.NumbersOffset, count_, kRecNumLength, false);
}

void tTableIndex::CheckCRC() {
  char stored[12];
  if (amReadFile(Assoc(), def_.Pos + static_cast<int32_t>(geometry_.CrcOffset), stored, 12) !=
      kKsOk) {
    throw EKSCException(kKsIOError);
  }
  // The order must match the stored sums: reference array at byte 0, keys at 4, record numbers at
  // 8.
  Owned<tVArray> arrays[3] = {GetRefArray(), GetKeyArray(), GetInxArray()};
  for (int i = 0; i < 3; ++i) {
    tVArray& a = *arrays[i];
    a.StartScan(kScanRead, 0);
    // The body is empty because the scan itself adds each item to the sum; a.CRC() is complete
    // only after the last item.
    while (a.GetNext() != nullptr) {
    }
    if (a.CRC() != DecodeFixed32(stored + 4 * i)) throw EKSCException(kKsAssocDamaged);
  }
}

Owned<tIdxFlatReader> tTableIndex::Reader(int32_t pos, int32_t itemSize, uint8_t pageByte) {
  // A cluster size of 0 gives blocks of 4096 bytes, one of 131072 gives 65536.
  const int32_t buf = std::clamp(table_.ClusterSize(), kLeastReaderBuffer, kReaderBuffer);
  return Owned<tIdxFlatReader>(new tIdxFlatReader(Assoc(), pos, count_, itemSize, pageByte, buf));
}

Owned<tIdxFlatReader> tTableIndex::GetKeyReader() {
  return Reader(KeysPos(), keyLength_, detail_->AssocChar);
}

Owned<tIdxFlatReader> tTableIndex::GetNumReader() { return Reader(NumbersPos(), kRecNumLength, 0); }

tTableIndex::~tTableIndex() { DropRefImage(); }

// Users are counted: the first takes the pool lock through GetAddr, later ones get the same
// address without locking again. Each result other than nullptr needs one FreeRefAddr; after
// nullptr there is nothing to free.
const char* tTableIndex::GetRefAddr() {
  // A table in the cache as a whole serves the array from there anyway.
  if (table_.ConstImage() != nullptr || table_.Manager().IO().Dictionary() == nullptr) {
    return nullptr;
  }
  if (!refImage_ && !refRefused_) {
    // Set before the attempt, so every way out but success leaves it set and a failed upload is
    // not repeated at each search. ForgetRefImage allows a new attempt.
    refRefused_ = true;
    LogFailureOf("Массив ссылок индекса не помещён в кэш", [this] {
      std::string stamp = ReadStamp();
      if (stamp.empty()) return;
      Owned<tIndexRefImage> image(new tIndexRefImage(*this, stamp));
      if (!image->CanUpLoad()) return;
      image->AddToCache();
      refImage_ = std::move(image);
      refStamp_ = std::move(stamp);
      refRefused_ = false;
    });
  }
  if (!refImage_) return nullptr;
  if (refUsers_ == 0) {
    refAddr_ = static_cast<const char*>(refImage_->GetAddr());
    if (refAddr_ == nullptr) {
      // The cache has lost the array. Dropping the image also sets refRefused_, so this index goes
      // on without it.
      DropRefImage();
      return nullptr;
    }
  }
  ++refUsers_;
  return refAddr_;
}

void tTableIndex::FreeRefAddr() {
  // The pool lock is released with the last user; a call without users does nothing.
  if (refUsers_ > 0 && --refUsers_ == 0) refImage_->FreeAddr();
}

tIndexDS& tTableIndex::CheckStream() {
  // Built at first use and kept for later checks. The reference is valid only until DropKept,
  // which runs whenever the definition is assigned anew.
  if (!checkStream_) checkStream_.reset(new tIndexDS(*this, kIdxKey | kIdxNum32, false));
  return *checkStream_;
}

tIndexDS& tTableIndex::SearchStream() {
  if (!searchStream_) searchStream_.reset(new tIndexDS(*this, kIdxNum32, false));
  return *searchStream_;
}

// Remembers every kFenceStep-th key from a run of `count` keys that begins at entry `start`. If
// the step were 16, a run from 10 to 39 would supply entries 16 and 32, as fences 1 and 2. Runs
// outside the index are ignored.
void tTableIndex::NoteFences(int32_t start, int32_t count, const char* keys) {
  const auto k = static_cast<size_t>(keyLength_);
  if (k == 0 || count <= 0 || start < 0 || start + count > count_) return;
  if (fenceKnown_.empty()) {
    const auto fences = static_cast<size_t>((count_ + kFenceStep - 1) / kFenceStep);
    fences_.resize(fences * k);
    fenceKnown_.assign(fences, 0);
  }
  // Starts at the first multiple of the step that is not below `start`.
  for (int32_t i = (start + kFenceStep - 1) / kFenceStep * kFenceStep; i < start + count;
       i += kFenceStep) {
    const auto f = static_cast<size_t>(i / kFenceStep);
    if (fenceKnown_[f] != 0) continue;
    std::memcpy(fences_.data() + f * k, keys + static_cast<size_t>(i - start) * k, k);
    fenceKnown_[f] = 1;
  }
}

// Narrows [from, to) around the first entry not less than `key`, or with `above` the first one
// greater, without reading the file. The range stays as it is when no fence lies inside it.
void tTableIndex::NarrowByFences(const char* key, bool above, const tCmpMethod& compare,
                                 int32_t& from, int32_t& to) const {
  if (fenceKnown_.empty() || from >= to || from < 0 || to > count_) return;
  // The fences inside [from, to): f0 .. f1 - 1.
  const int32_t f0 = (from + kFenceStep - 1) / kFenceStep;
  const int32_t f1 = (to + kFenceStep - 1) / kFenceStep;
  // The binary search may touch any fence in the range, so a single unknown one rules it out.
  for (int32_t f = f0; f < f1; ++f)
    if (fenceKnown_[static_cast<size_t>(f)] == 0) return;
  const auto k = static_cast<size_t>(keyLength_);
  // m: the first fence that is not before the bound.
  int32_t lo = f0;
  int32_t hi = f1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = compare(fences_.data() + static_cast<size_t>(mid) * k, key);
    if (c < 0 || (above && c == 0)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // Fence lo - 1 lies before the bound and fence lo does not. If the step were 16, lo = 3 in [0,
  // 100) would give from = 32 and to = 50, which still includes the fence entry 48 and the one
  // after it.
  if (lo > f0) from = (lo - 1) * kFenceStep;
  if (lo < f1) to = std::min(lo * kFenceStep + 2, to);
}

// Frees everything derived from the old definition. An empty fenceKnown_ also tells NoteFences to
// size the fences again for the new count.
void tTableIndex::DropKept() {
  checkStream_.reset();
  searchStream_.reset();
  fences_.clear();
  fences_.shrink_to_fit();
  fenceKnown_.clear();
  fenceKnown_.shrink_to_fit();
}

void tTableIndex::DropRefImage() {
  // GetAddr was called once however many users there are, so one FreeAddr balances it. It must
  // come before the image is destroyed, and addresses already handed out are invalid from here on.
  if (refUsers_ > 0) refImage_->FreeAddr();
  refUsers_ = 0;
  refAddr_ = nullptr;
  refImage_.reset();
  refStamp_.clear();
  refRefused_ = true;
}

void tTableIndex::ForgetRefImage() {
  DropRefImage();
  refRefused_ = false;
}

// The stamp is 24 bytes: position, length, record count and the three stored sums. An empty result
// means no index or a failed read, and GetRefAddr then makes no image.
std::string tTableIndex::ReadStamp() const {
  if (!def_.HasIndex()) return {};
  std::string stamp;
  PutFixed32(&stamp, static_cast<uint32_t>(def_.Pos));
  PutFixed32(&stamp, static_cast<uint32_t>(def_.Len));
  PutFixed32(&stamp, static_cast<uint32_t>(count_));
  char sums[12];
  if (amReadFile(Assoc(), def_.Pos + static_cast<int32_t>(geometry_.CrcOffset), sums, 12) !=
      kKsOk) {
    return {};
  }
  return stamp.append(sums, sizeof sums);
}

tKsStatus tTableIndex::Reopened(const tInxHead& def) {
  if (def.Pos != def_.Pos || def.Len != def_.Len || table_.AssocHead().Count != count_) {
    ForgetRefImage();
    return SetDef(def);
  }
  // An index rewritten in place can keep its position, length and count, so only the stored sums
  // show the change. They are read only if there is an image to protect; a failed read gives an
  // empty stamp, which differs and drops the image too.
  if (refImage_ && ReadStamp() != refStamp_) ForgetRefImage();
  return kKsOk;
}
