// The clipboard: a set of formats, each with its bytes, that a writer
// replaces as a whole.
//
// The desktop's clipboard belongs to the visual layer, which installs it with
// SetClipboard once it exists; until then a clipboard of the process serves,
// so copying and pasting between the program's own parts works and nothing
// reaches other programs.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace os {

// Text in the ANSI code page (1251), ending with a zero byte.
inline constexpr uint32_t kClipboardText = 1;
// The language of the text: a 32-bit little-endian language identifier.
inline constexpr uint32_t kClipboardLocale = 16;
// The same content as an HTML document in UTF-8, which spreadsheets take
// before plain text and which can mark a cell as text.
inline constexpr uint32_t kClipboardHtml = 0xC0DE;

using ClipboardFormats = std::map<uint32_t, std::string>;

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Empties the clipboard and puts `formats` there.
  virtual void Replace(ClipboardFormats formats) = 0;
  // The bytes of `format`; false when the clipboard does not hold it.
  virtual bool Get(uint32_t format, std::string* bytes) = 0;
};

// The clipboard in use (never nullptr).
Clipboard* CurrentClipboard();
// Installs `clipboard` (nullptr: the process's own again) and returns the
// previous one. The caller keeps ownership.
Clipboard* SetClipboard(Clipboard* clipboard);

}  // namespace os
