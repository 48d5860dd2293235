// The transfer client against real local servers: an HTTP server with byte
// ranges and staged failures, the same over TLS, and an FTP server (see
// tests/downloader/transfer_servers.py).
#include "downloader/transfer/curl_ftp_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/sys/identity.h"
#include "descriptions/file_hash.h"
#include "downloader/transfer/curl_transfer.h"
#include "downloader/transfer/rich_message_box_error.h"
#include "downloader/transfer/transfer_texts.h"
#include "lib/log/log_print.h"
#include "platform/os/process.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"
#include "tests/downloader/server_support.h"
#include "tests/downloader/transfer_server.h"
#include "tests/lib/progress/progress_display.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// The FTP server, the HTTP credentials file and the clients share this pair. The debug test also
// searches the log for its Base64 form as a literal, which has to change together with it.
constexpr const char* kUser = "kalo";
constexpr const char* kPassword = "s3cret-Pw";
// Curl result codes the cases expect.
constexpr int kCouldntConnect = 7;
constexpr int kTimedOut = 28;
constexpr int kPeerFailedVerification = 60;
constexpr int kLoginDenied = 67;

// Makes the parent folders too, so a test can name a path in a folder that does not exist yet. The
// stream is a temporary: it is closed when the statement ends, so the bytes are written before the
// next call reads them.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A missing file reads as "", the same as an empty one. Where that difference matters, a test must
// ask Exists as well.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Bytes that tell a cut or shifted copy from the whole.
std::string Content(size_t size) {
  std::string s(size, '\0');
  // The step of 7 runs through all 26 letters, and i / 251 moves the pattern on by one letter
  // after each 251 bytes. Byte 260 is therefore 'b' (1820 + 1 = 1821, 1821 % 26 = 1), where a
  // plain cycle of 26 would give 'a' again and hide a shift by 26 bytes. Equal sizes give equal
  // bytes, so a test can build the expected content a second time.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// Counts occurrences of the part, not whole lines. Callers pin a log entry by its ending: "GET
// /b.upd -\n" does not match the request with a byte range.
int Lines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

// A message that is the transfer-failed text followed by the library's.
::testing::AssertionResult IsTransferFailure(const ECurlException& e, int code) {
  if (e.Code() != code) return ::testing::AssertionFailure() << "code " << e.Code();
  // rfind from position 0 can match only at the start, so this is a prefix test. The size
  // comparison then demands that something follows the prefix.
  if (e.Message().rfind(kTransferFailedText, 0) != 0 ||
      e.Message().size() == std::string(kTransferFailedText).size())
    return ::testing::AssertionFailure() << e.Message();
  return ::testing::AssertionSuccess();
}

// Gives each test a folder of its own: root/ is what the server offers, local/ is where the client
// writes, and requests.log shows what was really asked for. No server runs until a test calls
// StartHttp or StartFtp, and their results end in "/", so paths are appended directly.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // StartDirectory is shared by the whole process. It is kept here and put back in TearDown, or
    // later tests would work in a deleted folder.
    savedStart_ = StartDirectory;
    StartDirectory = dir_.path();
  }
  void TearDown() override { StartDirectory = savedStart_; }

  std::string Root(const std::string& name = "") const { return dir_ / ("root/" + name); }
  std::string Local(const std::string& name) const { return dir_ / ("local/" + name); }
  std::string RequestLog() const { return ReadFile(dir_ / "requests.log"); }

  std::string StartHttp() {
    // The folders must exist before the server gets its root and before the client writes into
    // local/.
    std::filesystem::create_directories(Root());
    std::filesystem::create_directories(dir_ / "local");
    server_ = std::make_unique<TransferServer>(
        std::vector<std::string>{"http", Root(), dir_ / "requests.log"});
    return Format("http://127.0.0.1:%d/", server_->port());
  }
  std::string StartFtp() {
    std::filesystem::create_directories(Root());
    std::filesystem::create_directories(dir_ / "local");
    server_ = std::make_unique<TransferServer>(
        std::vector<std::string>{"ftp", Root(), dir_ / "requests.log", kUser, kPassword});
    return Format("ftp://127.0.0.1:%d/", server_->port());
  }

  // Declared before server_, so it is destroyed after it: the server's root and log outlive the
  // server.
  TempDir dir_;
  std::unique_ptr<TransferServer> server_;
  std::string savedStart_;
  // Has no effect until a test installs it with os::ScopedClock. Tests that do so can check waits
  // by its ticks.
  os::ManualClock clock_;
};

}  // namespace

