// Hint messages: short notices shown without stopping the user, such as the
// design-time errors of DB object specifications (their callers also write
// them to the program log).
#pragma once

#include <string>

// Shows Text; Flag is passed on as the caller gave it. Set by the visual
// layer; unset, there is nowhere to show a hint and nothing happens.
using TShowHintMessageProc = void (*)(const std::string& Text, bool Flag);
extern TShowHintMessageProc ShowHintMessageProc;

void ShowHintMessage(const std::string& Text, bool Flag);
