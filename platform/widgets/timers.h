// TTimer: a component that calls OnTimer every Interval milliseconds while
// it is enabled, from Qt's event loop of the main thread. An exception of
// OnTimer goes to the application's exception handling.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/classes/persistent.h"

class QTimer;

class TTimer : public TComponent {
  KALO_CLASS(TTimer, TComponent)
 public:
  TTimer() : TTimer(nullptr) {}
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  uint32_t Interval() const { return interval_; }
  // 0 stops the timer until another interval is set.
  void SetInterval(uint32_t Value);
  TNotifyEvent OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent Value);
  // What one tick does (tests call it).
  void Timer();

 private:
  void UpdateTimer();

  std::unique_ptr<QTimer> timer_;
  bool enabled_ = true;
  uint32_t interval_ = 1000;
  TNotifyEvent onTimer_;
};
