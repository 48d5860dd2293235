// Saved desktops of the guest domain's menus: a desktop file of the
// connection's desktop storage folder opened on a new desktop.
#pragma once

#include <string>

class TCustomConnection;
class TDesktop;

// Loads FileName (relative to the storage folder of kind "WDS") into a new
// desktop titled Title (the file's name when empty). Raises EFOpenError when
// the file cannot be opened and the loader's errors for a damaged file.
TDesktop* LoadNewDesktopFromFile(TCustomConnection* Connection, const std::string& FileName,
                                 const std::string& Title);
// The full name of FileName in that folder, as the loaded desktop keeps it.
std::string DesktopFilePath(TCustomConnection* Connection, const std::string& FileName);
