// Canonical file names and ASCII case folding of the engine.
//
// The engine's files are named case-insensitively, as on the platform it was
// made for, while this file system is case-sensitive. A canonical name is
// therefore the one spelling under which the engine both creates and opens a
// file: absolute, with "." and ".." folded away, each component that already
// exists spelled as it is on disk (an exact match first, else the first entry
// that matches without case in code page 1251), and every component from the
// first missing one on upper-cased. Two spellings of one existing file thus
// give one name, and a new file is created upper-case.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/status.h"

// The longest canonical name (the engine's name fields hold 139 characters
// and a closing zero).
inline constexpr size_t kMaxCanonicalName = 139;

// dest := the canonical name of `src` (a relative name is taken from the
// current folder). Returns 0; -62 when the name is longer than
// kMaxCanonicalName (dest is then left empty rather than cut to a different
// file's name); -16 when the current folder has no code page 1251 name.
tKsStatus amCanonizeName(std::string& dest, const std::string& src);

// The extension of `name` (from its last dot after the last '/'), or the
// terminating zero when there is none. Points into `name`.
const char* amGetFileExt(const char* name);

// Fold `count` bytes in place; ASCII letters only.
void amCaseUp(void* buf, uint32_t count);
void amCaseLow(void* buf, uint32_t count);
