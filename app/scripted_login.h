// The program run without a person at the keyboard, for the tests of the
// whole program: with the option "--login-from-stdin" the login reads the
// login and the password as two lines of the standard input instead of
// asking for them (nothing is shown, nothing is written to the log), logs
// in with them exactly as the dialog would, logs out again and ends the
// program: exit code 0 when the login succeeded, 1 when it was refused.
// Message boxes are not shown either: their texts go to the standard
// error, questions are answered No and the rest OK.
#pragma once

inline constexpr char kLoginFromStdinOption[] = "--login-from-stdin";

void InstallScriptedLogin(bool Install);
