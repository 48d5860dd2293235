/*
 * Turns each posted message into a queued Qt call on a private object, so the window procedure
 * runs later from the event loop.
 */
#include "platform/widgets/message_window.h"

#include <QObject>

#include "platform/widgets/forms.h"

TMessageWindow::TMessageWindow(TWndMethod WndProc)
    : receiver_(std::make_unique<QObject>()), wndProc_(WndProc) {}

TMessageWindow::~TMessageWindow() = default;

void TMessageWindow::PostMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  // The queued call keeps its own copy, but anything the parameters point to must stay valid until
  // delivery.
  TMessage message;
  message.Msg = Msg;
  message.WParam = WParam;
  message.LParam = LParam;
  // Queued on the receiver: its deletion drops what is still waiting.
  QMetaObject::invokeMethod(
      receiver_.get(),
      [this, message]() mutable {
        try {
          wndProc_(message);
        } catch (...) {
          Application()->HandleException(nullptr);
        }
      },
      Qt::QueuedConnection);
}
