// The proxy of an update source as this desktop sets it.
//
// The desktop's proxy setting is the environment's proxy variables (lower
// case first, then upper case): "http_proxy", "https_proxy" and "ftp_proxy"
// give scheme entries, "all_proxy" an entry without scheme, "no_proxy" the
// bypass list. A value's scheme prefix, its account ("user:password@") and
// a trailing "/" are dropped: the proxy's login and password always come
// from the downloader's parameters. There is no automatic detection or
// configuration script here, so the answer is always the fixed list.
#pragma once

#include <string>

inline constexpr char _SProxyDetectionError[] =
    "Ошибка при попытке определения параметров прокси-сервера:";
inline constexpr char _SProxyBadScript[] = "Ошибка в коде скрипта автоконфигурации прокси-сервера";
inline constexpr char _SProxyScriptNotLoadable[] =
    "Невозможно загрузить скрипт автоконфигурации прокси-сервера";
inline constexpr char _SProxyAutoDetectFailed[] =
    "Не удалось определить прокси-сервер с помощью протокола WPAD";

// The failure codes of a detection that the check survives.
inline constexpr int kProxyBadScript = 12166;
inline constexpr int kProxyScriptNotLoadable = 12167;
inline constexpr int kProxyAutoDetectFailed = 12180;

struct TProxyForUrl {
  int Code = 0;            // 0, or the detection's failure code
  std::string ProxyList;   // entries "scheme=host:port" or "host:port", ";" between
  std::string BypassList;  // hosts that take no proxy, "," between
  bool FoundByAutoConfig = false;
};

// The desktop's proxies for Url. A host of Url that the bypass list names
// (the host itself or a domain suffix, "*" for all) gets an empty list.
TProxyForUrl GetProxyForUrl(const std::string& Url);

// The proxy text for Url out of Answer: the entry of Url's scheme (compared
// case folded) or else the last entry without scheme. True with code 0,
// even with an empty answer. Codes kProxyBadScript, kProxyScriptNotLoadable
// and kProxyAutoDetectFailed log their two lines and give false; any other
// code raises its system error.
bool DetectProxy(const TProxyForUrl& Answer, const std::string& Url, std::string& Proxy);
// The same over GetProxyForUrl(Url).
bool DetectProxy(const std::string& Url, std::string& Proxy);
