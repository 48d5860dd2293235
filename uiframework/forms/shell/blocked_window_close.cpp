/*
 * Catches the window manager's close request for one form's window before Qt handles it and, while
 * another modal window is active, queues the form's own Close in its place. The filter is a child
 * of the form's widget and is deleted with it. The asking_ flag links the filter and the queued
 * call, so that one close runs at a time.
 */
#include "uiframework/forms/shell/blocked_window_close.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string_view>

#include "platform/widgets/forms.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* X, std::string_view Name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      X, xcb_intern_atom(X, 0, static_cast<uint16_t>(Name.size()), Name.data()), nullptr);
  // Without a reply the atom is none, and the filter then lets every message through. xcb leaves
  // it to the caller to free the reply.
  const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
  free(reply);
  return atom;
}

class TBlockedCloseFilter : public QObject, public QAbstractNativeEventFilter {
 public:
  TBlockedCloseFilter(TCustomForm* Form, xcb_connection_t* X)
      : QObject(Form->Widget()),
        form_(Form),
        window_(Form->Widget()),
        protocols_(Atom(X, "WM_PROTOCOLS")),
        deleteWindow_(Atom(X, "WM_DELETE_WINDOW")) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (Type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(Message);
    // The top bit marks an event sent by another client, as the window manager's are: 161 & 0x7f =
    // 33, a client message.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    auto* client = static_cast<xcb_client_message_event_t*>(Message);
    if (protocols_ == XCB_ATOM_NONE || client->format != 32 || client->type != protocols_ ||
        client->data.data32[0] != deleteWindow_)
      return false;
    // internalWinId only reads the handle, whereas winId would create a native window.
    if (window_ == nullptr || window_->internalWinId() == 0 ||
        client->window != static_cast<xcb_window_t>(window_->internalWinId()))
      return false;
    // Not blocked: Qt closes it as it does any window.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == window_) return false;
    if (!asking_) {
      asking_ = true;
      // Bound to the filter, so the call is dropped if the filter is deleted first.
      QTimer::singleShot(0, this, [this] {
        struct Done {
          bool& asking;
          ~Done() { asking = false; }
        } done{asking_};
        if (window_ == nullptr) return;
        try {
          form_->Close();
        } catch (...) {
          Application()->HandleException(form_);
        }
      });
    }
    // Keeps the request from Qt, also when a close is already under way.
    return true;
  }

 private:
  TCustomForm* form_;
  // The form's window; the filter goes with it.
  QPointer<QWidget> window_;
  xcb_atom_t protocols_, deleteWindow_;
  // The form's close is on its way or asking.
  bool asking_ = false;
};

}  // namespace

void WatchBlockedWindowClose(TCustomForm* Form) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr || Form == nullptr) return;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  new TBlockedCloseFilter(Form, x11->connection());
}
