// Building, merging and searching the difference arrays.
#include "engine/tables/diff_arrays.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/tables/diff_sort.h"
#include "engine/tables/journal_format.h"
#include "engine/tables/table_status.h"

namespace {

// .KDN entries are read in buffers of at most this many bytes.
constexpr int32_t kEntrySize = static_cast<int32_t>(kDifferSize);
constexpr int32_t kEntryBuffer = 54614 / kEntrySize * kEntrySize;
constexpr int32_t kChunk = 65536;

void Check(int32_t status) {
  if (status < 0) throw EKSCException(status);
}

int32_t NumOf(const char* item) { return item != nullptr ? RecNumToPos(item) : INT32_MAX; }

class tItemWriter;

// The items of a set in order. A snapshot is made on every write of a
// table, so the buffers are sized to the set and left unfilled: reading
// fills them.
class tItemReader {
 public:
  explicit tItemReader(VILE& v) : v_(v) {
    if (v_.Size > 0) Check(amOpenVile(v_, 0, 1));
    const int32_t item = std::max(v_.ItemSize, 1);
    size_ = std::max(item, std::min(kChunk / item * item, std::max(v_.Size, 0)));
    buf_.reset(new char[static_cast<size_t>(size_)]);
  }
  // The next item, or nullptr at the end.
  const char* Next() {
    if (at_ >= have_) {
      if (pos_ >= v_.Size) return nullptr;
      const int32_t n = std::min(size_, v_.Size - pos_);
      amSeekVile(v_, pos_, 0, nullptr);
      if (amReadVile(v_, buf_.get(), n, nullptr) != n) Check(kKsIOError);
      pos_ += n;
      have_ = n;
      at_ = 0;
    }
    const char* p = buf_.get() + at_;
    at_ += v_.ItemSize;
    return p;
  }
  // Puts `item` (the one Next gave last) and the items after it whose
  // numbers are below `bound` into `out`, a buffer's run at a time (the set
  // is sorted); returns the first item at or above `bound`, nullptr at the
  // end.
  const char* CopyBelow(const char* item, int32_t bound, tItemWriter& out);

 private:
  VILE& v_;
  std::unique_ptr<char[]> buf_;
  int32_t size_ = 0;
  int32_t pos_ = 0;
  int32_t have_ = 0;
  int32_t at_ = 0;
};

// Appends items to a set from its start; Finish cuts it to what was
// written. Writing behind a reader of the same set is safe: the writer never
// passes what the reader has taken.
class tItemWriter {
 public:
  // The buffer is sized to the set too (at most a chunk), as the reader's.
  explicit tItemWriter(VILE& v)
      : v_(v),
        size_(std::max(v_.ItemSize, std::min(kChunk / std::max(v_.ItemSize, 1) * v_.ItemSize,
                                             std::max(v_.Size, 0)))),
        buf_(new char[static_cast<size_t>(std::max(size_, 1))]) {}
  void Put(const void* item) { PutRun(static_cast<const char*>(item), v_.ItemSize); }
  // Whole items, `bytes` in all; a run as long as the buffer goes to the
  // set straight.
  void PutRun(const char* items, int32_t bytes) {
    if (used_ == 0 && bytes >= size_ && bytes > 0) {
      Check(amWritePosVile(v_, pos_, items, nullptr, bytes));
      pos_ += bytes;
      return;
    }
    while (bytes > 0) {
      const int32_t n = std::min(bytes, size_ - used_);
      std::memcpy(buf_.get() + used_, items, static_cast<size_t>(n));
      used_ += n;
      items += n;
      bytes -= n;
      if (used_ + v_.ItemSize > size_) Flush();
    }
  }
  void Finish() {
    Flush();
    if (v_.ItemSize > 0) Check(amSizeVile(v_, pos_));
  }

