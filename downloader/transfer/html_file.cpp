#include "downloader/transfer/html_file.h"

#include "downloader/transfer/text_lines.h"
#include "platform/os/file.h"
#include "platform/rtl/text_compare.h"

namespace {

// Pages of portals and proxies are small; an update file is not tested.
constexpr uint64_t kLargestTested = 30720;

bool ContainsText(const std::string& line, std::string_view part) {
  if (line.size() < part.size()) return false;
  for (size_t i = 0; i + part.size() <= line.size(); ++i)
    if (SameText(std::string_view(line).substr(i, part.size()), part)) return true;
  return false;
}

}  // namespace

bool IsHtmlFile(const std::string& path) {
  os::FileStat stat;
  if (os::CurrentFileSystem()->Stat(path, &stat) != 0 || stat.size > kLargestTested) return false;
  for (const std::string& line : ReadTextLines(path)) {
    if (line.find('\0') != std::string::npos) return false;
    if (ContainsText(line, "<!DOCTYPE HTML") || ContainsText(line, "<HTML>")) return true;
  }
  return false;
}
