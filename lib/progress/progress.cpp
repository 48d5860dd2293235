// tProgress and the routines that obtain one from the application.
#include "lib/progress/progress.h"

#include <cmath>
#include <exception>

#include "core/bus/bus.h"
#include "lib/progress/progress_events.h"
#include "platform/os/ticks.h"

const char* const tProgress::kCancelQuestion = "Вы действительно хотите прервать работу?";

namespace {

// Numbers outside 1 to 3 give an empty id, on which GetSwitch returns false and SetSwitch does
// nothing.
std::string_view SwitchId(int n) {
  switch (n) {
    case 1:
      return kEvProgressSwitch1;
    case 2:
      return kEvProgressSwitch2;
    case 3:
      return kEvProgressSwitch3;
    default:
      return {};
  }
}

}  // namespace

tProgress::tProgress() {
  // The four chains are kept so that frequent updates need no lookup. EventListChange must replace
  // each one when its list changes, so a further cached chain needs a branch there too.
  confirmChain_ = GetEventInfo(this, kEvProgressConfirmCancel);
  updateChain_ = GetEventInfo(this, kEvProgressUpdate);
  textChain_ = GetEventInfo(this, kEvProgressSetText);
  ratioChain_ = GetEventInfo(this, kEvProgressRatio);
}

void tProgress::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvProgressConfirmCancel) {
    confirmChain_ = entry;
  } else if (id == kEvProgressUpdate) {
    updateChain_ = entry;
  } else if (id == kEvProgressSetText) {
    textChain_ = entry;
  } else if (id == kEvProgressRatio) {
    ratioChain_ = entry;
  }
  objlib::tSObject::EventListChange(id, entry);
}

bool tProgress::GetSwitch(int n) {
  std::string_view id = SwitchId(n);
  if (id.empty()) return false;
  tEvent_ProgressSwitch data;
  SendEvent(this, id, &data);
  return data.Value;
}

void tProgress::SetSwitch(int n, bool value) {
  std::string_view id = SwitchId(n);
  if (id.empty()) return;
  tEvent_ProgressSwitch data{true, value};
  SendEvent(this, id, &data);
}

float tProgress::GetRatio() const {
  // Widened before subtracting, since max_ - min_ can exceed int. An empty or reversed range
  // counts as ratio 0.
  int64_t range = int64_t{max_} - min_;
  if (range <= 0) return 0;
  return static_cast<float>(static_cast<double>(int64_t{current_} - min_) / range);
}

// Trunc(ratio * 200) in exact integer arithmetic, so that a ratio that lies
// on a step is never taken for the step below through rounding.
int tProgress::RatioStep() const {
  int64_t range = int64_t{max_} - min_;
  if (range <= 0) return 0;
  // With a range of 0 to 1000, current 4 gives step 0 and current 5 step 1.
  return static_cast<int>((int64_t{current_} - min_) * 200 / range);
}

bool tProgress::UpdateRatio(float x) {
  // Written as a negation so that NaN is refused too. A refused ratio changes nothing and returns
  // true, meaning the work goes on.
  if (!(x >= 0 && x <= 1)) return true;
  double range = static_cast<double>(int64_t{max_} - min_);
  // In 64 bits: the offset of a range wider than int's half would overflow.
  return UpdateCurrent(static_cast<int>(min_ + static_cast<int64_t>(std::nearbyint(x * range))));
}

void tProgress::SetRatio(float x) {
  // The Set methods wrap the Update ones: false, a confirmed cancel, becomes EAbort.
  if (!UpdateRatio(x)) throw EAbort();
}

bool tProgress::UpdateCurrent(int value) {
  int oldStep = RatioStep();
  current_ = value;
  // The ratio event goes out only when the half-percent step changes, so small advances in a long
  // range cost no event.
  if (RatioStep() != oldStep) {
    tEvent_ProgressRatio data{GetRatio()};
    SendEventDirectly(ratioChain_, &data);
  }
  // A text held back earlier gets another chance here. Both paths end in DoUpdate, so it must not
  // be called in addition.
  if (cachedText_ != text_) return UpdateCachedText(cachedText_);
  return DoUpdate(true);
}

void tProgress::SetCurrent(int value) {
  if (!UpdateCurrent(value)) throw EAbort();
}

bool tProgress::UpdateText(const std::string& s) {
  text_ = s;
  // Brought level with text_, so that no older held text is sent after this one.
  cachedText_ = s;
  tEvent_ProgressSetText data{s};
  SendEventDirectly(textChain_, &data);
  return DoUpdate(true);
}

void tProgress::SetText(const std::string& s) {
  if (!UpdateText(s)) throw EAbort();
}

