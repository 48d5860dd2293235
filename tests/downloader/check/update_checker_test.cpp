// One update check against a local HTTP source (tests/downloader/
// transfer_servers.py) and a test database whose settings hold the update
// date: what is downloaded, skipped, resumed, refused, recorded in
// globals.db and moved aside.
#include "downloader/check/update_checker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "app/update/global_install_parameters.h"
#include "app/update/installation_settings.h"
#include "app/update/update_analysis.h"
#include "app/update/update_handover.h"
#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/file_hash.h"
#include "downloader/check/download_log.h"
#include "downloader/check/update_db_utils.h"
#include "downloader/check/update_texts.h"
#include "downloader/transfer/curl_ftp_client.h"
#include "downloader/transfer/transfer_texts.h"
#include "platform/os/codepage.h"
#include "platform/os/fault_fs.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "tests/downloader/transfer_server.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/publisher_key.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/app_shutdown.h"
#include "uiframework/shell/seven_zip.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr char kDatabaseDate[] = "01.02.2026 10:00:00";
constexpr char kNewerDate[] = "01.03.2026 10:00:00";
constexpr char kNewestDate[] = "15.03.2026 10:00:00";
constexpr char kOlderDate[] = "01.01.2026 10:00:00";

std::string Descriptor(const std::string& date, const std::string& md5) {
  return "[PARAMETERS]\r\nupdate.date_time=" + date + "\r\nmd5=" + md5 + "\r\n";
}

// Bytes that tell a cut or shifted copy from the whole.
std::string Content(size_t size, char seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 251) % 26);
  return s;
}

// The messages of the exceptions that reach the application while it lives,
// in place of the application's box.
struct AppExceptions {
  static inline std::vector<std::string> messages;
  AppExceptions() {
    messages.clear();
    InstallAppEventHandler(kEvAppException, ProcToEventHandler(&Record));
  }
  ~AppExceptions() { RemoveAppEventHandler(kEvAppException, ProcToEventHandler(&Record)); }
  static void Record(void*, TComEvent& Event) {
    messages.push_back(static_cast<TEvent_App_Exception*>(Event.Data)->E->Message());
    Event.Handled = true;
  }
};

class UpdateCheck : public ::testing::Test {
 protected:
  UpdateCheck() {
    savedStart_ = StartDirectory;
    fs::create_directories(root_ / "start");
    fs::create_directories(root_ / "source");
    fs::create_directories(root_ / "downloads");
    StartDirectory = root_ / "start";
    // The downloader opens the database by the schema file of its folder.
    fs::create_hard_link(db_.Kst(), DbDir() + "/" + kUpdateSchemaFile);
    SetDatabaseDate(kDatabaseDate);
    settings_.Write("");
  }
  ~UpdateCheck() override { StartDirectory = savedStart_; }

  std::string DbDir() const { return db_.Folder(); }
  std::string Downloads() const { return root_ / "downloads"; }
  std::string Local(const std::string& name) const { return Downloads() + "/" + name; }
  std::string Old(const std::string& name) const { return Downloads() + "/Old/" + name; }
  std::string Log() const { return os::Utf8ToCp1251(ReadFile(root_ / "start/download.log")); }
  std::string Requests() const { return ReadFile(root_ / "requests.log"); }
  void SetDatabaseDate(const std::string& date) {
    WriteStringSettingToDB(db_.Connection(), kDatabaseUpdateDateSetting, date);
  }

  // Puts an update on the source; the listing names the source's files in
  // the order they were put there.
  void Publish(const std::string& dataFile, const std::string& date, const std::string& bytes,
               std::string md5 = "") {
    const std::string data = root_ / ("source/" + dataFile);
    WriteFile(data, bytes);
    if (md5.empty()) md5 = GetFileHash_Hex(data);
    const std::string name = fs::path(dataFile).stem();
    PublishFile(name + ".ini", Descriptor(date, md5));
    listing_ += dataFile + "\n";
    WriteFile(root_ / "source/.listing", listing_);
  }
  void PublishFile(const std::string& name, const std::string& bytes) {
    WriteFile(root_ / ("source/" + name), bytes);
    listing_ += name + "\n";
    WriteFile(root_ / "source/.listing", listing_);
  }

