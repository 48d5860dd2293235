#include "downloader/proxy/auto_detect_proxy.h"

#include <vector>

#include "lib/log/log_print.h"
#include "platform/os/environment.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string Variable(const std::string& name) {
  std::string value = os::EnvironmentVariable(name.c_str());
  if (value.empty()) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    value = os::EnvironmentVariable(upper.c_str());
  }
  return TrimmedText(value);
}

// "http://user:secret@proxy:3128/" → "proxy:3128".
std::string HostAndPort(std::string value) {
  if (const size_t scheme = value.find("://"); scheme != std::string::npos)
    value.erase(0, scheme + 3);
  if (const size_t slash = value.find('/'); slash != std::string::npos) value.erase(slash);
  if (const size_t at = value.rfind('@'); at != std::string::npos) value.erase(0, at + 1);
  return value;
}

std::string UrlScheme(const std::string& Url) { return TrimmedText(Url.substr(0, Url.find(':'))); }

std::string UrlHost(const std::string& Url) {
  std::string host = HostAndPort(Url);
  if (host.rfind('[', 0) == 0) return host.substr(1, host.find(']') - 1);
  return host.substr(0, host.find(':'));
}

bool Bypassed(const std::string& host, const std::string& bypassList) {
  for (std::string entry : Split(bypassList, ',')) {
    entry = TrimmedText(entry);
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry[0] == '.') entry.erase(0, 1);
    if (AnsiSameText(host, entry)) return true;
    if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
        AnsiSameText(host.substr(host.size() - entry.size()), entry))
      return true;
  }
  return false;
}

void LogDetectionFailure(const char* reason) {
  LogPrintLine(_SProxyDetectionError);
  LogPrintLine(reason);
}

}  // namespace

TProxyForUrl GetProxyForUrl(const std::string& Url) {
  TProxyForUrl answer;
  answer.BypassList = Variable("no_proxy");
  if (Bypassed(UrlHost(Url), answer.BypassList)) return answer;
  std::vector<std::string> entries;
  for (const char* scheme : {"http", "https", "ftp"})
    if (const std::string proxy = HostAndPort(Variable(std::string(scheme) + "_proxy"));
        !proxy.empty())
      entries.push_back(std::string(scheme) + "=" + proxy);
  if (const std::string proxy = HostAndPort(Variable("all_proxy")); !proxy.empty())
    entries.push_back(proxy);
  for (const std::string& entry : entries)
    answer.ProxyList += (answer.ProxyList.empty() ? "" : ";") + entry;
  return answer;
}

bool DetectProxy(const TProxyForUrl& Answer, const std::string& Url, std::string& Proxy) {
  Proxy.clear();
  switch (Answer.Code) {
    case 0:
      break;
    case kProxyBadScript:
      LogDetectionFailure(_SProxyBadScript);
      return false;
    case kProxyScriptNotLoadable:
      LogDetectionFailure(_SProxyScriptNotLoadable);
      return false;
    case kProxyAutoDetectFailed:
      LogDetectionFailure(_SProxyAutoDetectFailed);
      return false;
    default:
      throw Exception(SysErrorMessage(Answer.Code));
  }
  const std::string scheme = UrlScheme(Url);
  for (const std::string& entry : Split(Answer.ProxyList, ';')) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      if (!TrimmedText(entry).empty()) Proxy = entry;
      continue;
    }
    if (AnsiSameText(TrimmedText(entry.substr(0, equals)), scheme)) {
      Proxy = entry.substr(equals + 1);
      break;
    }
  }
  return true;
}

bool DetectProxy(const std::string& Url, std::string& Proxy) {
  return DetectProxy(GetProxyForUrl(Url), Url, Proxy);
}
