// "startup.info" in the start directory: the folder of the launcher entry
// that started the program, for the installation programs, which put their
// own entries beside it. Section "PARAMETERS", key "StartupLnkDir".
#pragma once

inline constexpr char kStartupInfoFile[] = "startup.info";

// Writes the folder of the launcher entry that started this process; does
// nothing when none did. A file that cannot be written is logged: the
// program starts all the same.
void ReadStartupInfo();
