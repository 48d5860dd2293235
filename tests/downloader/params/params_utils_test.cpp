#include "downloader/params/params_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/update/global_install_parameters.h"
#include "core/exceptions/exceptions.h"
#include "lib/checksum/base64.h"
#include "platform/os/codepage.h"
#include "platform/os/data_protection.h"
#include "platform/os/host.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"

namespace {

// A downloader installed in a folder of its own, serving a database folder;
// the seal key lives in a data root of the test's own.
class ParamsUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1); }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  std::string Program(const std::string& installation) {
    std::filesystem::create_directories(root_ / installation);
    return root_ / (installation + "/KaloUpdateDownloader");
  }
  std::string DbDir() {
    std::filesystem::create_directories(root_ / "db");
    return root_ / "db";
  }

  TempDir root_;
};

TEST_F(ParamsUtilsTest, MissingParamsDbGivesTheDefaultsAndStaysMissing) {
  const std::string program = Program("a");
  std::string url = "x", db = "x", destination = "x";
  ReadDownloaderParams(program, url, db, destination);
  EXPECT_EQ(url, BuiltInSourceUrl());
  EXPECT_EQ(db, "");
  EXPECT_EQ(destination, root_ / "a/updates");
  const ProxyParams proxy = ReadProxyParams(program);
  EXPECT_FALSE(proxy.UseIEProxy);
  EXPECT_EQ(proxy.ProxyPassword, "");
  std::string home;
  EXPECT_TRUE(IsOwnInstallation(program, DbDir(), home));
  EXPECT_FALSE(std::filesystem::exists(GetParamsDbFileName(program)));
  EXPECT_EQ(GetParamsDbFileName(program), root_ / "a/params.db");
}

// A database folder reached through a link (the mapped drive of other
// systems) is stored and read as the folder itself.
TEST_F(ParamsUtilsTest, PathsRoundTripWithTheDatabaseFolderInCanonicalForm) {
  const std::string program = Program("a");
  const std::string db = DbDir();
  const std::string link = root_ / "mapped";
  ASSERT_EQ(symlink(db.c_str(), link.c_str()), 0);
  WriteDownloaderParams(program, "ftp://user:pw@updates.example/kalo/", link, root_ / "dl");
  EXPECT_EQ(OpenParamsStorage(program)->get_Params(kParamDbDir), db);
  std::string url, dbDir, destination;
  ReadDownloaderParams(program, url, dbDir, destination);
  EXPECT_EQ(url, "ftp://user:pw@updates.example/kalo/");
  EXPECT_EQ(dbDir, db);
  EXPECT_EQ(destination, root_ / "dl");
}

// Every file of the installation's folder, raw: the store and its log.
std::string FolderBytes(const std::string& folder) {
  std::string bytes;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    bytes += testsupport::ReadFile(entry.path().string());
  return bytes;
}

TEST_F(ParamsUtilsTest, ProxyPasswordIsNeverStoredInTheClear) {
  const std::string program = Program("a");
  const std::string password = "Пароль-прокси-42";
  ProxyParams params;
  params.UseIEProxy = true;
  params.ProxyAddress = "proxy.local";
  params.ProxyPort = "3128";
  params.ProxyLogin = "гость";
  params.ProxyPassword = password;
  WriteProxyParams(program, params);

  const ProxyParams read = ReadProxyParams(program);
  EXPECT_TRUE(read.UseIEProxy);
  EXPECT_EQ(read.ProxyAddress, "proxy.local");
  EXPECT_EQ(read.ProxyPort, "3128");
  EXPECT_EQ(read.ProxyLogin, "гость");
  EXPECT_EQ(read.ProxyPassword, password);

  Owned<tAParamsStorage> store = OpenParamsStorage(program);
  EXPECT_EQ(store->get_Params(kParamUseIEProxy), "-1");
  const std::string stored = store->get_Params(kParamProxyPassword);
  EXPECT_NE(stored, password);
  store.reset();
  const std::string bytes = FolderBytes(root_ / "a");
  ASSERT_NE(bytes.find("proxy.local"), std::string::npos);  // the scan sees the values
  EXPECT_EQ(bytes.find(os::Cp1251ToUtf8(password)), std::string::npos);
  EXPECT_EQ(bytes.find(password), std::string::npos);
  EXPECT_EQ(bytes.find("-прокси-"), std::string::npos);
  EXPECT_EQ(bytes.find(os::Cp1251ToUtf8("-прокси-")), std::string::npos);

  // An empty password stays empty; "use_ie_proxy" is written as "0".
  params.ProxyPassword.clear();
  params.UseIEProxy = false;
  WriteProxyParams(program, params);
  EXPECT_EQ(OpenParamsStorage(program)->get_Params(kParamProxyPassword), "");
  EXPECT_EQ(OpenParamsStorage(program)->get_Params(kParamUseIEProxy), "0");
  EXPECT_EQ(ReadProxyParams(program).ProxyPassword, "");
}