TEST_F(TransferTest, HttpDownloadsWholeAndChecksMd5) {
  const std::string base = StartHttp();
  ASSERT_NE(server_->port(), 0);
  const std::string data = Content(100000);
  WriteFile(Root("upd/a.upd"), data);
  WriteFile(Root("empty.ini"), "");
  TCurlFTPClient client(base);
  EXPECT_EQ(client.Protocol(), TCurlFTPClient::kProtocolOther);
  client.Download("upd", "a.upd", Local("a.upd"), GetFileHash_Hex(Root("upd/a.upd")));
  EXPECT_EQ(ReadFile(Local("a.upd")), data);
  // The download is written under the name with ".tmp" and renamed when complete, so no partial
  // name may remain.
  EXPECT_FALSE(Exists(Local("a.upd.tmp")));
  // No expected MD5: no test; an empty file is a file too.
  client.Download("", "empty.ini", Local("empty.ini"), "");
  EXPECT_TRUE(Exists(Local("empty.ini")));
  // The local path must be free: the caller deletes it beforehand.
  EXPECT_THROW(client.Download("upd", "a.upd", Local("a.upd"), ""), Exception);
}

TEST_F(TransferTest, CutTransferIsResumedAfterTheCountdown) {
  os::ScopedClock useClock(&clock_);
  const std::string base = StartHttp();
  const std::string data = Content(300000);
  WriteFile(Root("b.upd"), data);
  // The number in the ".cut" file is where the server breaks off the first answer: 120000 of
  // 300000 bytes, which is also the offset asked for in the second request.
  WriteFile(Root("b.upd.cut"), "120000");
  progress_test::TDisplay display;  // outlives the progress that calls it
  tProgress progress;
  display.Attach(&progress);
  TCurlFTPClient client(base);
  client.SetProgress(&progress);
  client.SetRetryAllowed(true);
  const uint64_t before = clock_.Ticks();
  client.Download("", "b.upd", Local("b.upd"), GetFileHash_Hex(Root("b.upd")));
  EXPECT_EQ(ReadFile(Local("b.upd")), data);
  // A request without a range is logged with "-". One such line and one with the range show that
  // the first 120000 bytes were not fetched twice.
  EXPECT_EQ(Lines(RequestLog(), "GET /b.upd -\n"), 1);
  EXPECT_EQ(Lines(RequestLog(), "GET /b.upd bytes=120000-\n"), 1);
  EXPECT_EQ(client.ResumeOffset(), 120000);
  // One wait of RetryDelay seconds, counted down with the fixed prefix.
  EXPECT_GE(clock_.Ticks() - before, 20000u);
  // The upper bound rules out a second countdown, which would bring the difference to at least
  // 40000 ticks.
  EXPECT_LT(clock_.Ticks() - before, 20100u);
  const std::string prefix = kRetryCountdownPrefix;
  EXPECT_NE(std::find(display.texts.begin(), display.texts.end(), prefix + "20 сек"),
            display.texts.end());
  EXPECT_NE(std::find(display.texts.begin(), display.texts.end(), prefix + "1 сек"),
            display.texts.end());
  // The resumed part counts from the offset: the total is the whole file.
  EXPECT_EQ(progress.Max(), 300000);
  // Sizes are shown in whole units of 1024 bytes, rounded down: 300000 / 1024 = 292.97 gives 292.
  EXPECT_EQ(display.texts.back(), ", загружено 292 кб, всего 292 кб");
}

