// Base64 with the standard alphabet ("A".."Z", "a".."z", "0".."9", "+", "/"),
// used to carry binary data as text (stored request values, embedded files,
// MIME parts).
//
// The encoder breaks lines with CR LF after every complete line of 76
// characters (19 groups of 3 bytes) and pads the last group with "=", each
// unless a flag says otherwise; no CR LF follows an incomplete last line. The
// decoder skips every character outside the alphabet (CR, LF, "=", blanks).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr int kBase64NoPadding = 1;     // no "=" after the last group
constexpr int kBase64NoLineBreaks = 2;  // one line, no CR LF

// `destination` := the encoding of the bytes of `source`.
void Base64Encode(std::string_view source, std::string& destination, int flags = 0);

// The room to reserve for encoding `length` bytes with `flags` (an upper
// bound of what Base64Encode writes).
size_t Base64EncodeGetRequiredLength(size_t length, int flags);

// An upper bound of the bytes that decoding `length` characters gives.
size_t Base64DecodeGetRequiredLength(size_t length);

// `destination` := the bytes encoded in `source`. A trailing group of 2 or 3
// characters gives 1 or 2 bytes; a single trailing character gives nothing.
void Base64Decode(std::string_view source, std::string& destination);

// 0..63 for a character of the alphabet, otherwise -1.
int DecodeBase64Char(char c);
