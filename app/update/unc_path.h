// Database and program folders as every workstation names them. Windows keeps
// them in UNC form so that a mapped drive letter and the share it stands for
// compare equal; here the counterpart is the canonical path, with symbolic
// links (a mount reached through a link) resolved.
#pragma once

#include <string>

// The canonical form of Path when it exists, its absolute form otherwise; a
// trailing "/" is kept; an empty Path stays empty.
std::string ExpandUNCFileName(const std::string& Path);
