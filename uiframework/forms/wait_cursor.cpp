#include "uiframework/forms/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "uiframework/datasets/data_wait.h"

namespace {

// Whether this span set the override, so that a span that began before the
// application existed restores nothing it did not set.
bool gShown = false;

void ShowBusy(bool Busy) {
  if (Busy) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    gShown = true;
  } else if (gShown) {
    gShown = false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
      QGuiApplication::restoreOverrideCursor();
  }
}

}  // namespace

void InstallDataWaitCursor() { DataWaitProc = &ShowBusy; }
