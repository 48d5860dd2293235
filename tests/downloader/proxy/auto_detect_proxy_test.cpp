// The proxy of an update source: the desktop's proxy variables and the pick
// of the entry for a source's scheme.
#include "downloader/proxy/auto_detect_proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rtl/exception.h"

namespace {

TEST(DetectProxy, TheEntryOfTheSourcesSchemeOrElseOneWithoutScheme) {
  struct Case {
    const char* list;
    const char* url;
    const char* proxy;
  } cases[] = {
      {"http=web:8080;ftp=files:2121", "ftp://updates/", "files:2121"},
      {"http=web:8080;ftp=files:2121", "http://updates/", "web:8080"},
      {"HTTP=web:8080; Ftp =files:2121", " ftp://updates/", "files:2121"},
      {"any:3128", "ftp://updates/", "any:3128"},
      {"any:3128", "https://updates/", "any:3128"},
      {"first:1;http=web:8080;last:2", "http://updates/", "web:8080"},
      {"first:1;ftp=files:2121;last:2", "http://updates/", "last:2"},
      {"ftp=files:2121", "http://updates/", ""},
      {"", "http://updates/", ""},
  };
  for (const Case& c : cases) {
    std::string proxy = "stale";
    EXPECT_TRUE(DetectProxy(TProxyForUrl{0, c.list, "", false}, c.url, proxy)) << c.list;
    EXPECT_EQ(proxy, c.proxy) << c.list << " for " << c.url;
  }
}

TEST(DetectProxy, FailedAutoConfigurationGivesNoProxyOtherCodesRaise) {
  for (int code : {kProxyBadScript, kProxyScriptNotLoadable, kProxyAutoDetectFailed}) {
    std::string proxy;
    EXPECT_FALSE(DetectProxy(TProxyForUrl{code, "web:8080", "", true}, "http://u/", proxy));
    EXPECT_EQ(proxy, "");
  }
  std::string proxy;
  EXPECT_THROW(DetectProxy(TProxyForUrl{12029, "", "", true}, "http://u/", proxy), Exception);
}

class DesktopProxy : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "ftp_proxy",  "FTP_PROXY",  "all_proxy",   "ALL_PROXY",
                                           "no_proxy",   "NO_PROXY"};
  DesktopProxy() {
    for (const char* name : kNames) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
  }
  ~DesktopProxy() override {
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DesktopProxy, TheEnvironmentsVariablesGiveTheListAndTheBypass) {
  EXPECT_EQ(GetProxyForUrl("http://updates/").ProxyList, "") << "no variables, no proxy";
  setenv("http_proxy", "http://user:secret@web.local:3128/", 1);
  setenv("FTP_PROXY", "files:2121", 1);
  setenv("all_proxy", "socks.local:1080", 1);
  setenv("no_proxy", "localhost, .corp.example", 1);
  const TProxyForUrl answer = GetProxyForUrl("http://updates.example/");
  EXPECT_EQ(answer.Code, 0);
  EXPECT_FALSE(answer.FoundByAutoConfig);
  EXPECT_EQ(answer.ProxyList, "http=web.local:3128;ftp=files:2121;socks.local:1080")
      << "the account in a variable never reaches the list";
  std::string proxy;
  ASSERT_TRUE(DetectProxy("ftp://updates.example/", proxy));
  EXPECT_EQ(proxy, "files:2121");
  for (const char* bypassed :
       {"http://localhost:8080/", "ftp://mirror.corp.example/x", "http://CORP.EXAMPLE/"}) {
    EXPECT_EQ(GetProxyForUrl(bypassed).ProxyList, "") << bypassed;
  }
  EXPECT_NE(GetProxyForUrl("http://notcorp.example/").ProxyList, "");
}

}  // namespace
