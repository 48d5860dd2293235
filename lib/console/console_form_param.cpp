// The console window's settings file (console_form_param.h).
#include "lib/console/console_form_param.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/os/file.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr char kSection[] = "System";

// The lines of the file without their ends ("" when it cannot be read).
std::vector<std::string> ReadLines(const std::string& fileName) {
  std::vector<std::string> lines;
  os::FileSystem& fs = *os::CurrentFileSystem();
  std::unique_ptr<os::File> file;
  uint64_t size = 0;
  if (fs.Open(fileName, os::kOpenRead, 0, &file) != 0 || file->Size(&size) != 0 ||
      size > (1u << 20)) {
    return lines;
  }
  std::string text(static_cast<size_t>(size), '\0');
  if (os::ReadAll(*file, 0, text.data(), text.size()) != 0) return lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// "[name]" with blanks around: the section's name, else empty.
std::string SectionOf(const std::string& line) {
  const std::string t = TrimmedText(line);
  return t.size() >= 2 && t.front() == '[' && t.back() == ']'
             ? TrimmedText(t.substr(1, t.size() - 2))
             : std::string();
}

bool KeyOf(const std::string& line, std::string& key, std::string& value) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = TrimmedText(line.substr(0, eq));
  value = TrimmedText(line.substr(eq + 1));
  return !key.empty();
}

struct Field {
  const char* key;
  int tConsoleFormParam::*number;
  int low, high;
};
constexpr Field kNumbers[] = {
    {"ScreenWidth", &tConsoleFormParam::ScreenWidth, 1, 1000},
    {"ScreenHeight", &tConsoleFormParam::ScreenHeight, 1, 1000},
    {"FontWidth", &tConsoleFormParam::FontWidth, 3, 36},
    {"FontHeight", &tConsoleFormParam::FontHeight, 3, 36},
    {"ScreenLeft", &tConsoleFormParam::ScreenLeft, -32768, 32767},
    {"ScreenTop", &tConsoleFormParam::ScreenTop, -32768, 32767},
    {"FontWeight", &tConsoleFormParam::FontWeight, 1, 1000},
};
constexpr char kFontName[] = "FontName";

}  // namespace

void SetSafeFormParam(tConsoleFormParam& Param) {
  Param.ScreenWidth = 80;
  Param.ScreenHeight = 25;
  Param.FontWidth = 10;
  Param.FontHeight = 18;
  Param.ScreenLeft = 20;
  Param.ScreenTop = 20;
  Param.FontName = "Courier New";
  Param.FontWeight = 400;
}

tConsoleFormParam ReadFormParam(const std::string& IniFile) {
  tConsoleFormParam param;
  SetSafeFormParam(param);
  bool inSection = false;
  for (const std::string& line : ReadLines(IniFile)) {
    const std::string section = SectionOf(line);
    if (!section.empty()) {
      inSection = SameText(section, kSection);
      continue;
    }
    std::string key, value;
    if (!inSection || !KeyOf(line, key, value)) continue;
    if (SameText(key, kFontName)) {
      if (!value.empty()) param.FontName = value;
      continue;
    }
    for (const Field& f : kNumbers) {
      int64_t n = 0;
      if (SameText(key, f.key) && TryStrToInt64(value, n) && n >= f.low && n <= f.high) {
        param.*f.number = static_cast<int>(n);
      }
    }
  }
  return param;
}

int WriteFormParam(const std::string& IniFile, const tConsoleFormParam& Param) {
  std::vector<std::string> ours = {std::string("[") + kSection + "]"};
  for (const Field& f : kNumbers) ours.push_back(f.key + ("=" + std::to_string(Param.*f.number)));
  ours.push_back(std::string(kFontName) + "=" + Param.FontName);

  // The other sections as they stand; ours in the place of the old one.
  std::vector<std::string> lines;
  bool inSection = false, written = false;
  for (const std::string& line : ReadLines(IniFile)) {
    const std::string section = SectionOf(line);
    if (!section.empty()) inSection = SameText(section, kSection);
    if (inSection) {
      if (!written) lines.insert(lines.end(), ours.begin(), ours.end());
      written = true;
      continue;
    }
    lines.push_back(line);
  }
  if (!written) lines.insert(lines.end(), ours.begin(), ours.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return os::ReplaceFile(*os::CurrentFileSystem(), IniFile, text.data(), text.size());
}
