// `tMaximizer`: a caller-driven search for the maximum of a function of one
// real parameter on an interval. The maximizer hands out a parameter
// (`GetParm`), the caller evaluates the function there and reports the value
// (`SetValue`), for as many rounds as the caller wants. Each round fits a
// parabola through the centre and its two neighbours (centre -/+ step) and
// proposes a move towards the parabola's top, never farther than a tenth of
// the interval; the proposed point becomes the next centre.
//
// Reals are held as doubles: the maximizer is never stored, so no narrower
// real format is needed.
#pragma once

#include <cstdint>

#include "lib/objects/sobject.h"

class tMaximizer : public objlib::tSObject {
  KALO_CLASS(tMaximizer, objlib::tSObject)
 public:
  // State flags.
  static constexpr uint8_t kKnown0 = 1;    // value at the centre
  static constexpr uint8_t kKnown1 = 2;    // value at centre - step
  static constexpr uint8_t kKnown2 = 4;    // value at centre + step
  static constexpr uint8_t kProposed = 8;  // a move has been proposed
  static constexpr uint8_t kProposedKnown = 16;

  // Centre := Check(Start); the maximum move is a tenth of the interval.
  tMaximizer(double Lower, double Upper, double Step, double Start);

  // The next parameter to evaluate.
  void GetParm(double& X);
  // The function's value at the parameter last handed out.
  void SetValue(double F);
  // Restarts at centre Check(X) with no value known.
  void SetParm(double X);
  // X clamped to [Lower + Step, Upper - Step], so that both neighbours of a
  // centre lie within the interval.
  double Check(double X) const;

  double Centre() const { return centre_; }
  double MaxMove() const { return maxMove_; }
  uint8_t Flags() const { return flags_; }
  int16_t Phase() const { return phase_; }

 private:
  // The proposed point from the three values (all known).
  double Propose() const;

  uint8_t flags_ = 0;
  int16_t phase_ = 0;
  double maxMove_;
  double lower_;
  double upper_;
  double step_;
  double f_[3] = {0, 0, 0};
  double centre_;
  double proposed_ = 0;
  double proposedValue_ = 0;
};
