// Settings files in the INI form that several programs' own files use: a
// section is "[name]" on a line of its own, its keys are "key=value" lines
// up to the next section. Names compare with letters folded; values keep
// their bytes. Whole files are small (a mebibyte at most is read) and are
// always replaced whole, so a crash leaves the old file or the new one.
#pragma once

#include <string>
#include <utility>
#include <vector>

using TIniPairs = std::vector<std::pair<std::string, std::string>>;

// The key=value lines of Section in File (trimmed), in file order; empty
// when the file, or the section, is missing or unreadable.
TIniPairs ReadIniSection(const std::string& File, const std::string& Section);

// Makes Section of File hold exactly Pairs, in place of the old section (at
// the end when there was none), keeping every other line; the file is
// written with CR LF line ends. Returns an errno value.
int WriteIniSection(const std::string& File, const std::string& Section, const TIniPairs& Pairs);
