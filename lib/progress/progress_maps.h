// Views of one progress for a sub-task: a map of the sub-task's whole range
// onto a part of the bar, and a prefix in front of the sub-task's texts.
//
// Both work by handling the progress's own events and rewriting the record
// before passing it on, so the display sees mapped values; several of them
// nest. Each dies with its progress; freeing it first undoes its effect.
#pragma once

#include <string>

#include "lib/objects/sobject.h"
#include "lib/progress/progress.h"

class tFixProgressBar : public objlib::tSObject {
  KALO_CLASS(tFixProgressBar, objlib::tSObject)
 public:
  // Saves the progress's range, maps from its current ratio to 1 and starts
  // the range over at 0 of 0..100.
  explicit tFixProgressBar(tProgress* progress);
  // Restores the saved range at the mapped ratio; nothing once the progress
  // has gone.
  ~tFixProgressBar() override;
  tFixProgressBar(const tFixProgressBar&) = delete;
  tFixProgressBar& operator=(const tFixProgressBar&) = delete;

  float Lo() const { return lo_; }
  float Hi() const { return hi_; }
  void SetBounds(float lo, float hi) {
    lo_ = lo;
    hi_ = hi;
  }

  void hnd_Ratio(TComEvent& event);
  void hnd_ProgressFree(TComEvent& event);

 private:
  tProgress* progress_;  // not owned; nil once it is being freed
  int savedMin_;
  int savedMax_;
  float lo_ = 0;
  float hi_ = 1;
};

// Maps the whole range of a sub-task onto [lo, hi] of the progress. The map
// is freed with the progress, or earlier by the caller (FreeObject) while the
// progress lives; an exception while creating it frees it and passes on.
tFixProgressBar* FixProgressBar(tProgress* progress, float lo, float hi);

class tFixStatusText : public objlib::tSObject {
  KALO_CLASS(tFixStatusText, objlib::tSObject)
 public:
  // Empties the progress text, then puts `prefix` in front of every text.
  tFixStatusText(tProgress* progress, std::string prefix);
  // Empties the progress text; nothing once the progress has gone.
  ~tFixStatusText() override;
  tFixStatusText(const tFixStatusText&) = delete;
  tFixStatusText& operator=(const tFixStatusText&) = delete;

  const std::string& Prefix() const { return prefix_; }

  void hnd_Text(TComEvent& event);
  void hnd_ProgressFree(TComEvent& event);

 private:
  tProgress* progress_;  // not owned; nil once it is being freed
  std::string prefix_;
};

// Freed like the map of FixProgressBar.
tFixStatusText* FixStatusText(tProgress* progress, const std::string& prefix);
