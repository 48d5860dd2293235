/*
 * Finds Qt's X connection, if there is one, and asks the server whether a compositing manager is
 * running.
 */
#include "uiframework/forms/x_display.h"

#include <QGuiApplication>
#include <string>

// The X headers last: their macros (None, Bool, Status) clash with Qt's.
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>

Display* QtXDisplay() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->display() : nullptr;
}

bool WindowsBlend() {
  Display* x = QtXDisplay();
  if (x == nullptr) return true;
  // Each screen has its own selection: screen 0 gives "_NET_WM_CM_S0". No owner means no
  // compositing manager.
  const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x));
  const Atom atom = XInternAtom(x, selection.c_str(), False);
  return atom != 0 && XGetSelectionOwner(x, atom) != 0;
}
