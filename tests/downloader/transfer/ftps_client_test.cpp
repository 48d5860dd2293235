// The transfer client against a real vsftpd started by the test: anonymous
// logins chrooted into a folder of the test's own, a self-signed certificate
// for "localhost" made at test time, on a free loopback port. One server
// takes TLS at once on connection (implicit, the "ftps://" sources), another
// only after the client's AUTH TLS (explicit) and refuses logins without it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sys/identity.h"
#include "descriptions/file_hash.h"
#include "downloader/transfer/curl_ftp_client.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"
#include "tests/downloader/server_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr char kVsftpd[] = "/usr/sbin/vsftpd";
constexpr char kUser[] = "anonymous";
constexpr char kPassword[] = "kalo@";
constexpr int kPeerFailedVerification = 60;
constexpr int kLoginDenied = 67;

std::string Content(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// One server, stopped when the object dies. Its root (Dir + "/root") belongs
// to root and is not writable, as the chroot wants; "upd" below it is
// writable for the anonymous account.
class FtpsServer {
 public:
  FtpsServer(const std::string& Dir, bool Implicit) : dir_(Dir), port_(testservers::FreePort()) {
    fs::create_directories(Root("upd"));
    fs::permissions(Root(), fs::perms(0755));
    fs::permissions(Root("upd"), fs::perms(0777));
    WriteFile(Dir + "/vsftpd.conf",
              Format("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%d\n"
                     "background=NO\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
                     "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
                     "anon_root=%s\nwrite_enable=YES\nanon_upload_enable=YES\n"
                     "anon_other_write_enable=YES\nanon_umask=022\n"
                     "pasv_enable=YES\npasv_address=127.0.0.1\n"
                     "ssl_enable=YES\nimplicit_ssl=%s\nallow_anon_ssl=YES\n"
                     "force_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
                     "rsa_cert_file=%s/cert.pem\nrsa_private_key_file=%s/key.pem\n"
                     "ssl_ciphers=HIGH\nrequire_ssl_reuse=NO\n"
                     "syslog_enable=NO\nvsftpd_log_file=%s/vsftpd.log\nlog_ftp_protocol=YES\n"
                     "xferlog_enable=YES\nxferlog_std_format=NO\n",
                     port_, Root().c_str(), Implicit ? "YES" : "NO", Dir.c_str(), Dir.c_str(),
                     Dir.c_str()));
    if (!testservers::MakeCertificate(Dir + "/")) {
      failure_ = "openssl could not make the certificate";
      return;
    }
    if (os::SpawnProcess({kVsftpd, Dir + "/vsftpd.conf"}, os::SpawnOptions{}, &pid_) != 0) {
      failure_ = std::string("cannot start ") + kVsftpd;
      pid_ = -1;
      return;
    }
    for (int i = 0; i < 250 && !testservers::Accepts(port_); ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        failure_ = "vsftpd ended: " + ReadFile(Dir + "/vsftpd.log");
        return;
      }
      usleep(20000);
    }
    if (!testservers::Accepts(port_)) failure_ = "vsftpd does not accept in 5 s";
  }
  ~FtpsServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int code = 0;
    os::WaitProcess(pid_, &code);
  }
  FtpsServer(const FtpsServer&) = delete;
  FtpsServer& operator=(const FtpsServer&) = delete;

  // Empty while the server runs.
  const std::string& Failure() const { return failure_; }
  std::string Url(const char* Scheme) const { return Format("%s://localhost:%d/", Scheme, port_); }
  std::string Root(const std::string& Name = "") const { return dir_ + "/root/" + Name; }
  std::string Log() const { return ReadFile(dir_ + "/vsftpd.log"); }

 private:
  std::string dir_;
  int port_;
  pid_t pid_ = -1;
  std::string failure_;
};

class FtpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server logs in its anonymous account by changing to it and into
    // its root, which only root may do.
    if (geteuid() != 0) GTEST_SKIP() << "vsftpd chroots its logins only when started by root";
    savedStart_ = StartDirectory;
    StartDirectory = dir_.path();
    fs::create_directories(dir_ / "local");
  }
  void TearDown() override {
    if (!savedStart_.empty()) StartDirectory = savedStart_;
  }
  std::string Local(const std::string& name) const { return dir_ / ("local/" + name); }

  TempDir dir_;
  std::string savedStart_;
};

