// One file out of a 7z update package, with a progress window: how the
// program and the update downloader read "params.ini" and the update
// programs from a package.
#pragma once

#include <string>

inline constexpr char _SUnpackCaption[] = "Разархивация...";
inline constexpr char _SUnpackText[] = "Разархивация файла %s";
// The window appears only when the unpacking takes longer than this.
inline constexpr unsigned kUnpackWindowDelayMs = 2000;

// Writes the first item of Archive that is not a folder and whose whole path
// equals NameInArchive without regard to letter case (a backslash and "/"
// alike separate folders) into TargetFile
// (created or overwritten, block by block as the archive is read, so a large
// item is never held in memory) and answers true; false when there is none. A
// missing or damaged archive raises ESevenZipArchivatorError, a cancel in the
// progress window EAbort, a target that cannot be written EFCreateError; a
// target begun is deleted then.
bool ExtractFileFrom7z(const std::string& Archive, const std::string& NameInArchive,
                       const std::string& TargetFile);