 private:
  void Flush() {
    if (used_ == 0) return;
    Check(amWritePosVile(v_, pos_, buf_.get(), nullptr, used_));
    pos_ += used_;
    used_ = 0;
  }
  VILE& v_;
  int32_t size_;
  std::unique_ptr<char[]> buf_;
  int32_t used_ = 0;
  int32_t pos_ = 0;
};

const char* tItemReader::CopyBelow(const char* item, int32_t bound, tItemWriter& out) {
  const int32_t size = v_.ItemSize;
  while (item != nullptr && NumOf(item) < bound) {
    // The first of the buffered items from `item` on that reaches `bound`.
    int32_t lo = 1;
    int32_t hi = static_cast<int32_t>(buf_.get() + have_ - item) / size;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (NumOf(item + mid * size) < bound) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    out.PutRun(item, lo * size);
    at_ = static_cast<int32_t>(item - buf_.get()) + lo * size;
    item = Next();
  }
  return item;
}

void Create(VILE& v, int32_t count, int32_t itemSize) {
  if (count > 0) Check(amCreateVile(v, count, itemSize, 2, 0));
}

// Deletes a set that holds no item.
void DropEmpty(VILE& v) {
  if (v.Size == 0) amDeleteVile(v);
}

// Drops from `changes` (sorted) every number of `deleted` (sorted).
void DropDeleted(VILE& changes, VILE& deleted) {
  if (changes.Size == 0 || deleted.Size == 0) return;
  tItemReader in(changes);
  tItemReader gone(deleted);
  tItemWriter out(changes);
  const char* g = gone.Next();
  for (const char* c = in.Next(); c != nullptr; c = in.Next()) {
    while (NumOf(g) < NumOf(c)) g = gone.Next();
    if (NumOf(g) != NumOf(c)) out.Put(c);
  }
  out.Finish();
}

// dest := the numbers of both sorted sets, each once.
void Union(VILE& a, VILE& b, VILE& dest) {
  Create(dest, (a.Size + b.Size) / kRecFNumSize, kRecFNumSize);
  tItemReader ra(a);
  tItemReader rb(b);
  tItemWriter out(dest);
  const char* x = ra.Next();
  const char* y = rb.Next();
  while (x != nullptr || y != nullptr) {
    const int32_t nx = NumOf(x);
    const int32_t ny = NumOf(y);
    out.Put(nx <= ny ? x : y);
    if (nx <= ny) x = ra.Next();
    if (ny <= nx) y = rb.Next();
  }
  out.Finish();
}

// dest := the fresh entries, and the base's whose numbers the fresh ones
// neither change nor delete.
void MergeChanges(VILE& base, VILE& fresh, VILE& freshDeleted, VILE& dest) {
  Create(dest, (base.Size + fresh.Size) / kDifferSize, kDifferSize);
  tItemReader rb(base);
  tItemReader rf(fresh);
  tItemReader rd(freshDeleted);
  tItemWriter out(dest);
  const char* b = rb.Next();
  const char* f = rf.Next();
  const char* d = rd.Next();
  while (b != nullptr || f != nullptr) {
    const int32_t nf = NumOf(f);
    if (d == nullptr && NumOf(b) < nf) {
      // No deletion left: the base's items up to the next fresh one stay.
      b = rb.CopyBelow(b, nf, out);
      continue;
    }
    const int32_t nb = NumOf(b);
    if (nf <= nb) {
      out.Put(f);
      f = rf.Next();
      if (nf == nb) b = rb.Next();
      continue;
    }
    while (NumOf(d) < nb) d = rd.Next();
    if (NumOf(d) != nb) out.Put(b);
    b = rb.Next();
  }
  out.Finish();
}

// Binary search of `r` in a sorted set; the item or nullptr.
bool Find(VILE& v, int32_t r, char* item) {
  if (v.Size == 0) return false;
  // A set in memory is searched where it lies (lookups come after every
  // write of a table); a file set through its window.
  const bool inMemory = (v.Flags & kVileStorageMask) != kVileInFile && v.Data != nullptr;
  if (!inMemory) Check(amOpenVile(v, 0, 1));
  int32_t lo = 0;
  int32_t hi = v.Size / v.ItemSize;
  // Most records read lie outside the span of a later run's numbers.
  if (inMemory && (r < RecNumToPos(v.Data) || r > RecNumToPos(v.Data + (hi - 1) * v.ItemSize)))
    return false;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const char* at = item;
    if (inMemory) {
      at = v.Data + mid * v.ItemSize;
    } else {
      amSeekVile(v, mid * v.ItemSize, 0, nullptr);
      if (amReadVile(v, item, v.ItemSize, nullptr) != v.ItemSize) Check(kKsIOError);
    }
    const int32_t n = RecNumToPos(at);
    if (n == r) {
      if (at != item) std::memcpy(item, at, static_cast<size_t>(v.ItemSize));
      return true;
    }
    if (n < r) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

// merged := older with newer over it. With `take`, newer.Deleted is taken
// over when older has none, once nothing can fail any more; otherwise
// newer is left as it is.
void MergeInto(tDiffArrays& older, tDiffArrays& newer, tDiffArrays& merged, bool take) {
  const bool takeDeleted = take && older.Deleted.Size == 0;
  if (!takeDeleted) Union(older.Deleted, newer.Deleted, merged.Deleted);
  MergeChanges(older.Changes, newer.Changes, takeDeleted ? newer.Deleted : merged.Deleted,
               merged.Changes);
  if (takeDeleted) {
    merged.Deleted = newer.Deleted;
    newer.Deleted = VILE{};
  }
  DropEmpty(merged.Deleted);
  DropEmpty(merged.Changes);
}

tKsStatus StatusOfCurrent() {
  try {
    throw;
  } catch (const EKSCException& e) {
    return e.Status();
  } catch (...) {
    return kKsIOError;
  }
}

}  // namespace

void tDiffArrays::Free() {
  amDeleteVile(Deleted);
  amDeleteVile(Changes);
}

tKsStatus LookUpDiff(tDiffArrays& arrays, int32_t r, int32_t& pos) {
  pos = r;
  try {
    char item[kDifferSize];
    if (Find(arrays.Deleted, r, item)) return kKsRecordsDeleted;
    if (Find(arrays.Changes, r, item)) pos = DifferToPos(item) + kDiffImageBit;
    return kKsOk;
  } catch (...) {
    return StatusOfCurrent();
  }
}

tKsStatus BuildDiffArrays(tDBFile* kdn, const tJournalSpan& span, tDiffArrays* base, int32_t lookup,
                          int32_t& pos, tDiffArrays& out) {
  pos = lookup;
  tDiffArrays fresh;
  tDiffArrays merged;
  // What the fresh entries say of the record looked up.
  enum { kUnseen, kChanged, kDeleted } found = kUnseen;
  try {
    Create(fresh.Changes, span.NewImages, kDifferSize);
    Create(fresh.Deleted, span.NewDeleted, kRecFNumSize);
    {
      tItemWriter changes(fresh.Changes);
      tItemWriter deleted(fresh.Deleted);
      int32_t imagesLeft = span.NewImages;
      int32_t deletedLeft = span.NewDeleted;
      // Sized to the entries to read: one write adds one entry.
      std::vector<char> buf(static_cast<size_t>(
          std::min(kEntryBuffer, std::max(span.EndEntry - span.FirstEntry, 1) * kEntrySize)));
      for (int32_t i = span.FirstEntry; i < span.EndEntry;) {
        const int32_t n = std::min(span.EndEntry - i, kEntryBuffer / kEntrySize);
        if (amReadFile(kdn, static_cast<int32_t>(DifferOffset(i)), buf.data(), n * kEntrySize) !=
            kKsOk) {
          Check(kKsIOError);
        }
        for (int32_t j = 0; j < n; ++j) {
          const char* e = buf.data() + j * kEntrySize;
          const int32_t num = DifferToNum(e);
          const int32_t at = DifferToPos(e);
          if (num < 1 || num > span.Total || at > span.Images) Check(kKsJournalDamaged);
          if (at > 0) {
            if (imagesLeft-- == 0) Check(kKsJournalDamaged);
            if (num == lookup) {
              pos = at + kDiffImageBit;
              found = kChanged;
            }
            changes.Put(e);
          } else {
            if (deletedLeft-- == 0) Check(kKsJournalDamaged);
            if (num == lookup) found = kDeleted;
            deleted.Put(e);
          }
        }
        i += n;
      }
      changes.Finish();
      deleted.Finish();
    }
    Check(amSortDiffVile(fresh.Deleted, kDiffDeletedFlags));
    Check(amSortDiffVile(fresh.Changes, kDiffChangesFlags));
    DropDeleted(fresh.Changes, fresh.Deleted);
    DropEmpty(fresh.Deleted);
    DropEmpty(fresh.Changes);
    if (base == nullptr || base->Empty()) {
      out = fresh;
      fresh = tDiffArrays();
    } else {
      if (found == kUnseen && lookup != 0) {
        const tKsStatus st = LookUpDiff(*base, lookup, pos);
        if (st == kKsRecordsDeleted) found = kDeleted;
        Check(st == kKsRecordsDeleted ? kKsOk : st);
      }
      MergeInto(*base, fresh, merged, true);
      fresh.Free();
      out = merged;
      merged = tDiffArrays();
    }
  } catch (...) {
    fresh.Free();
    merged.Free();
    pos = lookup;
    return StatusOfCurrent();
  }
  return found == kDeleted ? kKsRecordsDeleted : kKsOk;
}

tKsStatus MergeDiffArrays(tDiffArrays& older, tDiffArrays& newer, tDiffArrays& out) {
  tDiffArrays merged;
  try {
    MergeInto(older, newer, merged, false);
  } catch (...) {
    merged.Free();
    return StatusOfCurrent();
  }
  out = merged;
  return kKsOk;
}
