#include "platform/widgets/timers.h"

#include <QTimer>

#include "platform/widgets/forms.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Timer(); });
}

TTimer::~TTimer() { timer_->stop(); }

void TTimer::SetEnabled(bool Value) {
  enabled_ = Value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
  interval_ = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  onTimer_ = Value;
  UpdateTimer();
}

void TTimer::Timer() {
  if (!onTimer_) return;
  try {
    onTimer_(this);
  } catch (...) {
    Application()->HandleException(this);
  }
}

void TTimer::UpdateTimer() {
  timer_->stop();
  if (enabled_ && interval_ != 0 && onTimer_) timer_->start(static_cast<int>(interval_));
}