  std::string Url() {
    if (!server_)
      server_ = std::make_unique<TransferServer>(
          std::vector<std::string>{"http", root_ / "source", root_ / "requests.log"});
    return Format("http://127.0.0.1:%d", server_->port());
  }

  // A checker with one attempt per download and no wait between attempts.
  Owned<TUpdateDownLoader> Checker(bool interactive = false, bool debug = true) {
    auto checker = MakeOwned<TUpdateDownLoader>(nullptr, interactive, Url(), DbDir(), Downloads(),
                                                ProxyParams{}, debug);
    checker->Client().SetRetryDelay(0);
    checker->Client().SetMaxAttempts(1);
    return checker;
  }

  TempDir root_;
  EngineConnection db_{DescribeSettingsTable};
  std::unique_ptr<TransferServer> server_;
  std::string listing_;
  // No key pinned unless a test writes the settings; the local plain source
  // allowed.
  testsupport::ScopedInstallationSettings settings_{root_.path()};
  testsupport::KeyPair publisher_;

 private:
  std::string savedStart_;
};

// A source without encryption is used only where the station's settings
// allow it, and the log says so; refused, nothing is asked of it.
TEST_F(UpdateCheck, APlainSourceIsUsedOnlyWhereTheSettingsAllowIt) {
  Publish("02kal.upd", kNewerDate, Content(100, 'a'));
  const std::string url = Url() + "/";
  settings_.Write("", "", "", false);
  {
    Owned<TUpdateDownLoader> refused = Checker();
    EXPECT_THROW(refused->Run(), EError);
  }
  EXPECT_NE(Log().find(Format(_SPlainSourceRefused, url.c_str(), kInstallAllowPlainSourceKey,
                              settings_.file().c_str())),
            std::string::npos)
      << Log();
  EXPECT_EQ(Requests(), "") << "nothing was asked of the source";
  EXPECT_FALSE(fs::exists(Local("02kal.upd")));
  settings_.Write("", "", "", true);
  Checker()->Run();
  EXPECT_NE(Log().find(Format(_SPlainSourceAllowed, url.c_str(), kInstallAllowPlainSourceKey)),
            std::string::npos)
      << Log();
  EXPECT_TRUE(fs::exists(Local("02kal.upd")));
}

TEST_F(UpdateCheck, NewerUpdatesAreDownloadedAndRecordedOlderOnesSkipped) {
  const std::string newer = Content(5000, 'a'), newest = Content(3000, 'A');
  Publish("01kal.upd", kOlderDate, "old");
  Publish("02kal.UPD", kNewerDate, newer);  // the extension in capitals
  Publish("03kal.7z", kNewestDate, newest);
  PublishFile("04kal.ini", Descriptor(kNewestDate, ""));  // no data file
  Owned<TUpdateDownLoader> checker = Checker();
  EXPECT_EQ(checker->SourceUrl(), Url() + "/");

  EXPECT_FALSE(checker->Run()) << "downloaded updates wait for the program";

  EXPECT_EQ(ReadFile(Local("02kal.UPD")), newer);
  EXPECT_EQ(ReadFile(Local("03kal.7z")), newest);
  EXPECT_FALSE(fs::exists(Local("01kal.upd")));
  EXPECT_EQ(ReadFile(Local("02kal.dpf")),
            "[PARAMETERS]\r\ndownload_started=True\r\ndownloaded=True\r\n");
  EXPECT_EQ(ReadGlobalParam(DbDir(), kGlobalDownloadedMaxDateTime), kNewestDate);
  EXPECT_EQ(ReadGlobalParam(DbDir(), kGlobalDownloadedDir), Downloads());
  EXPECT_NE(ReadGlobalParam(DbDir(), kGlobalCheckDateTime), "");
  EXPECT_NE(ReadGlobalParam(DbDir(), kGlobalSuccessCheckDateTime), "");

  const std::string log = Log();
  for (const std::string& entry :
       {std::string(_SLogHeader), std::string(_SCheckBegun), std::string(_SCycleStart),
        Format(_SUpdateSkipped, "01kal.ini"), std::string(_SNoDataFile) + "04kal.ini",
        Format(_SDownloadsBegin, "02kal.UPD,03kal.7z"), Format(_SDataFileDone, "02kal.UPD"),
        Format(_SDataFileDone, "03kal.7z"), std::string(_SCheckFinished)})
    EXPECT_NE(log.find(entry), std::string::npos) << entry;
  EXPECT_EQ(log.find(_SNothingToInstall), std::string::npos);
  // Timed entries: "dd/mm/yyyy hh:mm:ss - " before the message.
  const size_t head = log.find(_SCheckBegun);
  ASSERT_GE(head, 22u);
  EXPECT_EQ(log.substr(head - 3, 3), " - ");
  EXPECT_EQ(log[head - 20], '/');

  // The next check finds them downloaded and fetches nothing but descriptors.
  checker.reset();  // it holds the download log
  const size_t before = Requests().size();
  EXPECT_FALSE(Checker()->Run());
  EXPECT_EQ(Requests().find(".UPD", before), std::string::npos);
  EXPECT_NE(Log().find(Format(_SUpdateAlreadyDownloaded, "02kal.ini")), std::string::npos);
}

