// Wrapping of message texts into lines of a fixed width, for static texts
// and message boxes.
//
// Lines break after whole words where they can and are cut hard where a word
// is longer than the width. A carriage return (with its line feed) ends a
// line; byte 3 at the start of a line marks it centred and is not shown.
// With Tildes set, "~" bytes (accelerator marks) take no width, and a pair
// never splits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/object.h"

struct tLineInfo {
  int32_t Width = 0;       // line width in characters
  bool Tildes = false;     // "~" takes no width
  int32_t Pos = 1;         // 1-based scan position; 0 counts as 1
  int32_t LineStart = 0;   // first character of the line found
  int32_t Len = 0;         // its length, tildes included
  int32_t VisibleLen = 0;  // Len without the counted tildes
  bool Centred = false;    // the line began with byte 3
};

// A box of WrapStaticTextMulti: x characters wide, y lines high.
struct tPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Finds the next line of `text` from info.Pos and moves Pos past it; false
// when Pos is past the end.
bool GetLineInfo(const std::string& text, tLineInfo& info);
// All lines joined with CR LF, each after `indent` blanks; centred lines
// centred in `width`.
std::string WrapStaticTextEx(const std::string& text, uint8_t width, uint8_t indent);
// Width 74, no indent.
std::string WrapStaticText(const std::string& text);
// One part per box: the text flows from box to box, each taking up to its
// number of lines of its width.
void WrapStaticTextMulti(const std::string& text, const std::vector<tPoint>& boxes,
                         std::vector<std::string>& parts);

// The import name that an object of the object library gives when asked
// (message 29017 with a 256-byte short-string buffer); "" for any other
// object or when it does not answer.
std::string GetImportName(TObject* obj);