TEST_F(TransferTest, PartialFileIsResumedOnlyWhenRetriesAreAllowed) {
  const std::string base = StartHttp();
  const std::string data = Content(50000);
  WriteFile(Root("c.upd"), data);
  WriteFile(Root("d.upd"), data);
  TCurlFTPClient client(base);
  // Left by a killed process.
  WriteFile(Local("c.upd.tmp"), data.substr(0, 20000));
  client.SetRetryAllowed(true);
  client.Download("", "c.upd", Local("c.upd"), "");
  EXPECT_EQ(ReadFile(Local("c.upd")), data);
  // The offset is the size of the ".tmp" file found on disk. The comparison with the whole content
  // above shows that the rest was appended without gap or overlap.
  EXPECT_EQ(Lines(RequestLog(), "GET /c.upd bytes=20000-\n"), 1);
  // The next file starts at 0 although the last one resumed (no MD5 would
  // notice a missing head).
  client.Download("", "d.upd", Local("d.upd"), "");
  EXPECT_EQ(ReadFile(Local("d.upd")), data);
  // Without retries a partial file is dropped and the file fetched anew.
  client.SetRetryAllowed(false);
  // Seven bytes that are no part of the source. Had they been kept, the request would have asked
  // for bytes=7- and the result would start with them; no MD5 is passed that could notice.
  WriteFile(Local("e.upd.tmp"), "garbage");
  WriteFile(Root("e.upd"), data);
  client.Download("", "e.upd", Local("e.upd"), "");
  EXPECT_EQ(ReadFile(Local("e.upd")), data);
  EXPECT_EQ(Lines(RequestLog(), "GET /e.upd -\n"), 1);
}

TEST_F(TransferTest, RefusedRangeRestartsFromZeroWithoutWait) {
  os::ScopedClock useClock(&clock_);
  const std::string base = StartHttp();
  const std::string data = Content(40000);
  WriteFile(Root("f.upd"), data);
  // The mere presence of the ".norange" file makes the server refuse ranges for f.upd; its content
  // is empty.
  WriteFile(Root("f.upd.norange"), "");
  WriteFile(Local("f.upd.tmp"), data.substr(0, 1000));
  TCurlFTPClient client(base);
  client.SetRetryAllowed(true);
  const uint64_t before = clock_.Ticks();
  client.Download("", "f.upd", Local("f.upd"), "");
  EXPECT_EQ(ReadFile(Local("f.upd")), data);
  // The client itself switches retries off when it falls back to a whole download. A caller that
  // reuses the client and wants resuming must allow it again.
  EXPECT_FALSE(client.RetryAllowed());
  EXPECT_EQ(Lines(RequestLog(), "GET /f.upd bytes=1000-\n"), 1);
  EXPECT_EQ(Lines(RequestLog(), "GET /f.upd -\n"), 1);
  // The manual clock has not moved at all, so the second request followed without a countdown.
  EXPECT_EQ(clock_.Ticks(), before);
}

TEST_F(TransferTest, Md5MismatchDeletesTheFileAndGivesUpAfterMaxAttempts) {
  os::ScopedClock useClock(&clock_);
  const std::string base = StartHttp();
  WriteFile(Root("g.upd"), Content(3000));
  TCurlFTPClient client(base);
  // The limit counts attempts, the first included: 3 leads to three requests, not to one and three
  // repeats.
  client.SetMaxAttempts(3);
  // Has the length of an MD5 in hex, so the comparison fails on its value and not on its form.
  const std::string wrong(32, 'A');
  LogCapture log;
  try {
    client.Download("", "g.upd", Local("g.upd"), wrong);
    FAIL() << "accepted";
  } catch (const ECurlException&) {
    // Caught apart, so that a failed transfer cannot pass for used-up MD5 attempts.
    FAIL() << "not the MD5 error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kMd5AttemptsUsedUpText);
  }
  // All three requests are without a range: the rejected file is deleted after each mismatch, so
  // the next attempt starts at 0 instead of resuming bad bytes.
  EXPECT_EQ(Lines(RequestLog(), "GET /g.upd -\n"), 3);
  EXPECT_FALSE(Exists(Local("g.upd.tmp")));
  EXPECT_FALSE(Exists(Local("g.upd")));
  EXPECT_EQ(log.Count(Format(kMd5MismatchLogText, Local("g.upd.tmp").c_str(),
                             GetFileHash_Hex(Root("g.upd")).c_str(), wrong.c_str())),
            3);
}

TEST_F(TransferTest, HtmlPageInPlaceOfTheFileIsRefusedAndDropped) {
  const std::string base = StartHttp();
  TCurlFTPClient client(base);
  client.SetRetryAllowed(true);
  // Built the way the client joins its parts, folder and name with one "/" between, because the
  // error text must show the address as it was requested.
  const std::string url = base + "upd{1}/missing.upd";
  try {
    client.Download("upd{1}", "missing.upd", Local("missing.upd"), "");
    FAIL() << "accepted";
  } catch (const ERichMessageBoxError& e) {
    EXPECT_EQ(e.Message(), Format(kHtmlInsteadOfFileText, url.c_str()));
    // The braces of the URL are text in the RTF, not groups.
    EXPECT_EQ(Lines(e.RtfText(), base + "upd\\{1\\}/missing.upd"), 2);
    EXPECT_EQ(e.RtfText().rfind("{\\rtf1", 0), 0u);
  }
  // Resuming after the page would put it in front of the file.
  EXPECT_FALSE(Exists(Local("missing.upd.tmp")));
  // Retries are allowed here, yet there is one request: a page in place of the file is refused at
  // once and not tried again.
  EXPECT_EQ(Lines(RequestLog(), "GET /upd{1}/missing.upd"), 1);
}

