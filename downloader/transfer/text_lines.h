// The lines of a small text file that a transfer brought (a listing, a page
// that may be HTML), as a string list reads them.
#pragma once

#include <string>
#include <vector>

// The lines of the file, split at LF with a CR before it dropped; a last line
// end adds no empty line. Raises Exception with the file name and the
// system's text when the file cannot be read.
std::vector<std::string> ReadTextLines(const std::string& path);
