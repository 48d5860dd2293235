// Running Qt's event loop in idle tests: with a deadline, so that a loop
// that never wakes fails the test instead of hanging it, and with a manual
// clock that moves on by itself, so that time passes with no event at all.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/os/ticks.h"

// Runs `loop` until it quits or `deadlineMs` of real time have passed;
// whether it quit before the deadline.
inline bool RunLoopWithin(QEventLoop& loop, int deadlineMs) {
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(deadlineMs);
  loop.exec();
  return deadline.isActive();
}

// Moves `clock` on by `ms` from another thread shortly after construction
// (while the test's loop sleeps); joined by the destructor.
class ClockMover {
 public:
  ClockMover(os::ManualClock& clock, uint64_t ms)
      : thread_([&clock, ms] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          clock.Advance(ms);
        }) {}
  ~ClockMover() { thread_.join(); }
  ClockMover(const ClockMover&) = delete;
  ClockMover& operator=(const ClockMover&) = delete;

 private:
  std::thread thread_;
};