TEST_F(ParamsUtilsTest, StoredProxyValuesAreReadAsThePlatformReadsThem) {
  const std::string program = Program("a");
  const struct {
    const char* useIEProxy;
    bool expected;
  } kBooleans[] = {{"True", true}, {"false", false}, {"-1", true}, {"0", false}, {"", false}};
  for (const auto& c : kBooleans) {
    SCOPED_TRACE(c.useIEProxy);
    OpenParamsStorage(program)->set_Params(kParamUseIEProxy, c.useIEProxy);
    EXPECT_EQ(ReadProxyParams(program).UseIEProxy, c.expected);
  }
  OpenParamsStorage(program)->set_Params(kParamUseIEProxy, "да");
  EXPECT_THROW(ReadProxyParams(program), EConvertError);
  OpenParamsStorage(program)->set_Params(kParamUseIEProxy, "0");

  // A password that does not unseal (written in the clear by hand, sealed
  // under another key, or damaged) is read as empty, with one log line that
  // names the key and holds no part of the value.
  WriteProxyParams(program, ProxyParams{});  // this account's key exists
  std::string foreign;
  Base64Encode(os::SealWithKey(std::string(os::kSealKeySize, 'k'),
                               std::string(os::kSealNonceSize, 'n'), "secret-of-another"),
               foreign, kBase64NoLineBreaks);
  for (const std::string& stored : {std::string("plain-secret"), foreign, std::string("S0RQMQ=="),
                                    std::string("S0RQMTEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2")}) {
    SCOPED_TRACE(stored);
    OpenParamsStorage(program)->set_Params(kParamProxyPassword, stored);
    LogCapture log;
    EXPECT_EQ(ReadProxyParams(program).ProxyPassword, "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], Format(_SProxyPasswordDropped, kParamProxyPassword,
                                     GetParamsDbFileName(program).c_str()));
    for (const std::string& line : log.lines()) {
      EXPECT_EQ(line.find(stored), std::string::npos);
      EXPECT_EQ(line.find("secret"), std::string::npos);
    }
  }
}

TEST_F(ParamsUtilsTest, FirstCheckRegistersTheInstallationAndRefusesAnother) {
  const std::string first = Program("a");
  const std::string db = DbDir();
  {
    ShownMessages shown;
    EXPECT_TRUE(CheckDatabaseDir(first, db, false));
    EXPECT_TRUE(shown.texts.empty());
  }
  const std::string id = ReadLocalParam(first, kParamUpdaterId);
  ASSERT_EQ(id.size(), 38u);
  EXPECT_EQ(id.front(), '{');
  EXPECT_EQ(id.back(), '}');
  EXPECT_EQ(ReadGlobalParam(db, kGlobalUpdaterId), id);
  EXPECT_EQ(ReadGlobalParam(db, kGlobalUpdaterHome), os::HostName());

  // Registering again changes nothing but a renamed computer's name.
  WriteGlobalParam(db, kGlobalUpdaterHome, "старый-компьютер");
  EXPECT_TRUE(CheckDatabaseDir(first, db, true));
  EXPECT_EQ(ReadLocalParam(first, kParamUpdaterId), id);
  EXPECT_EQ(ReadGlobalParam(db, kGlobalUpdaterId), id);
  EXPECT_EQ(ReadGlobalParam(db, kGlobalUpdaterHome), os::HostName());

  // Another installation, and this one reinstalled with a fresh params.db,
  // are both refused with the registered computer's name.
  WriteGlobalParam(db, kGlobalUpdaterHome, "ПРИЕМНАЯ");
  const std::string expected =
      "Для данной БД уже установлена утилита автоматического обновления на компьютере "
      "\"ПРИЕМНАЯ\".";
  for (const std::string& other : {Program("b"), Program("c")}) {
    ShownMessages shown;
    if (other == root_ / "c/KaloUpdateDownloader")
      OpenParamsStorage(other)->set_Params(kParamUpdaterId,
                                           "{00000000-0000-0000-0000-000000000001}");
    std::string home;
    EXPECT_FALSE(IsOwnInstallation(other, db, home));
    EXPECT_EQ(home, "ПРИЕМНАЯ");
    EXPECT_FALSE(CheckDatabaseDir(other, db, false));
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], expected);
    LogCapture log;
    EXPECT_FALSE(CheckDatabaseDir(other, db, true));
    EXPECT_EQ(log.Count(expected), 1);
  }
  EXPECT_EQ(ReadGlobalParam(db, kGlobalUpdaterId), id);
}

TEST_F(ParamsUtilsTest, MissingDatabaseFolderIsReportedAndTheCheckGoesOn) {
  const std::string program = Program("a");
  const std::string missing = root_ / "нет";
  const std::string expected =
      "Не найден каталог базы данных " + missing + ". Возможно параметры утилиты указаны неверно.";
  {
    LogCapture log;
    ShownMessages shown;
    EXPECT_TRUE(CheckDatabaseDir(program, missing, true));
    EXPECT_EQ(log.Count(expected), 1);
    EXPECT_TRUE(shown.texts.empty());
  }
  {
    ShownMessages shown;
    EXPECT_TRUE(CheckDatabaseDir(program, missing, false));
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], expected);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(GetParamsDbFileName(program)));
  EXPECT_TRUE(CheckDatabaseDir(program, "", false));
  EXPECT_THROW(MarkCheckStarted(missing), EError);
}

TEST_F(ParamsUtilsTest, MarksOfACheckGoToGlobalsDb) {
  const std::string db = DbDir();
  MarkCheckStarted(db);
  MarkCheckSucceeded(db);
  MarkUpdatesDownloaded(db, "20.12.2026 01:02:03", root_ / "a/updates");
  TDateTime when = 0;
  EXPECT_TRUE(TryUpdateTimeText(ReadGlobalParam(db, kGlobalCheckDateTime), when));
  EXPECT_TRUE(TryUpdateTimeText(ReadGlobalParam(db, kGlobalSuccessCheckDateTime), when));
  EXPECT_EQ(ReadGlobalParam(db, kGlobalDownloadedMaxDateTime), "20.12.2026 01:02:03");
  EXPECT_EQ(ReadGlobalParam(db, kGlobalDownloadedDir), root_ / "a/updates");
}

}  // namespace
