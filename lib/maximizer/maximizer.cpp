// The caller-driven parabolic maximizer (maximizer.h).
#include "lib/maximizer/maximizer.h"

#include <cmath>

tMaximizer::tMaximizer(double Lower, double Upper, double Step, double Start)
    : maxMove_((Upper - Lower) * 0.1), lower_(Lower), upper_(Upper), step_(Step) {
  // Check reads the bounds and the step, so the centre can be set only after they are initialised.
  centre_ = Check(Start);
}

double tMaximizer::Check(double X) const {
  if (X < lower_ + step_) return lower_ + step_;
  if (X > upper_ - step_) return upper_ - step_;
  return X;
}

void tMaximizer::SetParm(double X) {
  centre_ = Check(X);
  flags_ = 0;
  phase_ = 0;
}

void tMaximizer::SetValue(double F) {
  if (phase_ == -1) {
    proposedValue_ = F;
    flags_ |= kProposedKnown;
  } else if (phase_ >= 0 && phase_ <= 2) {
    f_[phase_] = F;
    // Phases 0 to 2 map to the bits kKnown0 to kKnown2, which GetParm tests to find the next
    // point.
    flags_ |= static_cast<uint8_t>(1 << phase_);
  }
}

double tMaximizer::Propose() const {
  const double c = centre_;
  const double d = f_[1] + f_[2] - 2 * f_[0];
  if (d < 0) {
    // The top of the parabola. With centre 5, step 1 and values -1, -4 and 0 at 5, 4 and 6, d is
    // -2 and p = 5 - 0.5 * 4 / -2 = 6.
    const double p = Check(c - (step_ / 2) * (f_[2] - f_[1]) / d);
    if (std::fabs(p - c) <= maxMove_) return p;
    return Check(p > c ? c + maxMove_ : c - maxMove_);
  }
  // No hump: the later point wins a tie.
  int best = 0;
  if (f_[1] >= f_[best]) best = 1;
  if (f_[2] >= f_[best]) best = 2;
  if (best == 1) return Check(c - maxMove_);
  if (best == 2) return Check(c + maxMove_);
  return Check(f_[1] > f_[2] ? c - step_ / 2 : c + step_ / 2);
}

void tMaximizer::GetParm(double& X) {
  if ((flags_ & kProposed) != 0) {
    // Until the proposal's value is reported, repeated calls return the same point.
    if ((flags_ & kProposedKnown) == 0) {
      X = proposed_;
      return;
    }
    centre_ = Check(proposed_);
    f_[0] = proposedValue_;
    // The proposal's value serves as the new centre's value, so later rounds evaluate only the two
    // neighbours and the next proposal.
    flags_ = kKnown0;
  }
  const double points[3] = {Check(centre_), centre_ - step_, centre_ + step_};
  for (int16_t i = 0; i < 3; ++i) {
    if ((flags_ & (1 << i)) == 0) {
      phase_ = i;
      X = points[i];
      return;
    }
  }
  phase_ = -1;
  flags_ |= kProposed;
  proposed_ = Propose();
  X = proposed_;
}
