#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dbui/settings/workstation_info.h"
#include "guestdomain/export/lock_utils_common.h"
#include "guestdomain/export/lock_utils_export.h"
#include "platform/os/codepage.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The boxes shown, and the answer every box gets.
std::vector<std::string> gBoxes;
int gAnswer = kMbResultNo;
int RecordBox(const std::string& text, int) {
  gBoxes.push_back(os::OemToAnsi(text));
  return gAnswer;
}

std::string Record(const std::string& Operation, const std::string& Computer) {
  return Operation + "\r\n01/02/2026 10:20:30\r\nkalo;" + Computer + ";10.0.0.7\r\n/srv/kalo";
}

// A data root with a signer.ini that names a lock file below it.
class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedStart_ = StartDirectory;
    StartDirectory = dir_.path();
    ForgetSignerSettings();
    lockFile_ = dir_ / "shared/export.lck";
    WriteFile(dir_ / "signer.ini", "[general]\r\nlock_file=" + lockFile_ + "\r\n");
    savedBox_ = fMessageBoxSt;
    fMessageBoxSt = &RecordBox;
    gBoxes.clear();
    gAnswer = kMbResultNo;
  }
  void TearDown() override {
    fMessageBoxSt = savedBox_;
    StartDirectory = savedStart_;
    ForgetSignerSettings();
  }

  TempDir dir_;
  std::string lockFile_;
  std::string savedStart_;
  TMessageBoxProc savedBox_ = nullptr;
};

TEST_F(LockTest, SettingsOfTheSigner) {
  EXPECT_TRUE(IsExportLockEnabled());
  EXPECT_EQ(ReadIniExportLockFileName(), lockFile_);
  EXPECT_FALSE(ReadIniAutoSignFlag());
  WriteIniAutoSignFlag(true);
  EXPECT_TRUE(ReadIniAutoSignFlag());
  EXPECT_NE(ReadFile(dir_ / "signer.ini").find("lock_file=" + lockFile_), std::string::npos);
  WriteIniAutoSignFlag(false);
  EXPECT_NE(ReadFile(dir_ / "signer.ini").find("sign_mode=manual"), std::string::npos);

  for (const char* ini : {"", "[general]\r\nlock_file=NO\r\n"}) {
    WriteFile(dir_ / "signer.ini", ini);
    ForgetSignerSettings();
    EXPECT_FALSE(IsExportLockEnabled()) << ini;
  }
  EXPECT_THROW(
      {
        os::FileHandle h;
        GetExporterLock(h);
      },
      ESContractViolated);
}

TEST_F(LockTest, RecordsAndTheirSentences) {
  const std::string raw = GetRawLockData(kExportOperation);
  std::string operation, at, station, start;
  ASSERT_TRUE(TryParseLockData(raw, operation, at, station, start));
  EXPECT_EQ(operation, "Экспорт");
  EXPECT_EQ(at.size(), 19u);
  EXPECT_EQ(at[2], '/');
  EXPECT_EQ(at[13], ':');
  EXPECT_EQ(station, GetWorkStationInfo());
  EXPECT_EQ(start, dir_.path());
  EXPECT_EQ(raw, operation + "\r\n" + at + "\r\n" + station + "\r\n" + start);

  struct Case {
    std::string text;
    std::string sentence;
  };
  for (const Case& c : std::vector<Case>{
           {Record("Подписывание", "RECEPTION-2"),
            "На рабочей станции \"RECEPTION-2\" 01/02/2026 10:20:30 была запущена операция "
            "\"Подписывание\"."},
           {"Экспорт\r\n01/02/2026 10:20:30\r\nstation\r\n/srv",
            "На рабочей станции \"station\" 01/02/2026 10:20:30 была запущена операция "
            "\"Экспорт\"."},
           {"Экспорт\r\n01/02/2026 10:20:30\r\nkalo;PC", "Дополнительная информация недоступна."},
           {Record("Экспорт", "PC") + "\r\n", "Дополнительная информация недоступна."},
           {"", "Дополнительная информация недоступна."}}) {
    EXPECT_EQ(ParseLockData(c.text), c.sentence) << c.text;
  }
}

