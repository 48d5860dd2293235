// A deadline for a test that runs an event loop (ShowModal, a wait for a
// timer): when it passes, every modal form is cancelled and the loops stop,
// so the test fails on Expired() instead of hanging.
#pragma once

#include <QCoreApplication>
#include <QTimer>

#include "platform/widgets/forms.h"

class Deadline {
 public:
  explicit Deadline(int Milliseconds = 10000) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      expired_ = true;
      for (int i = 0; i < Screen()->FormCount(); ++i)
        if (Screen()->Forms(i)->Modal()) Screen()->Forms(i)->SetModalResult(mrCancel);
      QCoreApplication::exit(1);
    });
    timer_.start(Milliseconds);
  }
  bool Expired() const { return expired_; }

 private:
  QTimer timer_;
  bool expired_ = false;
};
