/*
 * Delays a progress bar by storing the tick of the request and comparing the clock with it at each
 * new position.
 */
#include "dbui/forms/regedit/progress_wrapper.h"

#include "platform/os/ticks.h"
#include "platform/widgets/extctrls.h"

void TProgressWrapper::SetVisible(bool Value) {
  wanted_ = Value;
  if (Value)
    askedAt_ = os::TickCount();
  else
    bar_->SetVisible(false);
}

void TProgressWrapper::SetPosition(int32_t Value) {
  // The comparison is strict: at 1000 ms the bar is left as it was, at 1001 it appears.
  if (os::TickCount() - askedAt_ > kShowDelayMs && bar_->Visible() != wanted_)
    bar_->SetVisible(wanted_);
  bar_->SetPosition(Value);
}

int32_t TProgressWrapper::GetPosition() const { return bar_->Position(); }