TEST_F(UpdateCheck, AChangedUpdateIsFetchedAgainAndOldFilesMoveAside) {
  fs::create_directories(Downloads());
  // Downloaded earlier, changed on the source since.
  Publish("05kal.upd", kNewerDate, "new bytes");
  WriteFile(Local("05kal.upd"), "old bytes");
  WriteFile(Local("05kal.dpf"), "[PARAMETERS]\r\ndownload_started=True\r\ndownloaded=True\r\n");
  // An update the database already has, with its files; a file of no update.
  WriteFile(Local("00kal.upd"), "installed");
  WriteFile(Local("00kal.ini"), Descriptor(kOlderDate, ""));
  WriteFile(Local("00kal.dpf"), "[PARAMETERS]\r\ndownloaded=True\r\n");
  WriteFile(Local("notes.txt"), "stray");

  EXPECT_FALSE(Checker()->Run());

  EXPECT_EQ(ReadFile(Local("05kal.upd")), "new bytes");
  for (const char* name : {"00kal.upd", "00kal.ini", "00kal.dpf", "notes.txt"}) {
    EXPECT_FALSE(fs::exists(Local(name))) << name;
    EXPECT_TRUE(fs::exists(Old(name))) << name;
  }
  const std::string log = Log(), old = Downloads() + "/Old";
  EXPECT_NE(log.find(Format(_SUpdateChangedOnSource, Local("05kal.upd").c_str())),
            std::string::npos);
  EXPECT_NE(log.find(Format(_SOldUpdate, "00kal.upd", old.c_str())), std::string::npos);
  EXPECT_NE(log.find(Format(_SStrayFile, "notes.txt", old.c_str())), std::string::npos);

  // A second stale file of the same name cannot be moved: the rename error
  // ends the check, which has begun no download.
  WriteFile(Local("notes.txt"), "stray again");
  EXPECT_THROW(Checker()->Run(), Exception);
}

TEST_F(UpdateCheck, AnInterruptedDownloadIsResumed) {
  const std::string bytes = Content(20000, 'a');
  Publish("06kal.upd", kNewerDate, bytes);
  // Within the check: the connection drops after 7000 bytes.
  WriteFile(root_ / "source/06kal.upd.cut", "7000");
  EXPECT_FALSE(Checker()->Run());
  EXPECT_EQ(ReadFile(Local("06kal.upd")), bytes);
  EXPECT_NE(Requests().find("GET /06kal.upd bytes=7000-"), std::string::npos) << Requests();

  // Across checks: an earlier check ended during the download.
  Publish("07kal.upd", kNewestDate, Content(12000, 'b'));
  WriteFile(Local("07kal.upd.tmp"), Content(12000, 'b').substr(0, 5000));
  WriteFile(Local("07kal.dpf"), "[PARAMETERS]\r\ndownload_started=True\r\n");
  EXPECT_FALSE(Checker()->Run());
  EXPECT_EQ(ReadFile(Local("07kal.upd")), Content(12000, 'b'));
  EXPECT_NE(Requests().find("GET /07kal.upd bytes=5000-"), std::string::npos) << Requests();
  EXPECT_NE(
      Log().find(Format(_SPartialFileKept, Downloads().c_str(), Local("07kal.upd.tmp").c_str())),
      std::string::npos);
  EXPECT_EQ(ReadGlobalParam(DbDir(), kGlobalDownloadedMaxDateTime), kNewestDate);
}

