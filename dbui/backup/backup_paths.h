// Names that a backup stores and a restore writes: stored names may carry
// "\" (written by stations of any kind) and are used with "/". A restore
// writes only below its target folder, so a stored name must be relative
// and free of ".." parts; a backup takes only files that really lie below
// the database folder (links resolved).
#pragma once

#include <string>

// `stored` with every "\" turned into "/".
std::string SlashedName(const std::string& stored);
// A relative name without "." or ".." parts, empty parts, a drive or a zero
// byte (after SlashedName).
bool IsPlainRelativeName(const std::string& stored);
// The file `stored` names below `folder`; EError "Недопустимое имя файла в
// архиве: %s" for a name that is not plain (a restore never writes outside
// its folder).
std::string FileInsideFolder(const std::string& folder, const std::string& stored);
// Whether the existing file `path` resolves (links followed) to a file
// below the folder `folder`.
bool ResolvesInsideFolder(const std::string& folder, const std::string& path);
