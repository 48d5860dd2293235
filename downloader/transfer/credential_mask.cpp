#include "downloader/transfer/credential_mask.h"

#include <algorithm>

#include "descriptions/components/component_utils.h"

namespace {

constexpr const char* kMask = "***";

}  // namespace

std::string UrlForDisplay(const std::string& url) {
  // A URL and the URLs inside a line end their host part alike: at the path,
  // or at the blank or quote that ends the URL in a line.
  std::string text = url;
  for (size_t scheme = text.find("://"); scheme != std::string::npos;
       scheme = text.find("://", scheme + 3)) {
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = std::min(text.find_first_of("/ \t\r\n'\"<>", hostStart), text.size());
    const std::string authority = text.substr(hostStart, hostEnd - hostStart);
    // The last "@" ends the user part: a password may hold "@" itself.
    const size_t at = authority.rfind('@');
    const size_t colon = authority.find(':');
    if (at == std::string::npos || colon == std::string::npos || colon > at) continue;
    text.replace(hostStart + colon + 1, at - colon - 1, kMask);
  }
  return text;
}

std::string MaskCredentialLine(const std::string& line) {
  if (HasPrefix(line, "PASS ")) return "PASS " + std::string(kMask);
  for (const char* header : {"Authorization:", "Proxy-Authorization:"}) {
    if (!HasPrefix(line, header)) continue;
    size_t pos = std::string(header).size();
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t scheme = line.find(' ', pos);
    if (scheme == std::string::npos) return std::string(header) + " " + kMask;
    return line.substr(0, scheme + 1) + kMask;
  }
  return UrlForDisplay(line);
}