TEST_F(TransferTest, CancelThroughTheProgressIsFinal) {
  os::ScopedClock useClock(&clock_);
  const std::string base = StartHttp();
  WriteFile(Root("h.upd"), Content(200000));
  progress_test::TDisplay display;
  tProgress progress;
  // Without this the progress would ask for confirmation before it accepts the cancel.
  progress.SetAskBeforeCancel(false);
  display.Attach(&progress);
  display.AllowCancel();
  // Set before the download starts, so the cancel is already waiting when the client first reports
  // progress.
  display.cancel = true;
  TCurlFTPClient client(base);
  client.SetProgress(&progress);
  // Retries are on to show that a cancel does not count as a failure worth repeating.
  client.SetRetryAllowed(true);
  EXPECT_THROW(client.Download("", "h.upd", Local("h.upd"), ""), EAbort);
  EXPECT_TRUE(client.Cancelled());
  // At most one, not exactly one: the cancel may take effect before the request reaches the
  // server.
  EXPECT_LE(Lines(RequestLog(), "GET /h.upd"), 1);
  EXPECT_FALSE(Exists(Local("h.upd")));
}

TEST_F(TransferTest, FailuresCarryTheTransferTextAndTheLibraryCode) {
  const std::string base = StartHttp();
  WriteFile(Root("slow.upd"), Content(1000));
  WriteFile(Root("slow.upd.stall"), "");
  TCurlFTPClient client(base);
  client.Curl().SetTimeout(1);
  try {
    client.Download("", "slow.upd", Local("slow.upd"), "");
    FAIL() << "no time-out";
  } catch (const ECurlException& e) {
    EXPECT_TRUE(IsTransferFailure(e, kTimedOut));
  }
  // Nobody listens on a port whose server has ended.
  const int port = server_->port();
  // The port had to be copied first, since server_ is empty from here on.
  server_.reset();
  TCurlFTPClient refused(Format("http://127.0.0.1:%d/", port));
  try {
    refused.List("");
    FAIL() << "connected";
  } catch (const ECurlException& e) {
    EXPECT_TRUE(IsTransferFailure(e, kCouldntConnect));
  }
  // A refused connection is a failure and must not look like a cancel by the user.
  EXPECT_FALSE(refused.Cancelled());
}

TEST_F(TransferTest, HttpListingIsPlainTextAndHtmlOrProxyAnswersAreRefused) {
  const std::string base = StartHttp();
  // The server sends this file as the answer for the folder. The names expected below are without
  // the CR and LF that end the lines.
  WriteFile(Root("upd/.listing"), "a.ini\r\na.upd\r\nsetup.exe\r\n");
  // This folder has no ".listing", so the server answers with its HTML index instead.
  WriteFile(Root("html/x.ini"), "");
  TCurlFTPClient client(base);
  EXPECT_EQ(client.List("upd"), (std::vector<std::string>{"a.ini", "a.upd", "setup.exe"}));
  // The client adds the closing "/" to the folder's name.
  EXPECT_EQ(Lines(RequestLog(), "GET /upd/ -"), 1);
  // The standard index page of a folder.
  try {
    client.List("html");
    FAIL() << "accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kBadListingText);
  }
  // An FTP source behind a proxy that wants credentials.
  TCurlFTPClient ftp("ftp://127.0.0.1:21/upd/");
  // The HTTP test server plays the proxy here. No FTP server is needed, because the request goes
  // to the proxy with the full FTP address in it.
  ftp.SetProxyHost("127.0.0.1");
  ftp.SetProxyPort(std::to_string(server_->port()));
  try {
    ftp.List("");
    FAIL() << "accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              std::string(kBadFtpListingText) + "http://127.0.0.1/products/install/kalo/");
  }
  EXPECT_EQ(Lines(RequestLog(), "GET ftp://127.0.0.1/upd/"), 1);
  // The listings' temporary files are gone.
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "TEMP"));
}