TEST_F(UpdateCheck, APartialFileWithoutItsStartMarkStartsFromZero) {
  const std::string bytes = Content(9000, 'k');
  Publish("14kal.upd", kNewerDate, bytes);
  WriteFile(Local("14kal.upd.tmp"), "garbage that is no prefix");
  EXPECT_FALSE(Checker()->Run());
  EXPECT_EQ(ReadFile(Local("14kal.upd")), bytes);
  EXPECT_EQ(Requests().find("bytes="), std::string::npos) << Requests();
  EXPECT_NE(Log().find(Format(_SPartialFileDropped, Downloads().c_str(),
                              Local("14kal.upd.tmp").c_str(), Local("14kal.dpf").c_str())),
            std::string::npos);
}

TEST_F(UpdateCheck, ADataFileWithAWrongMd5IsRefusedAndNotRecorded) {
  Publish("08kal.upd", kNewerDate, "the package", "00112233445566778899AABBCCDDEEFF");
  AppExceptions reached;
  EXPECT_FALSE(Checker()->Run()) << "the error after the downloads began is handled";
  EXPECT_FALSE(fs::exists(Local("08kal.upd")));
  EXPECT_FALSE(fs::exists(Local("08kal.upd.tmp")));
  EXPECT_EQ(ReadFile(Local("08kal.dpf")), "[PARAMETERS]\r\ndownload_started=True\r\n");
  EXPECT_EQ(ReadGlobalParam(DbDir(), kGlobalDownloadedMaxDateTime), "");
  ASSERT_EQ(reached.messages.size(), 1u);
  EXPECT_EQ(reached.messages[0], kMd5AttemptsUsedUpText);
  EXPECT_NE(Log().find(kMd5AttemptsUsedUpText), std::string::npos);
}

TEST_F(UpdateCheck, AnEmptyDatabaseDateMakesEveryUpdateNewer) {
  SetDatabaseDate("");
  Publish("09kal.upd", kOlderDate, "ancient");
  EXPECT_FALSE(Checker()->Run());
  EXPECT_EQ(ReadFile(Local("09kal.upd")), "ancient");
}

TEST_F(UpdateCheck, NothingToInstallOnlyWithoutAWaitingDownload) {
  PublishFile("readme.txt", "no updates today");
  EXPECT_TRUE(Checker()->Run());
  EXPECT_NE(Log().find(_SNothingToInstall), std::string::npos);

  fs::create_directories(Downloads());
  WriteFile(Local("10kal.upd"), "waiting");
  WriteFile(Local("10kal.ini"), Descriptor(kNewerDate, ""));
  WriteFile(Local("10kal.dpf"), "[PARAMETERS]\r\ndownloaded=True\r\n");
  EXPECT_FALSE(Checker()->Run());
  EXPECT_TRUE(fs::exists(Local("10kal.upd")));
}

// The set-up's date counts in the tidy-up, not in the decision to download.
TEST_F(UpdateCheck, AnUpdateOlderThanTheSetUpIsStaleOnlyInTheTidyUp) {
  Publish("11kal.upd", kNewerDate, "package");
  fs::create_directories(Downloads());
  WriteFile(Local("setup.ini"), Descriptor(kNewestDate, ""));
  EXPECT_TRUE(Checker()->Run()) << "downloaded, then found stale: nothing waits";
  EXPECT_TRUE(fs::exists(Old("11kal.upd")));
  EXPECT_TRUE(fs::exists(Old("11kal.dpf")));
  EXPECT_EQ(ReadGlobalParam(DbDir(), kGlobalDownloadedMaxDateTime), kNewerDate);
}

