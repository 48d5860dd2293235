// The transfer client against a real OpenSSH server started by the test: a
// host key and a user key made with ssh-keygen at test time, a configuration
// of the test's own on a free loopback port, and a home folder whose ".ssh"
// holds the user key (the library's default key) and the known-hosts file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/sys/identity.h"
#include "descriptions/file_hash.h"
#include "downloader/transfer/curl_ftp_client.h"
#include "platform/os/environment.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"
#include "tests/downloader/server_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr char kSshd[] = "/usr/sbin/sshd";
constexpr char kKeygen[] = "ssh-keygen";
constexpr int kPeerFailedVerification = 60;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  testsupport::WriteFile(path, bytes);
}

using testsupport::ReadFile;

std::string Content(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

using testservers::Accepts;
using testservers::FreePort;
using testservers::Run;

// The server of one test, stopped when the object dies.
class SshServer {
 public:
  explicit SshServer(const std::string& dir) : dir_(dir), port_(FreePort()) {
    std::filesystem::create_directories(dir + "/home/.ssh");
    for (const char* key : {"host_key", "other_host_key"})
      if (Run({kKeygen, "-q", "-t", "ed25519", "-N", "", "-f", dir + "/" + key}) != 0) return;
    if (Run({kKeygen, "-q", "-t", "rsa", "-b", "2048", "-N", "", "-f",
             dir + "/home/.ssh/id_rsa"}) != 0)
      return;
    std::filesystem::copy_file(dir + "/home/.ssh/id_rsa.pub", dir + "/authorized_keys");
    // The server's privilege separation needs its folder when run as root.
    if (geteuid() == 0) std::filesystem::create_directories("/run/sshd");
    WriteFile(dir + "/sshd_config",
              Format("Port %d\nListenAddress 127.0.0.1\nHostKey %s/host_key\n"
                     "PidFile %s/sshd.pid\nAuthorizedKeysFile %s/authorized_keys\n"
                     "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                     "PubkeyAuthentication yes\nPubkeyAcceptedAlgorithms +ssh-rsa\n"
                     "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                     "Subsystem sftp internal-sftp\n",
                     port_, dir.c_str(), dir.c_str(), dir.c_str()));
    // Its log goes to a file of the test's own.
    const int log =
        open((dir + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    os::SpawnOptions options;
    options.stderrFd = log;
    if (os::SpawnProcess({kSshd, "-D", "-e", "-f", dir + "/sshd_config"}, options, &pid_) != 0)
      pid_ = -1;
    if (log >= 0) close(log);
    for (int i = 0; pid_ > 0 && i < 500 && !Accepts(port_); ++i) usleep(20000);
  }
  ~SshServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int code = 0;
    os::WaitProcess(pid_, &code);
  }
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  bool Running() const { return pid_ > 0 && Accepts(port_); }
  int port() const { return port_; }
  std::string Home() const { return dir_ + "/home"; }
  // A known-hosts line for this server with the key of KeyFile.
  std::string KnownHostsLine(const std::string& KeyFile = "host_key") const {
    std::istringstream pub(ReadFile(dir_ + "/" + KeyFile + ".pub"));
    std::string type, key;
    pub >> type >> key;
    return Format("[127.0.0.1]:%d %s %s\n", port_, type.c_str(), key.c_str());
  }

 private:
  std::string dir_;
  int port_;
  pid_t pid_ = -1;
};

class SftpTest : public ::testing::Test {
 protected:
  SftpTest() {
    savedStart_ = StartDirectory;
    StartDirectory = dir_.path();
    const char* home = getenv("HOME");
    hadHome_ = home != nullptr;
    if (hadHome_) savedHome_ = home;
    // The library takes the user key and the known hosts from the home.
    setenv("HOME", server_.Home().c_str(), 1);
  }
  ~SftpTest() override {
    StartDirectory = savedStart_;
    if (hadHome_)
      setenv("HOME", savedHome_.c_str(), 1);
    else
      unsetenv("HOME");
  }
  void SetUp() override {
    if (!std::filesystem::exists(kSshd)) GTEST_SKIP() << "no " << kSshd;
    ASSERT_TRUE(server_.Running());
    std::filesystem::create_directories(Root());
    std::filesystem::create_directories(dir_ / "local");
  }

  std::string Root(const std::string& name = "") const { return dir_ / ("source/" + name); }
  std::string Local(const std::string& name) const { return dir_ / ("local/" + name); }
  std::string Base() const {
    return Format("sftp://127.0.0.1:%d%s", server_.port(), Root().c_str());
  }
  void Trust(const std::string& Line) { WriteFile(server_.Home() + "/.ssh/known_hosts", Line); }

  TempDir dir_;
  SshServer server_{dir_ / "ssh"};
  std::string savedStart_;
  std::string savedHome_;
  bool hadHome_ = false;
};

// A known server: listing, download with the MD5 check and a resume from a
// partial file, upload through ".tmp" and its rename, delete; the debug log
// holds neither the account nor the password.
TEST_F(SftpTest, AKnownServerListsDownloadsUploadsAndDeletes) {
  Trust(server_.KnownHostsLine());
  const std::string data = Content(70000);
  WriteFile(Root("upd/a.ini"), "[PARAMETERS]\r\n");
  WriteFile(Root("upd/A.UPD"), data);
  const std::string user = os::UserName();
  TCurlFTPClient client(Base(), user, "s3cret-Sftp");
  LogCapture log;
  client.SetDebug(true);
  std::vector<std::string> names = client.List("upd");
  std::erase_if(names, [](const std::string& n) { return n == "." || n == ".."; });
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.UPD", "a.ini"}));
  client.Download("upd", "A.UPD", Local("A.UPD"), GetFileHash_Hex(Root("upd/A.UPD")));
  EXPECT_EQ(ReadFile(Local("A.UPD")), data);

  client.SetRetryAllowed(true);
  const std::string head(25000, '#');
  WriteFile(Local("r.upd.tmp"), head);
  WriteFile(Root("upd/r.upd"), data);
  client.Download("upd", "r.upd", Local("r.upd"), "");
  EXPECT_EQ(ReadFile(Local("r.upd")), head + data.substr(25000));

  WriteFile(Local("new.upd"), Content(5000));
  client.Upload(Local("new.upd"), "upd", "new.upd");
  EXPECT_EQ(ReadFile(Root("upd/new.upd")), Content(5000));
  EXPECT_FALSE(std::filesystem::exists(Root("upd/new.upd.tmp")));
  client.Delete("upd", "new.upd");
  EXPECT_FALSE(std::filesystem::exists(Root("upd/new.upd")));
  client.SetDebug(false);
  EXPECT_GT(log.lines().size(), 0u);
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("s3cret-Sftp"), std::string::npos) << line;
    EXPECT_EQ(line.find(user), std::string::npos) << line;
  }
}

