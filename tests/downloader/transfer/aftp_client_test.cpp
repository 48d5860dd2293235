#include "downloader/transfer/aftp_client.h"

#include <gtest/gtest.h>

#include "downloader/transfer/transfer_texts.h"
#include "lib/log/secret_mask.h"

TEST(JoinUrlTest, PutsOneSlashBetweenUnlessBothCarryOne) {
  struct Case {
    const char* base;
    const char* tail;
    const char* joined;
  };
  for (const Case& c :
       {Case{"ftp://h/upd/", "a.ini", "ftp://h/upd/a.ini"},
        Case{"ftp://h/upd", "/a.ini", "ftp://h/upd/a.ini"},
        Case{"ftp://h/upd", "a.ini", "ftp://h/upd/a.ini"}, Case{"", "a.ini", "a.ini"},
        Case{"", "/a.ini", "/a.ini"}, Case{"ftp://h/upd/", "/a.ini", "ftp://h/upd//a.ini"},
        Case{"ftp://h/upd", "", "ftp://h/upd/"}, Case{"ftp://h/upd/", "", "ftp://h/upd/"}}) {
    EXPECT_EQ(JoinUrl(c.base, c.tail), c.joined) << c.base << " + " << c.tail;
  }
}

TEST(TransferTextsTest, SizesInBytesKilobytesAndMegabytes) {
  struct Case {
    int64_t bytes;
    const char* text;
  };
  for (const Case& c :
       {Case{0, "0 б"}, Case{1023, "1023 б"}, Case{1024, "1 кб"}, Case{1048575, "1023 кб"},
        Case{1048576, "1 мб"}, Case{int64_t{5} * 1024 * 1024 * 1024 + 7, "5120 мб"}}) {
    EXPECT_EQ(FormatTransferSize(c.bytes), c.text) << c.bytes;
  }
}

TEST(CredentialMaskTest, SecretsOfUrlsAndProtocolLinesAreMasked) {
  struct Case {
    std::string (*mask)(const std::string&);
    const char* in;
    const char* out;
  };
  for (const Case& c : {
           Case{UrlForDisplay, "ftp://user:s3cr@t@host:21/upd/", "ftp://user:***@host:21/upd/"},
           Case{UrlForDisplay, "ftp://user@host/upd/", "ftp://user@host/upd/"},
           Case{UrlForDisplay, "http://host/a@b:c", "http://host/a@b:c"},
           Case{UrlForDisplay, "no url", "no url"},
           Case{MaskCredentialLine, "PASS s3cret", "PASS ***"},
           Case{MaskCredentialLine, "pass s3cret", "PASS ***"},
           Case{MaskCredentialLine,
                "Authorization: Basic dXNlcjpzM2NyZXQ=", "Authorization: Basic ***"},
           Case{MaskCredentialLine, "Proxy-Authorization: NTLM TlRMTVNTUAAB",
                "Proxy-Authorization: NTLM ***"},
           Case{MaskCredentialLine, "authorization: token", "Authorization: ***"},
           Case{MaskCredentialLine, "USER anonymous", "USER anonymous"},
           Case{MaskCredentialLine, "PASSIVE", "PASSIVE"},
           Case{MaskCredentialLine,
                "Issue another request to this URL: 'http://user:password@127.0.0.1:8/a'",
                "Issue another request to this URL: 'http://user:***@127.0.0.1:8/a'"},
           Case{MaskCredentialLine, "from ftp://a:b@h/x to sftp://c:d@e@k:22 and http://h/u:p@q",
                "from ftp://a:***@h/x to sftp://c:***@k:22 and http://h/u:p@q"},
           Case{MaskCredentialLine, "Connected to ftp://user@host", "Connected to ftp://user@host"},
       }) {
    EXPECT_EQ(c.mask(c.in), c.out) << c.in;
  }
}