TEST_F(UpdateCheck, ErrorsBeforeTheDownloadsReachTheCallerWithoutASuccessTime) {
  PublishFile("12kal.ini", Descriptor("вчера", ""));
  PublishFile("12kal.upd", "package");
  EXPECT_THROW(Checker()->Run(), EConvertError);
  EXPECT_NE(ReadGlobalParam(DbDir(), kGlobalCheckDateTime), "");
  EXPECT_EQ(ReadGlobalParam(DbDir(), kGlobalSuccessCheckDateTime), "");
  EXPECT_NE(Log().find(Format(_SNotADate, "вчера")), std::string::npos);

  // A log that another check holds: this one cannot start.
  TDownloadLog other(root_ / "start/download.log");
  EXPECT_THROW(Checker()->Run(), Exception);
}

// Names of the listing that lead out of the download folder are not updates.
TEST_F(UpdateCheck, ListedNamesStayInsideTheDownloadFolder) {
  fs::create_directories(root_ / "source/sub");
  WriteFile(root_ / "source/sub/15kal.ini", Descriptor(kNewerDate, ""));
  WriteFile(root_ / "source/sub/15kal.upd", "escaped");
  listing_ += "..\nsub/../sub/15kal.ini\nsub/15kal.upd\n..\\15kal.ini\n";
  WriteFile(root_ / "source/.listing", listing_);
  EXPECT_TRUE(Checker()->Run());
  EXPECT_EQ(Requests().find("15kal"), std::string::npos) << Requests();
  EXPECT_FALSE(fs::exists(root_ / "15kal.ini"));
  EXPECT_FALSE(fs::exists(Downloads() + "/sub"));
}

TEST_F(UpdateCheck, TheUserMayDeclineTheDownload) {
  Publish("13kal.upd", kNewerDate, "package");
  ShownMessages shown(kMbResultNo);
  EXPECT_FALSE(Checker(true)->Run());
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0], _SDownloadQuestion);
  EXPECT_FALSE(fs::exists(Local("13kal.upd")));
  EXPECT_NE(Log().find(_SDeclined), std::string::npos);
}

// A set-up left files in its temporary folder: the user is warned and
// nothing is started.
TEST_F(UpdateCheck, ASetUpWaitsWhileItsTemporaryFolderHoldsFiles) {
  PublishFile("readme.txt", "downloaded earlier");
  WriteFile(Local("setup.exe"), "set-up");
  WriteFile(Local("setup.ini"), Descriptor(kNewerDate, ""));
  WriteFile(Local("setup.dpf"), "[PARAMETERS]\r\ndownloaded=True\r\n");
  fs::create_directories(root_ / "start/UpdateTmp");
  WriteFile(root_ / "start/UpdateTmp/HOTEL.KST", "left behind");
  ShownMessages shown(kMbResultYes);
  EXPECT_FALSE(Checker(true)->Run());
  const std::string temp = root_ / "start/UpdateTmp";
  EXPECT_EQ(shown.texts, (std::vector<std::string>{_SInstallQuestion,
                                                   Format(_SSetupTempNotEmpty, temp.c_str())}));
  const std::string log = Log();
  EXPECT_NE(log.find(Format(_SInstallationOffered, "setup.exe")), std::string::npos);
  EXPECT_NE(log.find(_SInstallationStarting), std::string::npos);
  EXPECT_TRUE(fs::exists(Local("setup.exe")));
}

// Without the station's key the offer to install starts nothing.
TEST_F(UpdateCheck, NothingDownloadedIsInstalledWithoutThePublishersKey) {
  PublishFile("readme.txt", "downloaded earlier");
  WriteFile(Local("setup.exe"), "#!/bin/sh\ntouch '" + (root_ / "setup.ran") + "'\n");
  fs::permissions(Local("setup.exe"), fs::perms::owner_all);
  WriteFile(Local("setup.ini"), Descriptor(kNewerDate, ""));
  WriteFile(Local("setup.dpf"), "[PARAMETERS]\r\ndownloaded=True\r\n");
  ShownMessages shown(kMbResultYes);
  EXPECT_FALSE(Checker(true)->Run());
  EXPECT_EQ(shown.texts, (std::vector<std::string>{_SInstallQuestion, _SAutoUpdateOff}));
  const std::string log = Log();
  EXPECT_NE(log.find(_SAutoUpdateOff), std::string::npos);
  EXPECT_EQ(log.find(_SInstallationStarted), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "setup_params.ini"));
  EXPECT_FALSE(fs::exists(Local("setup_params.ini")));
  usleep(200000);
  EXPECT_FALSE(fs::exists(root_ / "setup.ran"));
}

