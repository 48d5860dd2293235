// The copy of the help file that the program opens. A new version of the
// program ships its help file beside the executable with a companion file
// ("<name>.md5") that holds the help file's check sum text; the copy under
// the start directory is renewed only when the companions differ, so a big
// help file is not copied at every start.
#pragma once

#include <string>

inline constexpr char kHelpFileName[] = "help_kalo.chm";
inline constexpr char kHelpCompanionExt[] = ".md5";

// AddBackSlash(StartDirectory) + "APPDATA/help_kalo.chm".
std::string KaloHelpFile();

// Copies Source over Target and then Source's companion over Target's,
// unless Target and its companion exist and the companions' texts are
// equal. A failure raises (the core's file errors) and leaves the
// companion of Target as it was, so the next start tries again.
void RefreshHelpFile(const std::string& Source, const std::string& Target);
