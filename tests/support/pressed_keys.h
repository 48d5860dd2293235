// Keys pressed through Qt's own test input (a program that uses this links
// Qt's test library): the window's shortcuts see a key before the focused
// widget does, as with a real keyboard, which a plain sent event skips.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace testsupport {

// One key with its modifiers, to the focused widget of the active window.
inline void PressKey(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, Key, Modifiers);
}

}  // namespace testsupport
