// A hidden window of the program: the target of messages posted to be
// handled later from the event loop, after what is queued now (a paste the
// user's key started, for instance). It has no widget; Qt's queued calls
// carry the messages.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/widgets/controls.h"

class QObject;

class TMessageWindow {
 public:
  using TWndMethod = Delegate<void(TMessage& Message)>;

  // WndProc receives every posted message; its object must outlive the
  // window.
  explicit TMessageWindow(TWndMethod WndProc);
  // Messages posted and not yet delivered are dropped.
  ~TMessageWindow();
  TMessageWindow(const TMessageWindow&) = delete;
  TMessageWindow& operator=(const TMessageWindow&) = delete;

  // Queues the message. An exception of the window procedure goes to the
  // application's exception handling, since nothing may leave Qt's event
  // delivery.
  void PostMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam);

 private:
  std::unique_ptr<QObject> receiver_;
  TWndMethod wndProc_;
};
