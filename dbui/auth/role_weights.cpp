#include "dbui/auth/role_weights.h"

#include <algorithm>
#include <cmath>

#include "core/bus/bus.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"

TSubroleMove PlanSubroleMove(const std::vector<std::pair<double, int32_t>>& Order, size_t At,
                             bool Up) {
  const double w0 = Order[At].first;
  const double w1 = Order[At - 1].first;
  const double w2 = At >= 2 ? Order[At - 2].first : (Up ? w1 + 2 : 0);
  const double w3 = At + 1 < Order.size() ? Order[At + 1].first : (Up ? 0 : w0 + 2);
  auto between = [](double w, double a, double b) { return (w > a && w < b) || (w > b && w < a); };
  TSubroleMove move;
  if (std::fabs(w3 - w0) > std::fabs(w1 - w2)) {
    move.SubRole = Order[At - 1].second;
    move.Weight = (w0 + w3) / 2;
    move.Done = between(move.Weight, w0, w3);
  } else {
    move.SubRole = Order[At].second;
    move.Weight = (w2 + w1) / 2;
    move.Done = between(move.Weight, w2, w1);
  }
  return move;
}

TBMHAdjustWeights::TBMHAdjustWeights(tBatchModify* Batch,
                                     std::vector<std::pair<double, int32_t>> Links)
    : batch_(Batch) {
  weightField_ = batch_->Record()->FieldFromNameE("ВесПодроли");
  subRoleField_ = batch_->Record()->FieldFromNameE("Подроль");
  std::stable_sort(Links.begin(), Links.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  double next = 1.0;
  for (const auto& link : Links) weights_[link.second] = next++;
  InstallEventHandler(batch_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(batch_, kEvBatchRecordChanged,
                      TComEventHandler::Bind<&TBMHAdjustWeights::hnd_Record>(this));
}

TBMHAdjustWeights::~TBMHAdjustWeights() {
  RemoveEventHandler(batch_, kEvBatchRecordChanged,
                     TComEventHandler::Bind<&TBMHAdjustWeights::hnd_Record>(this));
  RemoveEventHandler(batch_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TBMHAdjustWeights::hnd_Record(TComEvent& event) {
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  auto weight =
      weights_.find(static_cast<int32_t>(data->Record->GetAsIntegerByNumber(subRoleField_)));
  if (weight == weights_.end()) {
    data->Status = BatchModify_Skip;
    return;
  }
  data->Record->SetAsDoubleByNumber(weightField_, weight->second);
  data->Status = BatchModify_Modify;
}
