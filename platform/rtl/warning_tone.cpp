/*
 * Hands the tone to the OS layer and logs a negative result once per process.
 */
#include "platform/rtl/warning_tone.h"

#include <atomic>

#include "platform/os/tone.h"
#include "platform/rtl/logging.h"

void WarningTone(int Hz, int Ms) {
  static std::atomic<bool> told{false};
  const int err = os::PlayTone(Hz, Ms);
  // The exchange tests and marks in one step, so threads failing together log one message.
  if (err < 0 && !told.exchange(true))
    LogMessage("Звуковой сигнал не подан: " + os::ToneErrorText(err));
}
