// The program must not run from a network folder: its working files (logs,
// temporary tables, settings) would be shared by every station that starts
// it there.
#pragma once

inline constexpr const char* kNetWorkDirMessage =
    "Рабочий каталог программы не может быть расположен на сетевом томе.";
// The exit code of a program stopped by CheckNetWorkDir.
inline constexpr int kNetWorkDirExitCode = 1;

// Whether the current folder lies on a network file system (answered by the
// current os::FileSystem); a folder that cannot be examined counts as local.
bool WorkDirOnNetwork();
// When the current folder is on a network volume: shows the message as an
// information box and ends the program at once. The program calls it first
// thing after starting the core.
void CheckNetWorkDir();
