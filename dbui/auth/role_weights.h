// The order of a role's sub-roles: each link's "ВесПодроли", the heavier
// first. A link moves one place by taking a weight between two neighbours,
// so that one record is written; when the neighbours are too close for a
// weight between them, the role's links are renumbered 1.0, 2.0, ... in
// their order first (TBMHAdjustWeights over a batch modification).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/bus/sbase_class.h"

class tBatchModify;

// The one write of a move step: SubRole's link gets Weight.
struct TSubroleMove {
  bool Done = false;
  int32_t SubRole = 0;
  double Weight = 0;
};

// The move of Order[At] (At >= 1) one place towards the front of Order, the
// role's links as (weight, sub-role) sorted heaviest first when Up, lightest
// first otherwise. With w0 its weight, w1 and w2 those of the two links
// before it and w3 that of the link after it (w2 beyond the first: w1 + 2
// up, 0 down; w3 beyond the last: 0 up, w0 + 2 down): when |w3 - w0| >
// |w1 - w2| the link before goes behind it at (w0 + w3) / 2, otherwise it
// goes before the link before at (w2 + w1) / 2. Not Done when that midpoint
// is not strictly between its neighbours.
TSubroleMove PlanSubroleMove(const std::vector<std::pair<double, int32_t>>& Order, size_t At,
                             bool Up);

// Writes 1.0, 2.0, ... into "ВесПодроли" of the batch's records (one role's
// links) in ascending order of their current weight, ties in the table's
// order: the batch visits the records in the engine's order, so the new
// weights are ranked from the links first. Lives as long as the batch.
class TBMHAdjustWeights : public TSBaseClass {
  KALO_CLASS(TBMHAdjustWeights, TSBaseClass)
 public:
  // Links: (weight, sub-role) of every record the batch will visit.
  TBMHAdjustWeights(tBatchModify* Batch, std::vector<std::pair<double, int32_t>> Links);
  ~TBMHAdjustWeights() override;

 private:
  void hnd_Record(TComEvent& event);

  tBatchModify* batch_;
  int16_t weightField_ = 0;
  int16_t subRoleField_ = 0;
  std::unordered_map<int32_t, double> weights_;  // sub-role -> new weight
};
