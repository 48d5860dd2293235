// The snapshot list of a table.
#include "engine/tables/photos.h"

#include <algorithm>

#include "engine/tables/table.h"

namespace {

bool HasTrid(const tDiffState& s) { return !(s.Trid == TRID()); }

}  // namespace

// The sign gives the order: positive when `a` has the larger journal. Only journal positions are
// compared, so two different snapshots may come out equal here; IndexOf compares pointers instead
// when identity matters.
int64_t amCmpPhoto(const tDiffPart* a, const tDiffPart* b) {
  const int64_t ea = a != nullptr ? amDNumPosFromState(a->State) : DifferOffset(0);
  const int64_t eb = b != nullptr ? amDNumPosFromState(b->State) : DifferOffset(0);
  return ea - eb;
}

tPhotoList::~tPhotoList() {
  for (tDiffPart* p : items_) FreeObject(p);
}

int32_t tPhotoList::IndexOf(const tDiffPart* p) const {
  const auto it = std::find(items_.begin(), items_.end(), p);
  return it != items_.end() ? static_cast<int32_t>(it - items_.begin()) : -1;
}

// Goes before the first strictly smaller snapshot and so behind its equals, which keeps items_
// largest first. With sizes 90, 60, 30 a new 60 lands at index 2.
void tPhotoList::Insert(tDiffPart* p) {
  const auto at = std::find_if(items_.begin(), items_.end(),
                               [p](const tDiffPart* q) { return amCmpPhoto(q, p) < 0; });
  items_.insert(at, p);
}

void tPhotoList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const tDiffPart* a, const tDiffPart* b) { return amCmpPhoto(a, b) > 0; });
}

