// The core's message box.
//
// The core shows no window itself: a message box goes first to the
// application's hook fMessageBoxSt (core/sys/ui_hooks.h), then to the window
// layer's MessageBoxWindowProc when one is installed, and otherwise to the
// console, where the user answers with a key.
//
// Message texts follow the older text-mode convention: they are in the OEM
// code page 866, and a #3 marks a centred line (it is dropped here).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Answers.
constexpr int kMbResultOk = 10;
constexpr int kMbResultCancel = 11;
constexpr int kMbResultYes = 12;
constexpr int kMbResultNo = 13;

// Flags: the kind is flags & 0xF, the buttons flags & 0xF00.
constexpr int kMbKindWarning = 1;
constexpr int kMbKindError = 2;
constexpr int kMbKindInformation = 3;
constexpr int kMbKindConfirmation = 4;
constexpr int kMbYes = 0x100;
constexpr int kMbNo = 0x200;
constexpr int kMbOk = 0x400;
constexpr int kMbCancel = 0x800;
constexpr int kMbYesNo = 0x300;
constexpr int kMbYesNoCancel = 0xB00;
constexpr int kMbOkCancel = 0xC00;
// Console only: wait for Enter after the text.
constexpr int kMbPressAnyKey = 0x4000;
// The text is laid out in columns by blanks: a window shows it in a
// fixed-pitch font (the console is one already).
constexpr int kMbFixedPitch = 0x1000;

// The window layer's box: `text` is code page 1251 without #3; `kind` is
// flags & 0xF, with kMbFixedPitch kept when the flags hold it; `buttons` is one of kMbYesNo, kMbOk,
// kMbYesNoCancel and kMbOkCancel. Must return one of the four answers. nullptr when no window layer
// is installed.
using TMessageBoxWindowProc = int (*)(const std::string& text, int kind, int buttons);
extern TMessageBoxWindowProc MessageBoxWindowProc;

// The console the fallback talks to (std::cin and std::cout unless set); the
// streams must outlive their use here. Output is UTF-8.
void SetMessageBoxConsole(std::istream* in, std::ostream* out);

// Shows `text` (OEM) and returns the answer. On the console the offered
// buttons are asked as " [YNC]": Y answers Yes when Yes is offered and OK
// otherwise, N No, C Cancel; when the input ends the box answers Cancel, else
// No, else the remaining button. Raises ESContractViolated when the window
// layer returns another value.
int MessageBox(const std::string& text, int flags);
// The text is `fmt` with each %s (or %d) replaced by the next argument and %%
// by %; an empty `fmt` joins the arguments with CR LF.
int MessageBox(const std::string& fmt, const std::vector<std::string>& args, int flags);
