// File names of a database backup beside the database.
#pragma once

#include <string>

// The schema description file of database `name` in `folder` (with its
// trailing "/"): name.KST, or name.kst when only that exists.
std::string DescriptorFileName(const std::string& folder, const std::string& name);

#include <vector>

// The lines of a list file (names of files or items, one a line); EError
// "Не удалось прочитать файл %s." when it cannot be read.
std::vector<std::string> ReadListFileLines(const std::string& fileName);

// Deletes the volume files of base name B with that extension (".mdba" or
// ".tmp"): B + Extension and B_NNN + Extension. Only numbers of three to six
// digits are volume numbers, so that other backups whose names merely begin
// with B and "_" (a date, a time) are never touched. False when a file
// could not be deleted.
bool DeleteVolumeFiles(const std::string& base, const std::string& extension);
