// Small text routines used throughout the system: trimming, captions with
// hot-key marks, searching in buffers, line ends and message texts, words
// delimited by character sets, joining, splitting, slicing and padding.
//
// Text is code page 1251, one byte per character; positions the routines
// return are 1-based character indexes where they say so and 0-based byte
// offsets for the buffer searches. Case-insensitive routines fold through
// UpCase, the run time's table of the older text-mode generation: it maps
// a-z and the Cyrillic letters of the OEM code page 866, so Cyrillic text
// folds only when it is OEM text.
#pragma once

#include <string>
#include <vector>

#include "core/text/char_set.h"

// The run time's upper-case table (a-z and the Cyrillic letters of code page
// 866).
char UpCase(char c);

// Characters that form words: 0-9, A-Z, "_", a-z and the Cyrillic letters of
// code page 866 (0x80 .. 0xAF, 0xE0 .. 0xF1).
extern const TCharSet WordChars;

// Length of the text at `p` (up to its first #0, at most `len` characters)
// without trailing blanks.
int TrimLen(const char* p, int len);
// Without leading and trailing blanks (#32 only).
std::string TrimSp(const std::string& s);
// Without trailing blanks.
std::string TrimRightSp(const std::string& s);

// The first "~" becomes "&" and every further "~" is removed.
std::string CStrToCaption(const std::string& s);
// Without the first "&".
std::string CaptionToString(const std::string& s);
// Without any "&".
std::string ReplaceAllCaptionToString(const std::string& s);
// A text-mode title made plain: without its hot-key marks "~".
std::string ConvertCStr(const std::string& s);
// Without control characters (#0 .. #31: line ends, tabs, the #3 marks of
// message texts), for text shown on one line.
std::string FilterString(const std::string& s);
// How far `a` agrees with `b`: blanks, "&" and "~" are skipped on both sides
// and letters compared through UpCase; the number of characters of `a` up to
// its last matching character (0 when either is empty).
int CompareTender(const std::string& a, const std::string& b);

// Searches in a buffer of `bufLen` bytes for a pattern of `patLen` bytes: the
// 0-based offset, 0 for an empty pattern, -1 when not found or the pattern is
// longer than the buffer. Text variants fold case through UpCase; R variants
// find the last occurrence.
int SearchStr(const void* buf, int bufLen, const void* pattern, int patLen);
int SearchText(const void* buf, int bufLen, const void* pattern, int patLen);
int SearchRStr(const void* buf, int bufLen, const void* pattern, int patLen);
int SearchRText(const void* buf, int bufLen, const void* pattern, int patLen);

// Every CR not followed by LF and every LF not preceded by CR becomes CR LF.
std::string CrLf(const std::string& s);
// Message texts mark a centred line with #3: a #3 right after a CR becomes
// LF, every other #3 is removed.
std::string ConvertMessageString(const std::string& s);

// Words are maximal runs of characters not in `delims`.
int WordCount(const std::string& s, const TCharSet& delims);
// The n-th word (1-based), or empty.
std::string ExtractWord(int n, const std::string& s, const TCharSet& delims);
// The 1-based number of the first word equal to `w` (case-sensitive), or 0.
int WordNum(const std::string& w, const std::string& s, const TCharSet& delims);
// The 1-based character position of the n-th word, or 0.
int WordPosition(int n, const std::string& s, const TCharSet& delims);

// The first item, then every later non-empty item, preceded by `sep` unless
// the text so far is empty.
std::string Join(const std::vector<std::string>& items, const std::string& sep);
// The parts of `s` between occurrences of `delim` (several characters
// allowed). With `skipEmpty` empty parts are left out, so an empty `s` gives
// none; otherwise an empty `s` gives one empty part. An empty `delim` gives
// `s` as the only part.
std::vector<std::string> Split(const std::string& s, const std::string& delim, bool skipEmpty);
void ArrayAppend(std::vector<std::string>& a, const std::string& s);
// The 1-based half-open slice [from, to) of `s`: from 0 means 1, a negative
// from counts from the end (at least 1); to 0 means the end, a negative to
// counts from the end; to is capped at the end. Empty when from is past the
// end or to <= from.
std::string SliceString(const std::string& s, int from, int to);

// `s` centred in `width` characters of `c` (the left margin gets the smaller
// half); unchanged when longer than `width`.
std::string PadChar(const std::string& s, char c, int width);
// The fill, then `s`; unchanged when not shorter than `width`.
std::string PadCharLeft(const std::string& s, char c, int width);
// `s`, then the fill; unchanged when not shorter than `width`.
std::string PadCharRight(const std::string& s, char c, int width);