// Under a pinned key a data file is marked downloaded only when the
// signature beside it on the source verifies: one without a signature, one
// signed with another key and one changed on the source after signing are
// logged as refused and deleted, and the next check fetches them again. A
// descriptor without "md5" is logged as unverified.
TEST_F(UpdateCheck, SignedDownloadsAreMarkedOnlyWhenTheirSignatureVerifies) {
  settings_.Write(publisher_.PublicBase64());
  const testsupport::KeyPair other;
  Publish("20kal.upd", kNewerDate, "unsigned");
  Publish("21kal.upd", kNewerDate, "another key");
  PublishFile("21kal.upd.sig", other.Signature("another key"));
  Publish("22kal.upd", kNewerDate, "changed after signing");
  PublishFile("22kal.upd.sig", publisher_.Signature("as signed"));
  PublishFile("23kal.ini", Descriptor(kNewestDate, ""));
  PublishFile("23kal.upd", "signed");
  PublishFile("23kal.upd.sig", publisher_.Signature("signed"));

  EXPECT_FALSE(Checker()->Run());
  EXPECT_EQ(ReadFile(Local("23kal.upd")), "signed");
  EXPECT_EQ(ReadFile(Local("23kal.upd.sig")), publisher_.Signature("signed"));
  EXPECT_EQ(ReadFile(Local("23kal.dpf")),
            "[PARAMETERS]\r\ndownload_started=True\r\ndownloaded=True\r\n");
  std::string log = Log();
  EXPECT_NE(log.find(Format(_SDataFileUnverified, "23kal.upd")), std::string::npos);
  EXPECT_EQ(log.find(Format(_SDataFileUnverified, "20kal.upd")), std::string::npos);
  for (const char* name : {"20kal", "21kal", "22kal"}) {
    SCOPED_TRACE(name);
    for (const char* ext : {".upd", ".upd.sig", ".dpf"})
      EXPECT_FALSE(fs::exists(Local(name + std::string(ext)))) << ext;
    EXPECT_NE(log.find(Format(_SDataFileRefused, (name + std::string(".upd")).c_str())),
              std::string::npos);
  }
  // The program is not told of a download that is not whole.
  EXPECT_EQ(ReadGlobalParam(DbDir(), kGlobalDownloadedMaxDateTime), "");

  const size_t before = Requests().size();
  EXPECT_FALSE(Checker()->Run());
  for (const char* name : {"20kal", "21kal", "22kal"})
    EXPECT_NE(Requests().find("GET /" + std::string(name) + ".upd", before), std::string::npos);
  EXPECT_EQ(Requests().find("GET /23kal.upd", before), std::string::npos);
  EXPECT_TRUE(fs::exists(Local("23kal.upd.sig"))) << "a signature stays with its file";
}

// The update date of the database is read once per check, whatever the
// number of descriptors: the connection looks its schema file up as many
// times as one reading of the date does.
TEST_F(UpdateCheck, OneCheckOpensTheDatabaseOnce) {
  struct CountingFileSystem : os::FaultFileSystem {
    bool Schema(const std::string& Path) const {
      const size_t n = std::strlen(kUpdateSchemaFile);
      return Path.size() >= n && Path.compare(Path.size() - n, n, kUpdateSchemaFile) == 0;
    }
    int Open(const std::string& Path, unsigned Flags, unsigned Mode,
             std::unique_ptr<os::File>* File) override {
      looks += Schema(Path);
      return FaultFileSystem::Open(Path, Flags, Mode, File);
    }
    int Stat(const std::string& Path, os::FileStat* Stat) override {
      looks += Schema(Path);
      return FaultFileSystem::Stat(Path, Stat);
    }
    int looks = 0;
  } counting;
  os::ScopedFileSystem scoped(&counting);
  ReadDatabaseUpdateDate(DbDir());
  const int perOpen = counting.looks;
  ASSERT_GT(perOpen, 0);
  for (const char* name : {"30kal.upd", "31kal.upd", "32kal.upd", "33kal.upd", "34kal.upd"})
    Publish(name, kNewerDate, name);
  counting.looks = 0;
  EXPECT_FALSE(Checker()->Run());
  EXPECT_EQ(counting.looks, perOpen);
  EXPECT_TRUE(fs::exists(Local("34kal.upd")));
}