bool tProgress::UpdateCachedText(const std::string& s) {
  cachedText_ = s;
  if (cachedText_ != text_) {
    uint64_t now = os::TickCount();
    // A text that comes too soon waits in cachedText_ until a later UpdateCachedText or
    // UpdateCurrent finds the interval over.
    if (now - lastTextSend_ > kThrottleMs) {
      lastTextSend_ = now;
      // Passes a copy, because UpdateText assigns to cachedText_ while still using its argument.
      return UpdateText(std::string(cachedText_));
    }
  }
  return DoUpdate(true);
}

void tProgress::SetCachedText(const std::string& s) {
  if (!UpdateCachedText(s)) throw EAbort();
}

void tProgress::UpdateE() {
  if (!Update()) throw EAbort();
}

bool tProgress::DoUpdate(bool throttled) {
  uint64_t now = os::TickCount();
  // A skipped update reports true, so a cancel is noticed only when an event is really sent.
  if (throttled && now - lastUpdateSend_ <= kThrottleMs) return true;
  // Set before sending, so that a throttled update made by a handler is held back instead of
  // nesting.
  lastUpdateSend_ = now;
  tEvent_ProgressUpdate data{throttled, false};
  SendEventDirectly(updateChain_, &data);
  // Cancelling counts only while switch 2 is on. The negation turns "cancel confirmed" into "do
  // not go on".
  if (data.Cancelled && GetSwitch(2)) return !ConfirmCancelIfNeed();
  return true;
}

bool tProgress::ConfirmCancelIfNeed() {
  // Without the need to ask, the cancel counts as confirmed.
  return askBeforeCancel_ ? ConfirmCancel(kCancelQuestion) : true;
}

bool tProgress::ConfirmCancel(const std::string& question) {
  // Confirmed starts as true, so the cancel stands unless a handler changes it.
  tEvent_ProgressConfirmCancel data{this, true, question};
  SendEventDirectly(confirmChain_, &data);
  return data.Confirmed;
}

void StandardProgressParams(tStandardProgressParams& params) {
  params.ShowBar = true;
  params.Marquee = false;
  params.ShowCancel = true;
  params.Caption = "Подождите...";
}

Owned<tProgress> CreateProgressWindow(const tStandardProgressParams& params) {
  tEvent_CreateProgress data{&params, nullptr};
  SendEvent(GetAppEventList(), kEvCreateProgress, &data);
  // Null when no handler created a progress; the callers test for that.
  return Owned<tProgress>(data.Result);
}

Owned<tProgress> CreateProgressWindowDef(const std::string& caption, const std::string& text,
                                         bool showNow, uint32_t delayMs) {
  tStandardProgressParams params;
  StandardProgressParams(params);
  params.Caption = caption;
  Owned<tProgress> progress = CreateProgressWindow(params);
  if (!progress) return progress;
  // The text is set before the window is shown or its delay starts. An EAbort from here passes to
  // the caller.
  progress->SetText(text);
  if (showNow) {
    progress->Show();
  } else {
    TProgressDelayHelper::CreateNew(progress.get(), delayMs);
  }
  progress->SetSwitch(3, true);
  return progress;
}

Owned<tProgress> MakeWaitWindow(const std::string& text) {
  tStandardProgressParams params;
  StandardProgressParams(params);
  params.Caption = "Подождите";
  params.ShowBar = false;
  params.ShowCancel = false;
  Owned<tProgress> progress = CreateProgressWindow(params);
  if (!progress) return progress;
  try {
    progress->SetText(text);
    progress->Show();
  } catch (const std::exception&) {
    // Failing to set the text or show the window yields null instead of an exception, unlike
    // CreateProgressWindowDef.
    return nullptr;
  }
  return progress;
}

TProgressDelayHelper* TProgressDelayHelper::CreateNew(tProgress* progress, uint32_t delayMs) {
  if (progress == nullptr) return nullptr;
  progress->Hide();
  // The helper belongs to no caller: it goes when the progress is freed or once it has shown it.
  auto* helper = new TProgressDelayHelper(progress, os::TickCount() + delayMs);
  InstallEventHandler(progress, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(helper));
  InstallEventHandler(progress, kEvProgressUpdate,
                      TComEventHandler::Bind<&TProgressDelayHelper::hnd_Update>(helper));
  return helper;
}

void TProgressDelayHelper::hnd_Update(TComEvent& /*event*/) {
  // No timer runs; the first update event at or after due_ shows the window. With a delay of 500
  // from tick 1000, an update at 1400 does nothing and one at 1520 shows it.
  if (os::TickCount() < due_) return;
  // Removed before Show, so an update sent while showing cannot enter here again and free the
  // helper twice.
  RemoveEventHandler(progress_, kEvProgressUpdate,
                     TComEventHandler::Bind<&TProgressDelayHelper::hnd_Update>(this));
  progress_->Show();
  FreeObject(this);
}
