/*
 * Listens to the application's message events and undoes a minimize of the main window while a
 * modal level is open. The object is tied to the application by its two handlers alone: the
 * before-free event deletes it, and its destructor takes both handlers off again.
 */
#include "uiframework/forms/shell/minimize_guard.h"

#include <QEvent>
#include <QWidget>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "platform/widgets/forms.h"

TApplicationMinimizeHook::TApplicationMinimizeHook() {
  InstallEventHandler(Application(), kEvAppMessage,
                      TComEventHandler::Bind<&TApplicationMinimizeHook::hnd_Message>(this));
  InstallEventHandler(Application(), kEvBeforeFree,
                      TComEventHandler::Bind<&TApplicationMinimizeHook::hnd_AppFree>(this));
}

TApplicationMinimizeHook::~TApplicationMinimizeHook() {
  RemoveEventHandler(Application(), kEvAppMessage,
                     TComEventHandler::Bind<&TApplicationMinimizeHook::hnd_Message>(this));
  RemoveEventHandler(Application(), kEvBeforeFree,
                     TComEventHandler::Bind<&TApplicationMinimizeHook::hnd_AppFree>(this));
}

// The window system minimizes first and tells afterwards, so the guard
// takes the minimized state back at once.
void TApplicationMinimizeHook::hnd_Message(TComEvent& event) {
  auto* data = static_cast<TEvent_App_Message*>(event.Data);
  // The receiver of the event is not examined; the main window's own state, read below, decides.
  if (data->Msg.Event == nullptr || data->Msg.Event->type() != QEvent::WindowStateChange) return;
  TCustomForm* main = Application()->MainForm();
  if (main == nullptr || Screen()->ModalLevel() <= 0) return;
  QWidget* window = main->Widget();
  if (!window->isMinimized()) return;
  // Clears one flag and keeps the rest: minimized plus maximized becomes maximized, so the window
  // returns in its former shape.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  data->Handled = true;
}

void TApplicationMinimizeHook::hnd_AppFree(TComEvent&) { FreeObject(this); }

TApplicationMinimizeHook* InstallApplicationMinimizeHook() { return new TApplicationMinimizeHook; }
