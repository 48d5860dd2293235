// The hooks through which the core lets the application answer requests of
// the user interface (idle work, keyboard, status line, message boxes), and
// the delay that keeps idle work going while it waits.
//
// The core shows nothing itself: each hook is a procedure variable that a
// higher layer (the console drivers, the status line, the window layer) sets
// at its start and clears at its end; an unset hook is always a valid state
// and each routine below has its answer for it.
#pragma once

#include <string>

class TObject;

// Procedure variables, nullptr unless the application installs them.
using TIdleProc = void (*)();
using TKeyPressedProc = char (*)();
using TEnableStatusProc = void (*)(TObject* obj);
using TStatusMessageProc = void (*)(TObject* obj, const std::string& text, bool flag);
// (text, flags) -> answer; see MessageBox.
using TMessageBoxProc = int (*)(const std::string& text, int flags);

extern TIdleProc IdleProc;
extern TKeyPressedProc fKeyPressed;
extern TEnableStatusProc fEnableStatus;
extern TStatusMessageProc fStatusMessage;
extern TMessageBoxProc fMessageBoxSt;
// Set by the window layer: takes waiting window messages of the thread that
// are not keyboard input (at most 100 a call) and dispatches them.
extern TIdleProc fProcessNonKeyboardMessages;
// Set by the window layer: whether the application is inside a nested
// message-processing call.
using TIsInProcessMessagesProc = bool (*)();
extern TIsInProcessMessagesProc fIsInProcessMessages;

// fIsInProcessMessages when set, else false.
bool IsInProcessMessages();
// Calls IdleProc when set.
void CallIdleProc();
// fKeyPressed when set, else 27 (Escape).
char KeyPressed();
// Pass their arguments to fEnableStatus / fStatusMessage when set.
void EnableStatus(TObject* obj = nullptr);
void StatusMessage(TObject* obj, const std::string& text, bool flag);
void StatusMessage(const std::string& text);

// Lets the window layer dispatch waiting non-keyboard messages; nothing
// without a window layer.
void ProcessNonKeyboardMessages();

// Waits `ms` milliseconds: up to 300 ms with one sleep; above that in 10 ms
// sleeps with CallIdleProc before each, until the tick count has advanced by
// `ms`. A negative value does not wait.
void Delay(int ms);
