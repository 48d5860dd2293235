// tJournalKeys: what the unique-key check of a record write needs of an
// open table's change journal, kept in memory so that the check does not
// read the journal: the latest version of every record the journal holds
// and, per unique key (field and substring keys), the values of the
// journal's record images ordered by the key's compare method.
//
// The cache covers a prefix of the journal (its first entries) and is
// brought up to the state in hand by reading only the entries beyond it;
// the write path hands it each change it writes, so that a writer's own
// adds cost no read. It goes stale only when the journal shrinks: a failed
// write or a rolled-back transaction restores an older state (RollBackLog),
// an emptying truncates it, or a head read from disk counts fewer entries.
// The table cuts it back then; a cache ahead of the state it is asked for
// is dropped and read again. Other stations only append behind the
// committed counts, and emptying the journal needs the table for exclusive
// use, so the prefix this process has read never changes under it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/status.h"

class tTab;
struct tDetail;
struct tDiffState;

class tJournalKeys {
 public:
  // Brings the cache to `state` (the table's journal state in hand, under
  // its journal lock): reads the entries and images beyond the cached
  // prefix, or all of them when the cache is ahead of the state, belongs to
  // another permanent part, or was never filled. -80 for an entry or image
  // that contradicts the state, file statuses; the cache is empty after a
  // failure.
  tKsStatus Sync(tTab& t, const tDiffState& state);

  // The change just written as entry `entry` (0-based): record `number`,
  // image `position` (0: a deletion) holding `record` (plain, canonical).
  // Taken when the cache ends right before it; otherwise left for Sync.
  void Note(int32_t entry, int32_t number, int32_t position, const char* record);

  // The journal now holds only its first `entries` entries.
  void CutBack(int32_t entries);
  void Drop();

  // The journal holds a version of record `n` (changed or deleted).
  bool Holds(int32_t n) const { return versions_.count(n) != 0; }
  // A record other than `self`, not deleted, whose latest image holds
  // `value` of key `element` (one of the table's unique field or substring
  // keys, compared with its compare method); 0 when there is none. -5 for
  // an element the cache does not keep.
  int32_t Holder(int32_t element, const char* value, int32_t self) const;

 private:
  struct tKeyOrder {
    using is_transparent = void;
    const tDetail* Key;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using tValues = std::multimap<std::string, int32_t, tKeyOrder>;  // value -> image
  struct tKeyValues {
    const tDetail* Key;
    tValues Values;
  };

  void Start(tTab& t);
  // Takes one entry in journal order; false when it contradicts the cache.
  bool Take(int32_t number, int32_t position, const char* record);

  bool active_ = false;
  int32_t permanent_ = 0;  // records of the permanent part it was read on
  int32_t entries_ = 0;
  int32_t recLength_ = 0;
  std::vector<int32_t> imageRecords_;            // image p at p - 1: its record
  std::unordered_map<int32_t, int32_t> versions_;  // record -> latest image, 0 deleted
  std::vector<tKeyValues> keys_;
};
