// What the maintenance functions share: the index rebuild in place, the
// load of a rebuilt table that keeps the surrogate counter, and the guard
// that drops an unfinished rebuild from $TECHTAB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/tech_move.h"
#include "engine/tables/table.h"

// Builds every index of the permanent part of `t` anew; the records a
// unique key rejects are deleted through the journal (copies to "PROBLEM"
// with kKsmToProblem in `flags`) unless `rejected` is given, which then
// receives their numbers. The number rejected or a status; on a failure
// the table is left unindexed.
int32_t RebuildIndexes(tTab& t, int32_t flags, std::vector<int32_t>* rejected = nullptr);

// Loads the records `next` supplies (as a load method: 1 one more, 0 the
// end, negative a failure) into the empty table `nt` with the load flags,
// letting the records keep their surrogate values, and leaves its counter
// at `counter`. The number of records the load dropped, or a status.
int32_t LoadKeepingCounter(tTab& nt, int32_t count, std::function<int32_t(char*)>& next,
                           int32_t loadFlags, uint32_t counter);

// Drops what a rebuild left in $TECHTAB unless it was moved into place.
class tTechGuard {
 public:
  explicit tTechGuard(const std::string& tech) : tech_(tech) {}
  ~tTechGuard() {
    if (!kept_) DropTechTable(tech_);
  }
  tTechGuard(const tTechGuard&) = delete;
  tTechGuard& operator=(const tTechGuard&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::string tech_;
  bool kept_ = false;
};