// Every index above `i` moves down by one, which is why Pack walks from the end.
void tPhotoList::Remove(size_t i) {
  FreeObject(items_[i]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

tDiffPart* tPhotoList::PhotoFromHead(const tDiffState& state) {
  // The probe only lends its state to the comparison and never enters the list.
  tDiffPart probe(state);
  for (tDiffPart* p : items_) {
    if (amCmpPhoto(p, &probe) == 0) {
      ++p->RefCount;
      return p;
    }
  }
  auto* p = new tDiffPart(state);
  // Counted before Pack runs: with a count of 0 this unbuilt snapshot would be freed there at once
  // unless it stood at index 0.
  p->RefCount = 1;
  Insert(p);
  Pack();
  return p;
}

void tPhotoList::Assign(tDiffPart*& ref, tDiffPart* photo) {
  if (ref == nullptr && photo == nullptr) return;
  tDiffPart* taken = nullptr;
  if (photo != nullptr) {
    if (IndexOf(photo) >= 0) {
      taken = photo;
    } else {
      // A photo from outside this list serves only as a pattern: a listed snapshot of the same
      // size is taken, or a new one is made from its State. `photo` itself is neither stored nor
      // counted.
      for (tDiffPart* p : items_) {
        if (amCmpPhoto(p, photo) == 0) taken = p;
      }
      if (taken == nullptr) {
        taken = new tDiffPart(photo->State);
        Insert(taken);
      }
    }
    // The new holder is counted before the old one is released, so assigning a snapshot to the
    // reference that already holds it goes 1, 2, 1 and frees nothing.
    ++taken->RefCount;
  }
  tDiffPart* previous = ref;
  ref = taken;
  if (previous == nullptr || --previous->RefCount > 0) return;
  const int32_t at = IndexOf(previous);
  if (at == 0) return;  // the largest stays, even unheld
  if (at > 0) {
    // `previous` has to leave the list before Pack, which could otherwise free it ahead of the
    // FreeObject below.
    items_.erase(items_.begin() + at);
    Pack();
  }
  FreeObject(previous);
}

// Packing: a = the first built committed snapshot (count when none), b = the
// first built one of a transaction (-1 when none); from the last index down
// to 1 an unheld snapshot goes when it is not built, lies beyond a, or lies
// strictly between b and a.
void tPhotoList::Pack() {
  const auto n = static_cast<int32_t>(items_.size());
  int32_t a = n;
  int32_t b = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (!items_[i]->Built) continue;
    if (!HasTrid(items_[i]->State)) {
      if (a == n) a = i;
    } else if (b < 0) {
      b = i;
    }
  }
  // Example with four unheld built snapshots, 0 and 1 of a transaction, 2 and 3 committed: a = 2,
  // b = 0. Index 3 goes (beyond a), 2 stays, 1 goes (between), 0 is never visited. Going downwards
  // keeps a, b and the lower indexes valid after a removal.
  for (int32_t i = n - 1; i >= 1; --i) {
    const tDiffPart* p = items_[static_cast<size_t>(i)];
    if (p->RefCount == 0 && (!p->Built || i > a || (i > b && i < a))) {
      Remove(static_cast<size_t>(i));
    }
  }
}

void tPhotoList::CommitPhoto(const TRID& trid) {
  for (tDiffPart* p : items_) {
    if (HasTrid(p->State) && p->State.Trid == trid) p->State.Trid = TRID();
  }
  Pack();
}

void tPhotoList::RollBackPhoto(const tDiffState& saved, const TRID& trid) {
  for (tDiffPart* p : items_) {
    if (!HasTrid(p->State) || !(p->State.Trid == trid)) continue;
    p->State = saved;
    // The runs belong to the state just replaced. If Built stayed true, BuildDiffViles would
    // answer from them without reading the journal.
    p->Runs.Clear();
    p->Built = false;
  }
  // States changed in place, so the order is restored before Pack, whose rules go by index.
  Sort();
  Pack();
}

tKsStatus tPhotoList::BuildDiffViles(tDiffPart* s, tDBFile* kdn, int32_t r, int32_t& pos) {
  pos = r;
  if (s->State.EntryCount() == 0) {
    s->Built = true;
    return kKsOk;
  }
  if (s->Built) return r != 0 ? s->Runs.LookUp(r, pos) : kKsOk;
  // The base: the nearest built snapshot of a smaller journal, whose runs
  // this one shares.
  tDiffPart* base = nullptr;
  for (tDiffPart* p : items_) {
    if (p != s && p->Built && amCmpPhoto(p, s) < 0 &&
        (base == nullptr || amCmpPhoto(p, base) > 0)) {
      base = p;
    }
  }
  tJournalSpan span;
  const tDiffState none;
  const tDiffState& from = base != nullptr ? base->State : none;
  // Only the part beyond the base is read. With a base of 100 entries and 130 in `s`, the span
  // runs from 100 to 130; without a base it starts from the empty state.
  span.FirstEntry = from.EntryCount();
  span.EndEntry = s->State.EntryCount();
  span.Total = s->State.Total;
  span.Images = s->State.ImageCount();
  span.NewImages = s->State.ImageCount() - from.ImageCount();
  span.NewDeleted = s->State.Deleted - from.Deleted;
  s->Runs = base != nullptr ? base->Runs : tDiffRuns();
  tDiffArrays fresh;
  int32_t unused = 0;
  tKsStatus st = BuildDiffArrays(kdn, span, nullptr, 0, unused, fresh);
  if (st == kKsOk) st = s->Runs.Append(fresh);
  if (st == kKsOk) {
    s->Built = true;
    if (r != 0) st = s->Runs.LookUp(r, pos);
  } else {
    // Built is still false here, so the next call starts over instead of using half-built runs.
    s->Runs.Clear();
  }
  // The status and `pos` are settled by now, since Pack may free `s` when nobody holds it.
  Pack();
  return st;
}

tKsStatus amMakePhoto(tTab& table, tDiffPart*& photo) {
  photo = nullptr;
  tDiffState state = table.JournalState();
  if ((table.State() & kTabHeadLocked) == 0) {
    const tKsStatus st = amLockDiffHead(&table, state, false, false);
    if (st != kKsOk) return st;
    // Only a lock taken by the call above is released; a head that was locked on entry never
    // reaches this branch.
    if ((table.State() & kTabHeadLocked) != 0) amUnlockDiffHead(&table);
  }
  photo = table.Photos().PhotoFromHead(state);
  return kKsOk;
}

void amFreePhoto(tDiffPart*& photo) { FreeAndNil(photo); }