// What the source sends is outside input: binary bytes and very long lines
// in its listing or its descriptors end the check with an error or leave it
// with nothing to do, and nothing lands outside the download folder.
TEST_F(UpdateCheck, BinaryOrVeryLongSourceTextsEndTheCheckWithoutHarm) {
  std::string binary;
  for (int i = 0; i < 256 * 4; ++i) binary.push_back(static_cast<char>(i * 37 % 256));
  const std::string longLine(4 << 20, '7');
  struct Case {
    const char* name;
    std::string listing, descriptor;
    bool raises;
  } cases[] = {
      {"binary listing", binary + "\n" + binary + ".ini\n", "", false},
      {"very long listing line", longLine + ".ini\n", "", true},
      {"binary descriptor", "b.ini\nb.upd\n", binary, true},
      {"very long date", "b.ini\nb.upd\n", "[PARAMETERS]\r\nupdate.date_time=" + longLine + "\r\n",
       true},
      {"descriptor of one long line", "b.ini\nb.upd\n", "[PARAMETERS" + longLine, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(root_ / "source/.listing", c.listing);
    WriteFile(root_ / "source/b.ini", c.descriptor);
    WriteFile(root_ / "source/b.upd", "package");
    bool raised = false;
    try {
      Checker()->Run();
    } catch (const Exception& e) {
      raised = true;
      // The log holds the source's bytes as they came (no round trip).
      EXPECT_NE(ReadFile(root_ / "start/download.log").find(os::Cp1251ToUtf8(e.Message())),
                std::string::npos)
          << "logged";
    }
    EXPECT_EQ(raised, c.raises);
    EXPECT_FALSE(fs::exists(Local("b.upd"))) << "nothing of it is downloaded";
    std::vector<std::string> outside;
    for (const auto& e : fs::directory_iterator(root_.path()))
      if (e.path().filename() != "start" && e.path().filename() != "source" &&
          e.path().filename() != "downloads" && e.path().filename() != "requests.log" &&
          e.path().filename() != "db" && e.path().filename() != "installation.ini")
        outside.push_back(e.path().filename());
    EXPECT_EQ(outside, std::vector<std::string>{});
  }
}

// The account written in the source URL reaches the transfer, but neither
// "download.log", the program log (debug output of the transfer included)
// nor an error's text.
TEST_F(UpdateCheck, TheSourceAccountStaysOutOfTheLogs) {
  Publish("02kal.upd", kNewerDate, Content(3000, 'a'));
  PublishFile("03kal.ini", Descriptor(kNewerDate, ""));
  PublishFile("03kal.upd", "");
  fs::remove(root_ / "source/03kal.upd");  // listed, but not on the source: an error
  const std::string url = Url();
  const std::string withAccount = "http://clerk:secret@" + url.substr(std::strlen("http://"));
  LogCapture programLog;
  std::string error;
  {
    auto checker = MakeOwned<TUpdateDownLoader>(nullptr, false, withAccount, DbDir(), Downloads(),
                                                ProxyParams{}, true);
    checker->Client().SetRetryDelay(0);
    checker->Client().SetMaxAttempts(1);
    AppExceptions shown;
    try {
      checker->Run();
    } catch (const Exception& e) {
      error = e.Message();
    }
    for (const std::string& m : AppExceptions::messages) error += m;
  }
  EXPECT_TRUE(fs::exists(Local("02kal.upd"))) << "the account was used";
  EXPECT_NE(error, "") << "the missing file gave an error";
  std::string lines;
  for (const std::string& line : programLog.lines()) lines += line + "\n";
  EXPECT_NE(lines.find("curl:"), std::string::npos) << "debug output was on";
  // "clerk:secret" in Base64, as an Authorization header carries it.
  for (const char* secret : {"secret", "Y2xlcms6c2VjcmV0"}) {
    EXPECT_EQ(Log().find(secret), std::string::npos) << Log();
    EXPECT_EQ(lines.find(secret), std::string::npos) << lines;
    EXPECT_EQ(error.find(secret), std::string::npos) << error;
  }
}

// Answers the program's message boxes, as they come, with the button of
// the answer its text asks for, and keeps their texts.
class BoxAnswers {
 public:
  explicit BoxAnswers(std::map<std::string, QMessageBox::StandardButton> Answers)
      : answers_(std::move(Answers)) {
    // Looked for by a timer of the object's own, which dies with it.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(10);
  }
  std::vector<std::string> texts;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box answered may linger, and the next may be made where it was.
    if (box == nullptr || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    const std::string text = os::Utf8ToCp1251(box->text().toStdString());
    texts.push_back(text);
    const auto answer = answers_.find(text);
    // Any other box is closed with its softest button.
    QAbstractButton* button =
        box->button(answer != answers_.end() ? answer->second : QMessageBox::No);
    if (button == nullptr) button = box->buttons().front();
    button->click();
  }
  std::map<std::string, QMessageBox::StandardButton> answers_;
  QTimer timer_;
};

// A signed package downloaded in an interactive check, "Да" to installing it
// and "Нет" to the backup: the update program that the package brings is
// started with the update folder, and the program closes for it.
TEST_F(UpdateCheck, YesToTheInstallationHandsTheDownloadToTheUpdateProgram) {
  StartWidgets();
  int shutdowns = 0;
  static int* counted = nullptr;
  counted = &shutdowns;
  const TForceAppShutdownProc saved =
      SetForceAppShutdownProc([](TCustomConnection*) { ++*counted; });
  settings_.Write(publisher_.PublicBase64());
  const std::string record = root_ / "update.ran";
  const std::string package = root_ / "package.upd";
  {
    Owned<TSevenZipOutArchive> out = CreateOutArchiveWrapper(kSevenZipFormatClass);
    out->AddItem("params.ini",
                 std::string("[PARAMETERS]\r\nupdate.date_time=") + kNewerDate + "\r\n");
    // It writes where it runs and the parameters it was handed.
    out->AddItem("db/exe/update.exe", "#!/bin/sh\npwd > '" + record + ".tmp'\ncat '" + DbDir() +
                                          "/EXE/update.ini' >> '" + record + ".tmp'\nmv '" +
                                          record + ".tmp' '" + record + "'\n");
    out->SaveToFile(package);
  }
  Publish("02kal.upd", kNewerDate, ReadFile(package));
  PublishFile("02kal.upd.sig", publisher_.Signature(ReadFile(package)));
  const std::string programFolder = DbDir() + "/EXE";
  fs::create_directories(programFolder);
  WriteFile(programFolder + "/" + kProgramSupportLibrary, "library");
  WriteFile(programFolder + "/" + kInstAddLibrary, "library");

  BoxAnswers answers({{_SDownloadQuestion, QMessageBox::Yes},
                      {_SInstallQuestion, QMessageBox::Yes},
                      {_SBackupQuestion, QMessageBox::No}});
  EXPECT_FALSE(Checker(true)->Run()) << Log();
  SetForceAppShutdownProc(saved);

  EXPECT_EQ(answers.texts,
            (std::vector<std::string>{_SDownloadQuestion, _SInstallQuestion, _SBackupQuestion}));
  EXPECT_EQ(shutdowns, 1);
  std::string ran;
  for (int i = 0; i < 1000 && !fs::exists(record); ++i) usleep(10000);
  ran = ReadFile(record);
  EXPECT_EQ(ran.substr(0, ran.find('\n')), StartDirectory) << ran;
  EXPECT_NE(ran.find("UpdateFilePath=" + Downloads()), std::string::npos) << ran;
  EXPECT_NE(Log().find(_SInstallationStarted), std::string::npos) << Log();
}

}  // namespace