TEST_F(FtpsTest, AnImplicitTlsServerListsDownloadsUploadsAndDeletes) {
  FtpsServer server(dir_ / "server", true);
  ASSERT_EQ(server.Failure(), "");
  const std::string data = Content(200000);
  WriteFile(server.Root("upd/a.ini"), "[PARAMETERS]\r\n");
  WriteFile(server.Root("upd/A.UPD"), data);
  TCurlFTPClient client(server.Url("ftps"), kUser, kPassword, dir_ / "server/cert.pem");
  EXPECT_EQ(client.Protocol(), TCurlFTPClient::kProtocolFtps);

  std::vector<std::string> names = client.List("upd");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.UPD", "a.ini"})) << server.Log();
  client.Download("upd", "A.UPD", Local("A.UPD"), GetFileHash_Hex(server.Root("upd/A.UPD")));
  EXPECT_EQ(ReadFile(Local("A.UPD")), data);

  // The upload goes through ".tmp", renamed on the server at the end.
  WriteFile(Local("new.upd"), Content(5000));
  client.Upload(Local("new.upd"), "upd", "new.upd");
  EXPECT_EQ(ReadFile(server.Root("upd/new.upd")), Content(5000)) << server.Log();
  EXPECT_FALSE(fs::exists(server.Root("upd/new.upd.tmp")));
  client.Delete("upd", "new.upd");
  EXPECT_FALSE(fs::exists(server.Root("upd/new.upd"))) << server.Log();
  EXPECT_TRUE(fs::exists(server.Root("upd/a.ini")));
  // The server logged the session, and refused nothing.
  EXPECT_NE(server.Log().find("USER anonymous"), std::string::npos) << server.Log();
  EXPECT_EQ(server.Log().find("530"), std::string::npos) << server.Log();
}

// The certificate is checked against the client's CA file, and the name
// against the certificate: a wrong one of either ends the transfer before
// any login, with the client's error.
TEST_F(FtpsTest, ACertificateOfAnotherIssuerOrNameIsRefused) {
  FtpsServer server(dir_ / "server", true);
  ASSERT_EQ(server.Failure(), "");
  ASSERT_TRUE(testservers::MakeCertificate(dir_ / "other-"));
  WriteFile(server.Root("upd/a.ini"), "x");
  const std::string byAddress =
      "ftps://127.0.0.1:" + server.Url("ftps").substr(server.Url("ftps").rfind(':') + 1);
  struct Case {
    const char* name;
    std::string url, caFile;
  };
  for (const Case& c : std::vector<Case>{
           {"another issuer", server.Url("ftps"), dir_ / "other-cert.pem"},
           {"no CA file: the system's, which do not know it", server.Url("ftps"), ""},
           {"name not in the certificate", byAddress, dir_ / "server/cert.pem"},
       }) {
    SCOPED_TRACE(c.name);
    TCurlFTPClient client(c.url, kUser, kPassword, c.caFile);
    try {
      client.Download("upd", "a.ini", Local("a.ini"), "");
      ADD_FAILURE() << "downloaded";
    } catch (const ECurlException& e) {
      EXPECT_EQ(e.Code(), kPeerFailedVerification) << e.Message();
    }
    EXPECT_FALSE(fs::exists(Local("a.ini")));
  }
  EXPECT_EQ(server.Log().find("USER"), std::string::npos) << server.Log();
}

// A source written "ftp://" talks in the clear; a server that wants TLS
// first refuses its login at the user's name, and the client fails with the
// login error without having sent the password.
TEST_F(FtpsTest, APlainFtpSourceIsRefusedByAServerThatWantsTls) {
  FtpsServer server(dir_ / "server", false);
  ASSERT_EQ(server.Failure(), "");
  WriteFile(server.Root("upd/a.ini"), "x");
  TCurlFTPClient client(server.Url("ftp"), kUser, kPassword);
  try {
    client.List("upd");
    ADD_FAILURE() << "listed";
  } catch (const ECurlException& e) {
    EXPECT_EQ(e.Code(), kLoginDenied) << e.Message();
  }
  EXPECT_NE(server.Log().find("530"), std::string::npos) << server.Log();
  EXPECT_EQ(server.Log().find("\"PASS"), std::string::npos) << "the password stayed home";
}

}  // namespace
