// Driving modal windows in tests: a script of steps, one run at each
// showing of an application-modal window, once it is on screen and its
// ShowModal loop runs (so a step may set the modal result or click).
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/widgets/forms.h"

// Runs one step at each showing of a modal window, after it is on screen.
class ModalScript : public QObject {
 public:
  explicit ModalScript(std::vector<std::function<void(TCustomForm*)>> Steps)
      : steps_(std::move(Steps)) {
    qApp->installEventFilter(this);
  }
  ~ModalScript() override { qApp->removeEventFilter(this); }
  size_t Done() const { return next_; }

  bool eventFilter(QObject* Object, QEvent* Event) override {
    auto* widget = qobject_cast<QWidget*>(Object);
    if (Event->type() == QEvent::Show && widget != nullptr && widget->isWindow() &&
        widget->windowModality() == Qt::ApplicationModal) {
      QTimer::singleShot(0, this, [this] {
        TCustomForm* form = Screen()->FocusedForm();
        if (form == nullptr || next_ >= steps_.size()) return;
        steps_[next_++](form);
      });
    }
    return false;
  }

 private:
  std::vector<std::function<void(TCustomForm*)>> steps_;
  size_t next_ = 0;
};
