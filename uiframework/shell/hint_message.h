// Hint messages: short notices shown without stopping the user, such as the
// design-time errors of DB object specifications (their callers also write
// them to the program log) or a validator's rejection of the field just
// left, shown at its control.
#pragma once

#include <cstdint>
#include <string>

class TObject;

// Shows Text at Control (nil: at no control in particular) for Time
// milliseconds (0: the default, 3000). Set by the visual layer; unset,
// there is nowhere to show a hint and nothing happens.
using TShowHintMessageProc = void (*)(TObject* Control, const std::string& Text, int64_t Time);
extern TShowHintMessageProc ShowHintMessageProc;

void ShowHintMessage(TObject* Control, const std::string& Text, int64_t Time = 0);
inline void ShowHintMessage(const std::string& Text, int64_t Time = 0) {
  ShowHintMessage(nullptr, Text, Time);
}
