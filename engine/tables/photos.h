// Snapshots (photos) of a table's journal: the journal state of one moment,
// shared by every holder of the same journal size (reference counted), with
// the difference arrays of that moment built on first use (diff_arrays.h)
// as runs shared with the snapshot it was built on (diff_runs.h).
// A table keeps its snapshots in a list sorted by journal size, largest
// first; the largest stays in the list even when nobody holds it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/status.h"
#include "engine/tables/diff_arrays.h"
#include "engine/tables/diff_runs.h"
#include "engine/tables/journal.h"
#include "engine/tables/trans_id.h"
#include "platform/rtl/object.h"

class tDBFile;
class tTab;

class tDiffPart : public TObject {
  KALO_CLASS(tDiffPart, TObject)
 public:
  explicit tDiffPart(const tDiffState& state) : State(state) {}

  int32_t RefCount = 0;
  tDiffState State;  // with the id of the transaction that made it (zero: committed)
  bool Built = false;
  tDiffRuns Runs;  // the difference arrays once built
};

// The journal-size order of two snapshots (nullptr: an empty journal).
int64_t amCmpPhoto(const tDiffPart* a, const tDiffPart* b);

class tPhotoList {
 public:
  tPhotoList() = default;
  // Frees every snapshot.
  ~tPhotoList();
  tPhotoList(const tPhotoList&) = delete;
  tPhotoList& operator=(const tPhotoList&) = delete;

  // The list's snapshot for `state`, created and inserted when missing;
  // its count is increased.
  tDiffPart* PhotoFromHead(const tDiffState& state);
  // Reference-counted assignment: `ref` := `photo` (either may be nullptr).
  // A snapshot whose count falls to 0 is freed unless it is the largest.
  void Assign(tDiffPart*& ref, tDiffPart* photo);
  // Drops the snapshots nobody needs (see photos.cpp).
  void Pack();
  // Clears the transaction id `trid` from every snapshot that carries it.
  void CommitPhoto(const TRID& trid);
  // Every snapshot made inside transaction `trid` gets `saved`'s counts back
  // and is built again on its next use.
  void RollBackPhoto(const tDiffState& saved, const TRID& trid);
  // Builds the difference arrays of `s` (a snapshot of this list) from the
  // journal `kdn`, on the nearest built smaller snapshot, and looks record
  // `r` up (see BuildDiffArrays and LookUpDiff).
  tKsStatus BuildDiffViles(tDiffPart* s, tDBFile* kdn, int32_t r, int32_t& pos);

  const std::vector<tDiffPart*>& Items() const { return items_; }

 private:
  int32_t IndexOf(const tDiffPart* p) const;
  void Insert(tDiffPart* p);
  void Sort();
  void Remove(size_t i);

  std::vector<tDiffPart*> items_;  // owned; largest journal first
};

// A snapshot of the table's current committed state: the state in hand
// when this process holds the journal head, else the head as a journal
// wait without the writer flag reads it (the lock is let go at once).
tKsStatus amMakePhoto(tTab& table, tDiffPart*& photo);
// Lets go of its arrays and frees the snapshot; photo := nullptr.
void amFreePhoto(tDiffPart*& photo);
