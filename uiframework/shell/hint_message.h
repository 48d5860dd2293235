// Hint messages: short notices shown without stopping the user, such as the
// design-time errors of DB object specifications (their callers also write
// them to the program log) or a validator's rejection of the field just
// left, shown at its control.
#pragma once

#include <string>

class TObject;

// Shows Text at Control (nil: at no control in particular); Flag is passed
// on as the caller gave it. Set by the visual layer; unset, there is
// nowhere to show a hint and nothing happens.
using TShowHintMessageProc = void (*)(TObject* Control, const std::string& Text, bool Flag);
extern TShowHintMessageProc ShowHintMessageProc;

void ShowHintMessage(TObject* Control, const std::string& Text, bool Flag);
inline void ShowHintMessage(const std::string& Text, bool Flag) {
  ShowHintMessage(nullptr, Text, Flag);
}
