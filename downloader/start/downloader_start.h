// The update downloader's entry. The first command-line parameter (compared
// without regard to case) chooses the mode; the second is compared exactly:
//   "/S"             register the hourly scheduled task and end
//   "/D"             one unattended update check, then end
//   "/D" "/debug"    the same with debug output of the transfer and the check
//   anything else    the interactive parameters window; a first parameter
//                    "/debug" switches debug output on for its checks
// The program returns no exit code of its own in any mode.
//
// The downloader's parameters lie in "params.db" next to its program file;
// the download log and the set-up's temporary folder in the start
// directory (the current folder at start).
#pragma once

#include <string>
#include <vector>

inline constexpr char kSwitchRegisterTask[] = "/S";
inline constexpr char kSwitchUnattended[] = "/D";
inline constexpr char kSwitchDebug[] = "/debug";
// The longest exception text that goes to the program log as one line.
inline constexpr size_t kLoggedExceptionTextLimit = 1024;

inline constexpr char _SDownloaderTitle[] =
    "Утилита для автоматической закачки обновлений ПК \"Кало\"";

enum class TDownloaderMode { kRegisterTask, kUnattended, kInteractive };

struct TDownloaderCommand {
  TDownloaderMode Mode = TDownloaderMode::kInteractive;
  bool Debug = false;
};

// Args without the program's own name.
TDownloaderCommand ParseDownloaderCommandLine(const std::vector<std::string>& Args);

// The exception's text for the program log: at most
// kLoggedExceptionTextLimit characters, every character of code 3 removed.
std::string LoggedExceptionText(const std::string& Message);

// The whole program: starts the libraries, runs the mode, stops them.
// Returns 0.
int DownloaderMain(int argc, char** argv);
