// The difference arrays of a snapshot kept as runs: each run holds the
// arrays of a stretch of the journal, built once and then never changed,
// so a snapshot built on a smaller one shares that one's runs and adds a
// run of its own new entries. Adjacent runs are merged while the older is
// not more than four times the newer, so a snapshot holds a few runs of
// falling size and every entry is copied a logarithmic number of times however
// often the table is written and looked at (a table object looks after
// every write). Taken together the runs mean what one set of arrays built
// over the whole stretch means: a number deleted in any run is deleted,
// else the newest run that changed it gives its image.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/status.h"
#include "engine/tables/diff_arrays.h"

class tDiffRuns {
 public:
  // Appends the arrays of the entries that follow the runs held (taken
  // over, whatever happens) and merges runs as above. On failure the runs
  // are left as they were and the status returned.
  tKsStatus Append(tDiffArrays& fresh);
  // Looks record `r` up (as LookUpDiff over the arrays of all runs).
  tKsStatus LookUp(int32_t r, int32_t& pos) const;
  // Every deleted number of every run, in no particular order; a number
  // deleted in two runs (a damaged journal) comes twice. Throws what `f`
  // throws and EKSCException for a spill-set failure.
  void ForEachDeleted(const std::function<void(int32_t)>& f) const;
  // Merges all runs into one and returns its arrays (empty arrays without
  // runs): for readers that walk the arrays whole.
  tKsStatus Flatten(tDiffArrays*& arrays);
  void Clear() { runs_.clear(); }
  size_t Count() const { return runs_.size(); }

 private:
  struct tRun {
    tDiffArrays Arrays;
    ~tRun() { Arrays.Free(); }
    int32_t Items() const;
  };
  // runs_[i] := runs_[i] merged with runs_[i + 1] (dropped).
  tKsStatus MergeAt(size_t i);

  std::vector<std::shared_ptr<tRun>> runs_;  // oldest first
  tDiffArrays none_;
};
