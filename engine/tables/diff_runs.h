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
#include <map>
#include <memory>
#include <vector>

#include "engine/base/status.h"
#include "engine/tables/diff_arrays.h"

// One element's values over the records a run changed, as fixed-size
// items in the order of their builder (for key look-ups that must not read
// every journal image again after each write).
struct tRunKeys {
  int32_t ItemSize = 0;
  std::vector<char> Items;
  // The least and the largest record number of the items (0 without any).
  int32_t LeastNumber = 0;
  int32_t LargestNumber = 0;
  int32_t Count() const { return ItemSize > 0 ? static_cast<int32_t>(Items.size()) / ItemSize : 0; }
  const char* Item(int32_t i) const { return Items.data() + static_cast<size_t>(i) * ItemSize; }
};
using tRunKeysBuilder = std::function<tRunKeys(tDiffArrays&)>;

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
  // Calls f with the items of element `element` of every run, newest run
  // first. A run's items are made by `build` from its arrays on the first
  // ask and kept with the run, which never changes; the builder must give
  // the same items for the same element every time. Throws what `build` and
  // `f` throw (nothing is kept then).
  void ForEachRunKeys(int32_t element, const tRunKeysBuilder& build,
                      const std::function<void(const tRunKeys&)>& f) const;
  void Clear() { runs_.clear(); }
  size_t Count() const { return runs_.size(); }

 private:
  struct tRun {
    tDiffArrays Arrays;
    // Built on demand by ForEachRunKeys, by element number.
    mutable std::map<int32_t, std::shared_ptr<const tRunKeys>> Keys;
    ~tRun() { Arrays.Free(); }
    int32_t Items() const;
  };
  // runs_[i] := runs_[i] merged with runs_[i + 1] (dropped).
  tKsStatus MergeAt(size_t i);

  std::vector<std::shared_ptr<tRun>> runs_;  // oldest first
  tDiffArrays none_;
};
