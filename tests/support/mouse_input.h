// Mouse input sent where Qt itself delivers it: to the deepest visible
// widget under the point of the window (a scroll area's viewport, an inner
// editor), with the position in that widget's coordinates, so that a test
// passes only when the real mouse would work.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

// The widget that Qt gives a mouse event at At (Widget's coordinates).
inline QWidget* MouseTarget(QWidget* Widget, QPoint At) {
  QWidget* window = Widget->window();
  QWidget* target = window->childAt(Widget->mapTo(window, At));
  return target != nullptr ? target : window;
}

inline void SendMouse(QWidget* Widget, QEvent::Type Type, QPoint At,
                      Qt::MouseButton Button = Qt::LeftButton) {
  QWidget* target = MouseTarget(Widget, At);
  QPointF global = Widget->mapToGlobal(QPointF(At));
  QPointF local = target->mapFromGlobal(global);
  Qt::MouseButtons held =
      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
  QMouseEvent event(Type, local, local, global, Button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A press and a release, as one click of the user.
inline void ClickAt(QWidget* Widget, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
  SendMouse(Widget, QEvent::MouseButtonPress, At, Button);
  SendMouse(Widget, QEvent::MouseButtonRelease, At, Button);
}

// The events of a double click: press, release, double click, release.
inline void DoubleClickAt(QWidget* Widget, QPoint At) {
  ClickAt(Widget, At);
  SendMouse(Widget, QEvent::MouseButtonDblClick, At);
  SendMouse(Widget, QEvent::MouseButtonRelease, At);
}

// The right button's request for a context menu, as Qt sends it after the
// click.
inline void ContextMenuAt(QWidget* Widget, QPoint At) {
  QWidget* target = MouseTarget(Widget, At);
  QPoint global = Widget->mapToGlobal(At);
  QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFromGlobal(global), global);
  QApplication::sendEvent(target, &event);
}

inline QPoint Middle(QWidget* Widget) { return Widget->rect().center(); }
