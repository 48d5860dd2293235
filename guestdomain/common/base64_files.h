// Whole files to and from Base64 text: the packager sends export archives as
// ".b64" files when the hotel's settings ask for it, and the answer import
// unpacks such files.
//
// Both routines write into a temporary file, the target's name followed by
// ".tmp", in `TempDir` when given (it must lie on the target's file system:
// the finished file is renamed into place) and beside the target otherwise.
// A temporary file left by an earlier run is deleted first. Only when the
// whole source is converted is the temporary file synced and renamed over the
// target in one step; on any failure it is deleted and the target is left as
// it was. Failures raise the core's file errors (EOSError for reading and
// writing, the rename text of ReplaceFileE).
#pragma once

#include <string>

// The Base64 text of Source in one line, "=" filling the last group.
void FileToBase64(const std::string& Source, const std::string& Target, const std::string& TempDir);

// The bytes encoded in Source. White space (line breaks of wrapped text
// included) is skipped wherever it stands. Anything else outside the
// alphabet, text after the padding, and a text whose last group is
// incomplete raise EError "Файл %s не является текстом Base64." and leave no
// target.
void FileFromBase64(const std::string& Source, const std::string& Target,
                    const std::string& TempDir);

// The name of the temporary file both routines write (see above).
std::string Base64TempFileName(const std::string& Target, const std::string& TempDir);
