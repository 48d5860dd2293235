// Keys typed as the keyboard sends them: a press and a release of each, to
// the widget that has the focus (the window must be shown and active).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <string>

namespace testsupport {

// Digits and Latin characters.
inline void TypeKeys(const std::string& Keys) {
  for (char k : Keys) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    const QString text(QChar::fromLatin1(k));
    const int key = k >= '0' && k <= '9' ? Qt::Key_0 + (k - '0') : Qt::Key_unknown;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }
}

}  // namespace testsupport
