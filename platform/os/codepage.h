// Code pages at the borders of the system. In memory every string is code
// page 1251 (one byte, one character); Qt, file names, SQLite and XML take
// UTF-8; text-mode data and names in shared files are in the OEM code page
// 866. This module is the one place that converts between them and that
// knows the case of Cyrillic letters (the machine's locale is never asked).
#pragma once

#include <string>
#include <string_view>

namespace os {

// Code page 1251 to UTF-8. Every 1251 byte has a character except 0x98, which
// becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view text);

// UTF-8 to code page 1251. Returns false, leaving `out` unspecified, when the
// text is not valid UTF-8 or holds a character that 1251 cannot hold;
// `badOffset` (when given) receives the byte offset of the first such place.
bool TryUtf8ToCp1251(std::string_view text, std::string* out, size_t* badOffset = nullptr);
// The same, raising EConvertError with a Russian message that names the
// place of the first character that cannot be represented.
std::string Utf8ToCp1251(std::string_view text);

// Code page 1251 to UTF-16 code units (every 1251 character lies in the
// basic plane; 0x98 becomes U+FFFD).
std::u16string Cp1251ToUtf16(std::string_view text);
// The same into text.size() units at out (for a caller's own buffer).
void Cp1251ToUtf16(std::string_view text, char16_t* out);
// UTF-16 to code page 1251. Returns false when a unit (a surrogate included)
// has no 1251 character; `badOffset` receives the index of the first one.
bool TryUtf16ToCp1251(std::u16string_view text, std::string* out, size_t* badOffset = nullptr);

// 1251 <-> 866 (ANSI <-> OEM). A character missing from the target becomes '?'.
std::string AnsiToOem(std::string_view text);
std::string OemToAnsi(std::string_view text);
// 866 to 1251 in place (as OemToAnsi).
void OemToAnsiInPlace(char* text, size_t size);
// 1251 to 866 in place (as AnsiToOem).
void AnsiToOemInPlace(char* text, size_t size);
// 1251 to 866 refusing what 866 cannot hold: false, `out` unspecified,
// `badOffset` (when given) the offset of the first such character.
bool TryAnsiToOem(std::string_view text, std::string* out, size_t* badOffset = nullptr);

// Code page 866 to UTF-16 (every 866 byte has a character; the pseudo-graphic
// bytes 0xB0..0xDF become the box-drawing and block characters).
std::u16string Cp866ToUtf16(std::string_view text);
// UTF-16 to code page 866, as TryUtf16ToCp1251.
bool TryUtf16ToCp866(std::u16string_view text, std::string* out, size_t* badOffset = nullptr);

// UTF-16 units of the basic plane to UTF-8 (a lone surrogate becomes
// U+FFFD) and back; UTF-8 that is malformed or leaves the basic plane gives
// false.
std::string Utf16ToUtf8(std::u16string_view text);
bool TryUtf8ToUtf16(std::string_view text, std::u16string* out);

// Case of code page 1251 text (Latin and Cyrillic letters, Ё/ё included).
char UpperChar1251(char c);
char LowerChar1251(char c);
std::string UpperCase1251(std::string_view text);
std::string LowerCase1251(std::string_view text);
// Case of code page 866 text.
char UpperChar866(char c);
char LowerChar866(char c);
std::string UpperCase866(std::string_view text);
std::string LowerCase866(std::string_view text);

}  // namespace os