TEST_F(LockTest, AChildHoldingTheExportLockMakesExportAndPackagingWait) {
  ChildProcess child([&](ChildProcess& self) {
    os::FileHandle handle;
    if (!GetExporterLock(handle)) return 1;
    self.Ready();
    self.AwaitRelease();
    UnLockExport(handle, true);
    return 0;
  });
  ASSERT_TRUE(child.WaitReady());
  LogCapture log;
  os::FileHandle handle = os::kInvalidHandle;
  EXPECT_FALSE(GetExporterLock(handle));
  EXPECT_EQ(handle, os::kInvalidHandle);
  ASSERT_EQ(gBoxes.size(), 1u);
  const std::string computer = GetWorkStationInfo().substr(GetWorkStationInfo().find(';') + 1);
  EXPECT_EQ(gBoxes[0].rfind("Запуск экспорта в данный момент невозможен.\r\nНа рабочей станции \"" +
                                computer.substr(0, computer.find(';')) + "\"",
                            0),
            0u)
      << gBoxes[0];
  EXPECT_EQ(log.Count("Не удалось получить блокировку по причине\r\nЭкспорт\r\n"), 1);
  std::string error;
  EXPECT_FALSE(GetPackagerLock(handle, error));
  EXPECT_EQ(error.rfind("Запуск упаковки посылок в данный момент невозможен.", 0), 0u);
  EXPECT_FALSE(IsSignerRunning());
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(ReadFile(lockFile_), "") << "a holder that ended normally empties the file";

  ASSERT_TRUE(GetExporterLock(handle));
  EXPECT_EQ(ReadFile(lockFile_).rfind("Экспорт\r\n", 0), 0u);
  // Another descriptor of the same file closed in this process keeps the lock.
  const int other = open(lockFile_.c_str(), O_RDONLY);
  close(other);
  ChildProcess probe([&] { return IsLockFileHeld(lockFile_) ? 0 : 1; });
  EXPECT_EQ(probe.Join(), 0);
  UnLockExport(handle, false);
}

TEST_F(LockTest, ARecordLeftBehindDecidesWhoMayGoOn) {
  fs::create_directories(dir_ / "shared");
  os::FileHandle handle = os::kInvalidHandle;
  std::string error;

  // An export that failed: the export asks, the packager refuses.
  WriteFile(lockFile_, Record("Экспорт", "PC-1"));
  EXPECT_FALSE(GetExporterLock(handle));
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].rfind("Предыдущая операция завершилась некорректно:\r\nНа рабочей станции "
                            "\"PC-1\"",
                            0),
            0u);
  EXPECT_NE(gBoxes[0].find("\r\n\r\nПродолжить экспорт?"), std::string::npos);
  EXPECT_EQ(ReadFile(lockFile_), Record("Экспорт", "PC-1")) << "No leaves the record";
  EXPECT_FALSE(GetPackagerLock(handle, error));
  EXPECT_EQ(error.rfind("Предыдущая операция завершилась некорректно:", 0), 0u);
  EXPECT_EQ(error.find("Продолжить"), std::string::npos);
  for (const std::string& content : {std::string(), std::string("garbage")}) {
    WriteFile(lockFile_, content);
    EXPECT_FALSE(GetPackagerLock(handle, error)) << content;
  }

  // The signer handed the lock over: the packager takes it; the export asks.
  WriteFile(lockFile_, Record("Подписывание", "PC-2"));
  gAnswer = kMbResultYes;
  gBoxes.clear();
  ASSERT_TRUE(GetPackagerLock(handle, error)) << error;
  EXPECT_EQ(ReadFile(lockFile_).rfind("Упаковка посылок\r\n", 0), 0u);
  UnLockExport(handle, false);
  ASSERT_TRUE(GetExporterLock(handle)) << "Yes goes on";
  EXPECT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(ReadFile(lockFile_).rfind("Экспорт\r\n", 0), 0u);
  UnLockExport(handle, true);
  EXPECT_EQ(ReadFile(lockFile_), "");
  ASSERT_TRUE(GetExporterLock(handle)) << "an empty file asks nothing";
  EXPECT_EQ(gBoxes.size(), 1u);
  UnLockExport(handle, true);
}

TEST_F(LockTest, SignerAndWebSenderRunWhileTheyHoldTheirFiles) {
  EXPECT_FALSE(IsSignerRunning());
  EXPECT_FALSE(fs::exists(dir_ / "signer.lck")) << "asking creates nothing";
  for (const std::string& name : {dir_ / "signer.lck", dir_ / "EXP_OUT/TEMP/websender.lck"}) {
    ChildProcess holder([&](ChildProcess& self) {
      os::FileHandle handle;
      if (!TryGetFileLockForWrite(name, handle)) return 1;
      self.Ready();
      self.AwaitRelease();
      return 0;
    });
    ASSERT_TRUE(holder.WaitReady());
    EXPECT_EQ(IsSignerRunning(), name.ends_with("signer.lck")) << name;
    EXPECT_EQ(IsWebSenderRunning(), name.ends_with("websender.lck")) << name;
    holder.Release();
    EXPECT_EQ(holder.Join(), 0);
    EXPECT_FALSE(IsSignerRunning());
    EXPECT_FALSE(IsWebSenderRunning());
  }
}

}  // namespace
