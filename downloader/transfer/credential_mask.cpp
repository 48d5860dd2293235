#include "downloader/transfer/credential_mask.h"

#include "descriptions/components/component_utils.h"

namespace {

constexpr const char* kMask = "***";

}  // namespace

std::string UrlForDisplay(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t hostStart = scheme + 3;
  const size_t pathStart = url.find('/', hostStart);
  const std::string authority = url.substr(hostStart, pathStart - hostStart);
  // The last "@" ends the user part: a password may hold "@" itself.
  const size_t at = authority.rfind('@');
  if (at == std::string::npos) return url;
  const size_t colon = authority.find(':');
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, hostStart + colon + 1) + kMask + url.substr(hostStart + at);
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
  return line;
}
