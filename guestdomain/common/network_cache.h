// Whether the database folder lies on a Windows-share (CIFS/SMB) mount whose
// attribute cache is on. With that cache a station sees the size and time of
// files that other stations changed only after a delay, which the engine's
// shared files cannot stand; the mount option "actimeo=0" turns it off.
// Nothing on the system is changed here.
#pragma once

#include <string>

#include "platform/os/mounts.h"

inline constexpr char kNoAttributeCacheOption[] = "actimeo=0";

// True, with the mount in Mount, when Folder (absolute or relative to the
// current folder) lies on a CIFS or SMB mount of MountTable whose attribute
// caching is not off ("actimeo=0", or both "acregmax=0" and "acdirmax=0").
// An unreadable table finds nothing.
bool FindCachingNetworkMount(const std::string& Folder, const std::string& MountTable,
                             os::MountEntry& Mount);
