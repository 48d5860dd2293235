// The base of the text-console drivers: a queue of pending window messages
// and the handler that the front end gives the driver.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

// A window message as the drivers hand it on.
struct tConsoleMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// Message numbers of console input.
inline constexpr uint32_t kWmKeyDown = 256;
inline constexpr uint32_t kWmKeyUp = 257;
inline constexpr uint32_t kWmChar = 258;
inline constexpr uint32_t kWmSysKeyDown = 260;
inline constexpr uint32_t kWmSysKeyUp = 261;
inline constexpr uint32_t kWmSysChar = 262;
inline constexpr uint32_t kWmTimer = 275;
inline constexpr uint32_t kWmMouseMove = 512;
inline constexpr uint32_t kWmLButtonDown = 513;
inline constexpr uint32_t kWmLButtonUp = 514;
inline constexpr uint32_t kWmLButtonDblClk = 515;
inline constexpr uint32_t kWmRButtonDown = 516;
inline constexpr uint32_t kWmRButtonUp = 517;
inline constexpr uint32_t kWmRButtonDblClk = 518;
inline constexpr uint32_t kWmConsoleSize = 532;
// The window asked to close, and the session ending (the console window
// hands these to the front end and acts on its answer).
inline constexpr uint32_t kWmClose = 16;
inline constexpr uint32_t kWmQueryEndSession = 17;
inline constexpr uint32_t kWmEndSession = 22;

// A cell of the console's screen: the character (code page 866) and the
// attribute (low nibble text colour, high nibble background, the 16
// standard text colours).
struct tConsoleCell {
  char Char = ' ';
  uint8_t Attr = 7;
};

using tConsoleNotifyEvent = Delegate<void(tConsoleMessage&)>;

class tConsole : public TObject {
  KALO_CLASS(tConsole, TObject)
 public:
  // Appends a copy of `message`. Thread-safe.
  void SetAppPending(const tConsoleMessage& message);
  // The most recently added message, taken off the queue; a message with
  // code 0 when the queue is empty.
  void GetAppPending(tConsoleMessage& message);
  bool PendingAvailable();
  // Hands the message to the handler when one is set.
  void DoHandleEvent(tConsoleMessage& message);

  tConsoleNotifyEvent OnEvent;

 private:
  std::mutex mutex_;
  std::vector<tConsoleMessage> pending_;
};