TEST_F(TransferTest, DebugOutputGoesToTheLogWithoutCredentials) {
  const std::string base = StartHttp();
  // With this file in its root the server demands a login, so the client has to send the header
  // whose masking is checked below.
  WriteFile(Root(".credentials"), std::string(kUser) + ":" + kPassword);
  WriteFile(Root("secret/s.ini"), "[PARAMETERS]\n");
  TCurlFTPClient client(base, kUser, kPassword);
  EXPECT_FALSE(client.GetDebug());
  // Started before debug output is switched on, so that nothing logged by the client escapes the
  // search at the end.
  LogCapture log;
  client.SetDebug(true);
  EXPECT_TRUE(client.GetDebug());
  // Debug mode also switches the log's flush state, which is not a member of the client.
  // SetDebug(false) brings it back, so the test must not leave debug on.
  EXPECT_FALSE(GetFlushState());
  client.Download("secret", "s.ini", Local("s.ini"), "");
  client.SetDebug(false);
  EXPECT_TRUE(GetFlushState());
  EXPECT_EQ(ReadFile(Local("s.ini")), "[PARAMETERS]\n");
  EXPECT_GT(log.Count(": curl: GET /secret/s.ini HTTP/1.1"), 0);
  EXPECT_EQ(log.Count(": curl: Authorization: Basic ***"), 1);
  EXPECT_EQ(log.Count(Format(kDownloadRenamedText, (base + "secret/s.ini").c_str(),
                             Local("s.ini.tmp").c_str(), Local("s.ini").c_str())),
            1);
  // Basic authentication sends the name and password in Base64, so a search for the plain password
  // alone would miss a leaked header.
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find("a2FsbzpzM2NyZXQtUHc"), std::string::npos) << line;  // its Base64
  }
}

TEST_F(TransferTest, TlsPeerAndHostAreVerified) {
  // StartHttp passes no certificate, so the folders and the server are set up by hand.
  std::filesystem::create_directories(Root());
  std::filesystem::create_directories(dir_ / "local");
  WriteFile(Root("t.ini"), "tls\n");
  // Must come before the server, which is given the paths of the two files made here.
  ASSERT_TRUE(testservers::MakeCertificate(dir_ / ""));
  server_ = std::make_unique<TransferServer>(std::vector<std::string>{
      "http", Root(), dir_ / "requests.log", dir_ / "cert.pem", dir_ / "key.pem"});
  // Both addresses reach the same server. The certificate names the host, not the number, so the
  // second one fails although its issuer is known.
  const std::string byName = Format("https://localhost:%d/", server_->port());
  const std::string byAddress = Format("https://127.0.0.1:%d/", server_->port());
  struct Case {
    const char* name;
    std::string url, caFile;
    int code;
  };
  for (const Case& c : std::vector<Case>{
           {"unknown issuer", byName, "", kPeerFailedVerification},
           {"name not in the certificate", byAddress, dir_ / "cert.pem", kPeerFailedVerification},
           {"trusted and matching", byName, dir_ / "cert.pem", 0},
       }) {
    TCurlFTPClient client(c.url, "", "", c.caFile);
    // Download refuses an existing target. Removing a file that is not there is no error, so the
    // first case passes too.
    std::filesystem::remove(Local("t.ini"));
    try {
      client.Download("", "t.ini", Local("t.ini"), "");
      // Reached when nothing was thrown, so a case that expects 60 fails here. An error in the
      // case that expects 0 fails in the handler, by its code.
      EXPECT_EQ(c.code, 0) << c.name;
      EXPECT_EQ(ReadFile(Local("t.ini")), "tls\n") << c.name;
    } catch (const ECurlException& e) {
      EXPECT_TRUE(IsTransferFailure(e, c.code)) << c.name;
    }
  }
}

