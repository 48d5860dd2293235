#include "lib/log/secret_mask.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kMask = "***";

std::string AsciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Protocol words are told apart without regard to letter case.
bool HasPrefix(const std::string& text, const char* prefix) {
  return AsciiLower(text.substr(0, std::char_traits<char>::length(prefix))) == AsciiLower(prefix);
}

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

bool IsSecretSettingName(const std::string& name) {
  const std::string lower = AsciiLower(name);
  return lower.find("secret") != std::string::npos || lower.find("password") != std::string::npos;
}

std::string MaskSettingsText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(from, end - from);
    const size_t equals = line.find('=');
    if (equals != std::string::npos && IsSecretSettingName(line.substr(0, equals))) {
      const size_t eol = line.find_first_of("\r\n", equals);
      line = line.substr(0, equals + 1) + kMask +
             (eol == std::string::npos ? std::string() : line.substr(eol));
    } else {
      line = UrlForDisplay(line);
    }
    out += line;
    from = end;
  }
  return out;
}
