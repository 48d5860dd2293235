// `tProgress`, the one progress abstraction of the system, and the routines
// that obtain one from the application.
//
// A progress object holds the numbers and texts of one piece of work and
// announces each change as a bus event on itself (progress_events.h); a
// display subscribes to those events and answers through their records. The
// object is obtained by asking the application event list: a program without
// a display gets no object and its work runs on. Progress objects are used on
// the thread that created them.
#pragma once

#include <cstdint>
#include <string>

#include "lib/objects/sobject.h"
#include "platform/rtl/object.h"

class TEventInfo;

// How the display is to look.
struct tStandardProgressParams {
  bool ShowBar = true;
  bool Marquee = false;  // the bar runs without a position
  bool ShowCancel = true;
  std::string Caption;
};

class tProgress : public objlib::tSObject {
  KALO_CLASS(tProgress, objlib::tSObject)
 public:
  // The question that a cancel asks before it is accepted.
  static const char* const kCancelQuestion;
  // Texts and updates reach the display at most once in this many ms.
  static constexpr uint64_t kThrottleMs = 333;

  tProgress();
  tProgress(const tProgress&) = delete;
  tProgress& operator=(const tProgress&) = delete;

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Current() const { return current_; }
  // Min and Max change the range alone: nothing is sent.
  void SetMin(int value) { min_ = value; }
  void SetMax(int value) { max_ = value; }
  const std::string& Text() const { return text_; }
  const std::string& CachedText() const { return cachedText_; }
  bool AskBeforeCancel() const { return askBeforeCancel_; }
  void SetAskBeforeCancel(bool value) { askBeforeCancel_ = value; }

  // Switches 1 (visible), 2 (cancel allowed), 3 (bar shown) as the display
  // answers them; false when nobody answers or for any other number.
  bool GetSwitch(int n);
  void SetSwitch(int n, bool value);
  void Show() { SetSwitch(1, true); }
  void Hide() { SetSwitch(1, false); }

  // (Current - Min) / (Max - Min), 0 for an empty range.
  float GetRatio() const;

  // The Update* forms return false when the work is to stop (the user
  // cancelled and confirmed); the Set* forms raise EAbort instead.
  //
  // Sets Current to the part x of the range; x outside 0..1 or not a number
  // changes nothing and returns true.
  bool UpdateRatio(float x);
  void SetRatio(float x);
  // Sets Current and sends the ratio when it moved by a step of 1/200; then
  // sends a held-back text when the interval allows, else updates.
  bool UpdateCurrent(int value);
  void SetCurrent(int value);
  // Sends the text at once.
  bool UpdateText(const std::string& s);
  void SetText(const std::string& s);
  // For texts that change very often: sends at most one every kThrottleMs;
  // a text held back goes with a later UpdateCachedText or UpdateCurrent.
  bool UpdateCachedText(const std::string& s);
  void SetCachedText(const std::string& s);
  // Lets the display run (throttled).
  bool Update() { return DoUpdate(true); }
  void UpdateE();
  // Sends the update event unless Throttled and one went out within the
  // interval; a cancel counts only while switch 2 is on and once confirmed.
  bool DoUpdate(bool throttled);

  // True when the cancel is to be accepted: asks when AskBeforeCancel.
  bool ConfirmCancelIfNeed();
  // Asks the display; true when nobody answers.
  bool ConfirmCancel(const std::string& question);

  // Keeps the cached chains current.
  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  int RatioStep() const;

  TEventInfo* confirmChain_ = nullptr;
  TEventInfo* updateChain_ = nullptr;
  TEventInfo* textChain_ = nullptr;
  TEventInfo* ratioChain_ = nullptr;
  std::string text_;
  std::string cachedText_;
  int min_ = 0;
  int max_ = 100;
  int current_ = 0;
  uint64_t lastTextSend_ = 0;
  uint64_t lastUpdateSend_ = 0;
  bool askBeforeCancel_ = true;
};

// Bar shown, no marquee, cancel shown, caption "Подождите...".
void StandardProgressParams(tStandardProgressParams& params);

// Asks the application for a progress object; nil when nobody answers. The
// caller owns the object; freeing it closes its window.
Owned<tProgress> CreateProgressWindow(const tStandardProgressParams& params);
// Default parameters with `caption`; when an object comes back it gets
// `text`, is shown now or after `delayMs` (TProgressDelayHelper), and its bar
// is switched on. An exception on the way frees the object and passes on.
Owned<tProgress> CreateProgressWindowDef(const std::string& caption, const std::string& text,
                                         bool showNow, uint32_t delayMs);
// A shown window without bar or cancel, with `text`; nil when nobody answers
// or when setting it up fails.
Owned<tProgress> MakeWaitWindow(const std::string& text);

// Keeps a progress hidden until its first update at or after a due time,
// then shows it and frees itself. Dies with the progress.
class TProgressDelayHelper : public TSBaseClass {
  KALO_CLASS(TProgressDelayHelper, TSBaseClass)
 public:
  TProgressDelayHelper(const TProgressDelayHelper&) = delete;
  TProgressDelayHelper& operator=(const TProgressDelayHelper&) = delete;

  // Nil for a nil progress. The helper owns itself.
  static TProgressDelayHelper* CreateNew(tProgress* progress, uint32_t delayMs);

  void hnd_Update(TComEvent& event);

 private:
  TProgressDelayHelper(tProgress* progress, uint64_t due) : progress_(progress), due_(due) {}

  tProgress* progress_;
  uint64_t due_;
};