TEST_F(TransferTest, FtpListsDownloadsUploadsAndDeletes) {
  const std::string base = StartFtp();
  ASSERT_NE(server_->port(), 0);
  const std::string data = Content(70000);
  WriteFile(Root("upd/a.ini"), "[PARAMETERS]\r\n");
  WriteFile(Root("upd/A.UPD"), data);
  progress_test::TDisplay display;  // outlives the progress that calls it
  tProgress progress;
  display.Attach(&progress);
  TCurlFTPClient client(base, kUser, kPassword);
  client.SetProgress(&progress);
  std::vector<std::string> names = client.List("upd");
  // The order in which the server lists is not relied on. Upper case sorts before lower case,
  // hence "A.UPD" first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.UPD", "a.ini"}));
  // A listing's size is not known beforehand.
  EXPECT_EQ(progress.Max(), 0);
  // Updates must arrive even while the maximum is 0.
  EXPECT_GT(display.updates, 0);
  client.Download("upd", "A.UPD", Local("A.UPD"), GetFileHash_Hex(Root("upd/A.UPD")));
  EXPECT_EQ(ReadFile(Local("A.UPD")), data);

  // Upload goes through name + ".tmp", renamed on the server at the end.
  WriteFile(Local("new.upd"), Content(5000));
  client.Upload(Local("new.upd"), "upd", "new.upd");
  EXPECT_EQ(ReadFile(Root("upd/new.upd")), Content(5000));
  EXPECT_FALSE(Exists(Root("upd/new.upd.tmp")));
  // Uploads report through the same progress text: 5000 / 1024 = 4.88, shown as 4.
  EXPECT_EQ(display.texts.back(), ", загружено 4 кб, всего 4 кб");
  client.SetProgress(nullptr);
  // Deleting in a folder and at the top of the source.
  client.Delete("upd", "new.upd");
  EXPECT_FALSE(Exists(Root("upd/new.upd")));
  WriteFile(Root("top.ini"), "x");
  client.Delete("", "top.ini");
  EXPECT_FALSE(Exists(Root("top.ini")));
  // The neighbour in the same folder must survive both deletions.
  EXPECT_TRUE(Exists(Root("upd/a.ini")));
  // Read last: the server logs a transfer after it has answered.
  EXPECT_EQ(Lines(RequestLog(), "STOR " + Root("upd/new.upd.tmp")), 1);
}

TEST_F(TransferTest, FtpResumesAndRestartsAPartialFileLongerThanTheSource) {
  os::ScopedClock useClock(&clock_);
  const std::string base = StartFtp();
  const std::string data = Content(60000);
  WriteFile(Root("r.upd"), data);
  TCurlFTPClient client(base, kUser, kPassword);
  client.SetRetryAllowed(true);
  // Marked bytes in front show that only the rest was fetched.
  const std::string head(25000, '#');
  // No MD5 is passed below, because a file with this false head could not match the source.
  WriteFile(Local("r.upd.tmp"), head);
  client.Download("", "r.upd", Local("r.upd"), "");
  EXPECT_EQ(ReadFile(Local("r.upd")), head + data.substr(25000));
  EXPECT_TRUE(client.RetryAllowed());
  // The file was replaced on the source by a shorter one: the server cannot
  // resume there, so the file starts anew instead of failing every check.
  std::filesystem::remove(Local("r.upd"));
  // 90000 bytes lie beyond the end of the source's 60000, so no resume offset can fit.
  WriteFile(Local("r.upd.tmp"), Content(90000));
  client.Download("", "r.upd", Local("r.upd"), "");
  EXPECT_EQ(ReadFile(Local("r.upd")), data);
  // As with a refused HTTP range, the restart leaves retries off, while the resume that worked
  // left them on.
  EXPECT_FALSE(client.RetryAllowed());
}

TEST_F(TransferTest, FtpWrongPasswordIsRefusedAndNeverLogged) {
  const std::string base = StartFtp();
  TCurlFTPClient client(base, kUser, "wrong-Pw");
  LogCapture log;
  client.SetDebug(true);
  try {
    client.List("");
    FAIL() << "logged in";
  } catch (const ECurlException& e) {
    EXPECT_TRUE(IsTransferFailure(e, kLoginDenied));
  }
  client.SetDebug(false);
  EXPECT_EQ(log.Count(": curl: PASS ***"), 1);
  // Together with the masked PASS line this shows that the command was logged, but not its
  // argument.
  EXPECT_EQ(log.Count("wrong-Pw"), 0);
  // Credentials written in the URL work the same way.
  const std::string inUrl = Format("ftp://%s:%s@127.0.0.1:%d/", kUser, kPassword, server_->port());
  WriteFile(Root("u.ini"), "u");
  TCurlFTPClient fromUrl(inUrl);
  // An exact list is possible because requests.log lies beside the root and not in it.
  EXPECT_EQ(fromUrl.List(""), (std::vector<std::string>{"u.ini"}));
}
