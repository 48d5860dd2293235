// Running other programs.
//
// A command line is split into arguments by StringToArgV (quotes group,
// blanks separate) and started directly with posix_spawn: no shell reads it,
// so a ";", "|" or "$(...)" in it is an ordinary character of an argument.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/os/handle.h"

// What ExecProgramEx tells its caller about the started program.
struct TProcessInformation {
  pid_t ProcessId = 0;
};

// Starts the program of `commandLine` in `dir` (empty: the current folder).
// Handles that are not kInvalidHandle become the program's standard input,
// output and error. `hide` has no meaning here (programs get no window of
// their own). Raises EError "Невозможно выполнить команду\r\n"%s"." when the
// line cannot be split or the program cannot be started. The caller reaps
// the process (WaitProcess of platform/os/process.h).
void ExecProgramEx(const std::string& commandLine, const std::string& dir, os::FileHandle stdIn,
                   TProcessInformation& processInfo, bool hide, os::FileHandle stdOut,
                   os::FileHandle stdErr);

// Starts `command`. With `outFile`, standard output and error both go to that
// file (created when absent, its former content replaced) and standard input
// is an empty temporary file of the local "TEMP" folder, deleted afterwards.
// With `wait`, waits for the end and answers whether the exit code is 0;
// without, answers true (the program is reaped in the background). Raises as
// ExecProgramEx.
bool ExecProgram(const std::string& command, const std::string& outFile, bool hide, bool wait);

// Starts the program Args[0] with the arguments that follow, each handed
// over as it is (no command line is split), in `dir` (empty: the current
// folder), without waiting; the program is reaped in the background. Raises
// EError as ExecProgramEx when it cannot be started.
void StartProgram(const std::vector<std::string>& Args, const std::string& dir);