// A server missing from the known hosts, and one whose key differs from the
// one the file names, are refused with the library's verification code and
// nothing is transferred.
TEST_F(SftpTest, UnknownAndChangedHostKeysAreRefused) {
  WriteFile(Root("a.upd"), "package");
  for (const std::string& known : {std::string(), std::string("[127.0.0.1]:1 ssh-ed25519 AAAA\n"),
                                   server_.KnownHostsLine("other_host_key")}) {
    SCOPED_TRACE(known);
    Trust(known);
    TCurlFTPClient client(Base(), os::UserName(), "");
    try {
      client.Download("", "a.upd", Local("a.upd"), "");
      ADD_FAILURE() << "downloaded";
    } catch (const ECurlException& e) {
      EXPECT_EQ(e.Code(), kPeerFailedVerification) << e.Message();
    }
    EXPECT_FALSE(std::filesystem::exists(Local("a.upd")));
    EXPECT_FALSE(std::filesystem::exists(Local("a.upd.tmp")));
  }
  // The known-hosts file of the setting in place of the user's.
  WriteFile(dir_ / "known", server_.KnownHostsLine());
  TCurlFTPClient client(Base(), os::UserName(), "");
  client.SetKnownHostsFile(dir_ / "known");
  client.Download("", "a.upd", Local("a.upd"), "");
  EXPECT_EQ(ReadFile(Local("a.upd")), "package");
}

}  // namespace
