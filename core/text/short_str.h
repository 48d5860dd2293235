// Heap short strings: a length byte followed by at most 255 characters, the
// form that the older collections and records keep on the heap.
//
// Layout of a short string at P: offset 0, 1 byte: length L; offset 1,
// L bytes: the characters (code page 1251). NullShortStr is one shared empty
// short string; it is never freed.
#pragma once

#include <cstdint>
#include <string>

using PShortString = uint8_t*;

extern const PShortString NullShortStr;

// A heap copy of `s` (L + 1 bytes), or NullShortStr for an empty `s`. A text
// longer than 255 characters keeps its first 255. Release with
// DisposeShortStr.
PShortString NewShortStr(const std::string& s);
// Frees `p` unless it is nullptr or NullShortStr, then sets it to
// NullShortStr.
void DisposeShortStr(PShortString& p);
// The text of a short string; nullptr reads as empty.
std::string ShortStrToString(const uint8_t* p);
// Appends `t` to the short string buffer `s` (room for 256 bytes), cut at 255
// characters.
void AppendShortStr(uint8_t* s, const std::string& t);
