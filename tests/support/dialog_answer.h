// Answering the next modal Qt dialog of a kind (a file or font dialog) as
// the user would, once it is up.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

template <class D>
void Answer(std::function<void(D*)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return Answer<D>(answer);
    answer(dialog);
  });
}
