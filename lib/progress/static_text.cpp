// Line breaking of message texts.
#include "lib/progress/static_text.h"

#include <algorithm>

#include "core/text/strings.h"
#include "lib/objects/sobject.h"
#include "lib/objects/subjects.h"

namespace {

constexpr char kCentred = 3;
constexpr uint16_t kImportNameCommand = 29017;

bool EndsWord(char c) { return c == ' ' || c == kCentred || c == '\r'; }

// The next line of `text` into one string, centred in `width` when marked.
bool NextLine(const std::string& text, tLineInfo& info, int width, std::string& line) {
  // info carries the scan position from call to call, so one tLineInfo must serve the whole text.
  if (!GetLineInfo(text, info)) return false;
  line = text.substr(info.LineStart - 1, info.Len);
  if (info.Centred) line = PadChar(line, ' ', width);
  return true;
}

}  // namespace

// Scans word by word, remembering the last blank after a word that fitted, and stops at the end of
// the text, a carriage return, a centre mark or the first character beyond the width. With Width
// 10, "hello world" passes the limit at position 11, falls back to the blank at 6, gives Len 5 and
// leaves Pos at 7.
bool GetLineInfo(const std::string& text, tLineInfo& info) {
  const int n = static_cast<int>(text.size());
  int start = std::max(info.Pos, 1);
  info.Centred = false;
  if (start > n) return false;
  if (text[start - 1] == kCentred) {
    info.Centred = true;
    ++start;
  }
  // Positions are 1-based; the line may hold [start, limit).
  int tildes = 0;
  int breakAt = 0;
  int breakTildes = 0;
  bool passed = false;
  int p = start;
  while (!passed) {
    while (p <= n && text[p - 1] == ' ') ++p;
    if (p > n || text[p - 1] == kCentred || text[p - 1] == '\r') break;
    for (; p <= n && !EndsWord(text[p - 1]); ++p) {
      // An opening tilde counts only inside the limit, but its partner counts even at the limit,
      // so the pair stays whole: with Width 3, "ab~c~d" is cut after the second tilde, giving Len
      // 5 and VisibleLen 3.
      if (info.Tildes && text[p - 1] == '~' &&
          (p < start + info.Width + tildes || tildes % 2 == 1)) {
        ++tildes;
      }
      if (p >= start + info.Width + tildes) {
        passed = true;
        break;
      }
    }
    if (!passed && p <= n && text[p - 1] == ' ') {
      breakAt = p;
      breakTildes = tildes;
    }
    if (p > n || text[p - 1] != ' ') break;
  }
  if (p > start + info.Width + tildes) passed = true;  // the blanks ran past the limit
  int end = p;
  if (passed) {
    if (breakAt > start) {
      end = breakAt;
      tildes = breakTildes;
    } else {
      // A hard cut; at least one character, so the scan always moves on.
      end = std::max(start + info.Width + tildes, start + 1);
    }
  }
  info.LineStart = start;
  info.Len = end - start;
  info.VisibleLen = info.Len - tildes;
  p = end;
  while (p <= n && text[p - 1] == ' ') ++p;
  // Blanks at the break are skipped first, so a carriage return behind them ends this line instead
  // of producing an extra empty one.
  if (p <= n && text[p - 1] == '\r') {
    ++p;
    if (p <= n && text[p - 1] == '\n') ++p;
  }
  info.Pos = p;
  return true;
}

std::string WrapStaticTextEx(const std::string& text, uint8_t width, uint8_t indent) {
  tLineInfo info;
  info.Width = width;
  std::string out;
  std::string line;
  bool first = true;
  while (NextLine(text, info, width, line)) {
    if (!first) out += "\r\n";
    first = false;
    out.append(indent, ' ');
    out += line;
  }
  return out;
}

std::string WrapStaticText(const std::string& text) { return WrapStaticTextEx(text, 74, 0); }

void WrapStaticTextMulti(const std::string& text, const std::vector<tPoint>& boxes,
                         std::vector<std::string>& parts) {
  parts.assign(boxes.size(), std::string());
  tLineInfo info;
  std::string line;
  for (size_t i = 0; i < boxes.size(); ++i) {
    info.Width = boxes[i].x;
    // The row test comes first: a full box must not fetch a line, since that would move Pos and
    // the next box would miss it. Text left after the last box is dropped.
    for (int row = 0; row < boxes[i].y && NextLine(text, info, boxes[i].x, line); ++row) {
      if (row > 0) parts[i] += "\r\n";
      parts[i] += line;
    }
  }
}

std::string GetImportName(TObject* obj) {
  auto* object = dynamic_cast<objlib::tSObject*>(obj);
  if (object == nullptr) return std::string();
  unsigned char buffer[256] = {};
  objlib::tSMessage message;
  objlib::SetSMessage(nullptr, message, 0, kImportNameCommand);
  message.Data.Pointer = buffer;
  object->Dispatch(&message);
  if (message.Data.Pointer == nullptr) return std::string();
  // The first byte is the length, at most 255, so the read stays inside the buffer; zeroing it
  // beforehand makes an unfilled answer empty.
  return std::string(reinterpret_cast<const char*>(buffer) + 1, buffer[0]);
}
