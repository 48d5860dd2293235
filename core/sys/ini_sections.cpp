/*
 * Reads or replaces one section of a small settings file, holding no state between calls. Both
 * public functions split the file into lines with ReadLines and let SectionOf recognise the
 * headers; a flag reset at each header tells whether a line belongs to the wanted section. The
 * reader turns such lines into pairs through KeyOf, while the writer drops them, puts its own
 * block in their place and hands the whole text to one file replacement.
 */
#include "core/sys/ini_sections.h"

#include <memory>

#include "platform/os/file.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

namespace {

// Compared before the buffer is allocated; a file of exactly 1048576 bytes is still read.
constexpr uint64_t kMaxIniSize = 1u << 20;

// The lines of the file without their ends ("" when it cannot be read).
std::vector<std::string> ReadLines(const std::string& fileName) {
  std::vector<std::string> lines;
  os::FileSystem& fs = *os::CurrentFileSystem();
  std::unique_ptr<os::File> file;
  uint64_t size = 0;
  if (fs.Open(fileName, os::kOpenRead, 0, &file) != 0 || file->Size(&size) != 0 ||
      size > kMaxIniSize) {
    return lines;
  }
  std::string text(static_cast<size_t>(size), '\0');
  if (os::ReadAll(*file, 0, text.data(), text.size()) != 0) return lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // The last line may lack its line end. A final line end adds no empty line, so repeated
    // rewrites do not make the file grow.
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
  // The first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c".
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = TrimmedText(line.substr(0, eq));
  value = TrimmedText(line.substr(eq + 1));
  return !key.empty();
}

}  // namespace

TIniPairs ReadIniSection(const std::string& File, const std::string& Section) {
  TIniPairs pairs;
  bool inSection = false;
  for (const std::string& line : ReadLines(File)) {
    const std::string section = SectionOf(line);
    if (!section.empty()) {
      // Each header sets the flag anew, so a section that occurs twice yields the pairs of both
      // parts in file order.
      inSection = SameText(section, Section);
      continue;
    }
    std::string key, value;
    if (inSection && KeyOf(line, key, value)) pairs.emplace_back(key, value);
  }
  return pairs;
}

int WriteIniSection(const std::string& File, const std::string& Section, const TIniPairs& Pairs) {
  std::vector<std::string> ours = {"[" + Section + "]"};
  for (const auto& [key, value] : Pairs) ours.push_back(key + "=" + value);

  // The other sections as they stand; ours in the place of the old one.
  std::vector<std::string> lines;
  bool inSection = false, written = false;
  for (const std::string& line : ReadLines(File)) {
    const std::string section = SectionOf(line);
    // Changes at headers alone, so lines before the first header count as outside and are kept.
    if (!section.empty()) inSection = SameText(section, Section);
    if (inSection) {
      // The new block goes where the first matching section stood; later sections of the same name
      // are dropped without a second copy.
      if (!written) lines.insert(lines.end(), ours.begin(), ours.end());
      written = true;
      continue;
    }
    lines.push_back(line);
  }
  if (!written) lines.insert(lines.end(), ours.begin(), ours.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return os::ReplaceFile(*os::CurrentFileSystem(), File, text.data(), text.size());
}
