#include "dblayer/startup/station_registration.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/startup/time_sync.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/rtl/format.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint16_t kProject = 0x1234;

std::string Le32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
          static_cast<char>(u >> 24)};
}

// A time zone whose bias differs from this process's.
const char* OtherZone() { return UTCBias() == -300 ? "<+03>-3" : "<+05>-5"; }

class StationFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_TRUE(SCreateDir(trans_));
  }
  void TearDown() override { LogOutKS(); }

  std::string Bytes() const { return testsupport::ReadFile(os::Cp1251ToUtf8(list_)); }
  void WriteBytes(const std::string& bytes) const {
    testsupport::WriteFile(os::Cp1251ToUtf8(list_), bytes);
  }
  // Whether another open holds a lock on the byte at `offset`.
  bool Held(uint64_t offset) const {
    std::unique_ptr<os::File> file;
    bool conflict = false;
    EXPECT_EQ(os::CurrentFileSystem()->Open(list_, os::kOpenRead, 0, &file), 0);
    EXPECT_EQ(os::TestRange(file->Fd(), offset, 1, os::LockKind::kShared, &conflict), 0);
    return conflict;
  }
  // The head as a station of this process's time zone makes it, by hand
  // from the layout.
  std::string Head(int32_t bias) const {
    // "/База/TRANS" with the Cyrillic letters in code page 866.
    const std::string path = dir_.path() + "/\x81\xA0\xA7\xA0/TRANS";
    std::string head = Le32(0) + Le32(kProject);
    head += static_cast<char>(path.size());
    head += path;
    head.append(255 - path.size(), '\0');
    return head + Le32(bias);
  }
  static std::string Slot(const std::string& name) {
    std::string slot(1, '\0');
    slot += static_cast<char>(name.size());
    slot += name;
    return slot + std::string(12 - name.size(), '\0');
  }

  // A station working in a child process until released; `slot` gets the
  // slot it took.
  std::unique_ptr<ChildProcess> Station(const std::string& name, int32_t* slot = nullptr,
                                        const char* zone = nullptr) {
    const std::string trans = trans_;
    auto child = std::make_unique<ChildProcess>([trans, name, zone](ChildProcess& self) {
      if (zone != nullptr) {
        setenv("TZ", zone, 1);
        tzset();
      }
      bool busy = false;
      LogInKs(trans, name, kProject, busy);
      self.Ready(CurrentStationRegistration()->Slot());
      self.AwaitRelease();
      LogOutKS();
    });
    int32_t taken = 0;
    EXPECT_TRUE(child->WaitReady(&taken)) << name;
    if (slot != nullptr) *slot = taken;
    return child;
  }
  // A process that keeps the file open (so nobody initialises it afresh)
  // and holds the lock bytes [offset, offset + count).
  std::unique_ptr<ChildProcess> Holder(uint64_t offset, uint64_t count) {
    const std::string list = list_;
    auto child = std::make_unique<ChildProcess>([list, offset, count](ChildProcess& self) {
      const os::FileHandle handle = wFileOpen(list, 0x0042);
      if (handle == os::kInvalidHandle) return 2;
      if (count != 0 &&
          FileLock(handle, static_cast<int64_t>(offset), static_cast<int64_t>(count))) {
        return 3;
      }
      self.Ready();
      self.AwaitRelease();
      return 0;
    });
    EXPECT_TRUE(child->WaitReady());
    return child;
  }
  // LogInKs in this process; the message of its error, "" on success.
  std::string LogInHere(const std::string& name, bool* busy = nullptr) {
    bool nameBusy = false;
    try {
      LogInKs(trans_, name, kProject, nameBusy);
    } catch (const EError& e) {
      if (busy != nullptr) *busy = nameBusy;
      return e.Message();
    }
    return "";
  }

  TempDir dir_;
  std::string trans_ = dir_.path() + "/База/TRANS";
  std::string list_ = trans_ + "/users.lst";
};

TEST_F(StationFile, StationsTakeAndAppendSlotsAndAWorkingNameIsRefusedInAnyCase) {
  int32_t slot = 0;
  auto alpha = Station("ALPHA", &slot);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(Bytes(), Head(UTCBias()) + Slot("ALPHA"));
  EXPECT_TRUE(Held(268));

  auto beta = Station("Beta", &slot);
  EXPECT_EQ(slot, 2);
  EXPECT_EQ(Bytes(), Head(UTCBias()) + Slot("ALPHA") + Slot("Beta"));
  EXPECT_TRUE(Held(282));

  for (const char* name : {"alpha", "BETA"}) {
    bool busy = false;
    EXPECT_EQ(LogInHere(name, &busy), Format("Станция с именем %s уже работает в сети.", name));
    EXPECT_TRUE(busy) << name;
    EXPECT_FALSE(IsLoggedInKs());
  }

  // Log-out frees exactly the slot taken: the next station takes slot 1.
  alpha->Release();
  EXPECT_EQ(alpha->Join(), 0);
  EXPECT_FALSE(Held(268));
  EXPECT_TRUE(Held(282));
  EXPECT_EQ(LogInHere("gamma"), "");
  EXPECT_EQ(CurrentStationRegistration()->Slot(), 1);
  EXPECT_EQ(Bytes(), Head(UTCBias()) + Slot("gamma") + Slot("Beta"));
  LogOutKS();
  EXPECT_FALSE(IsLoggedInKs());
  // The appended slot is released as well.
  beta->Release();
  EXPECT_EQ(beta->Join(), 0);
  EXPECT_FALSE(Held(282));
}

TEST_F(StationFile, KilledStationsLeaveTheirSlotsFree) {
  int32_t slot = 0;
  auto alpha = Station("ALPHA", &slot);
  auto beta = Station("BETA", &slot);
  auto gamma = Station("GAMMA", &slot);
  ASSERT_EQ(slot, 3);
  for (ChildProcess* killed : {alpha.get(), beta.get()}) {
    killed->Kill();
    EXPECT_EQ(killed->Join(), 128 + SIGKILL);
  }
  // The restarted station takes the first free slot, not its old one.
  auto again = Station("BETA", &slot);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(Bytes(), Head(UTCBias()) + Slot("BETA") + Slot("BETA") + Slot("GAMMA"));
}

TEST_F(StationFile, AnotherTimeZoneIsRefusedWhileStationsWorkAndStartsTheFileAfresh) {
  auto alpha = Station("ALPHA");
  const int32_t working = UTCBias();
  const char* zone = OtherZone();
  const std::string trans = trans_;
  ChildProcess refused([&] {
    setenv("TZ", zone, 1);
    tzset();
    bool busy = false;
    try {
      LogInKs(trans, "ZULU", kProject, busy);
    } catch (const EError& e) {
      const std::string expected = Format(
          "Текущий часовой пояс (%s) отличается от часового пояса других, работающих сейчас "
          "станций (%s).\rНеобходимо установить одинаковый часовой пояс на всех станциях.",
          BiasToTZ(UTCBias()).c_str(), BiasToTZ(working).c_str());
      return e.Message() == expected && !busy ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(refused.Join(), 0);

  alpha->Release();
  EXPECT_EQ(alpha->Join(), 0);
  int32_t slot = 0;
  auto zulu = Station("ZULU", &slot, zone);
  EXPECT_EQ(slot, 1);
  const int32_t zuluBias = std::string(zone) == "<+03>-3" ? -180 : -300;
  EXPECT_EQ(Bytes(), Head(zuluBias) + Slot("ZULU"));
}

TEST_F(StationFile, ChangedTimeZoneMakesTheHeadBiasStale) {
  EXPECT_TRUE(IsLockHeaderBiasActual());
  const char* zone = OtherZone();
  const std::string trans = trans_;
  ChildProcess station([&] {
    bool busy = false;
    LogInKs(trans, "ALPHA", kProject, busy);
    if (!IsLockHeaderBiasActual()) return 1;
    setenv("TZ", zone, 1);
    tzset();
    return IsLockHeaderBiasActual() ? 2 : 0;
  });
  EXPECT_EQ(station.Join(), 0);
}

TEST_F(StationFile, AFolderReachedUnderAnotherPathIsRefused) {
  auto alpha = Station("ALPHA");
  std::filesystem::create_directory_symlink(os::Cp1251ToUtf8(dir_.path() + "/База"),
                                            dir_.path() + "/link");
  const std::string other = dir_.path() + "/link/TRANS";
  bool busy = false;
  try {
    LogInKs(other, "BETA", kProject, busy);
    FAIL() << "registered under another path";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), Format("Полный путь к БД:\rустановлен  - %s\rв файле %s\rописан как %s",
                                  other.c_str(), (other + "/users.lst").c_str(), trans_.c_str()));
  }
  EXPECT_FALSE(busy);
}

TEST_F(StationFile, UnusableStationNamesAreRefusedBeforeTheFileIsTouched) {
  const std::string names[] = {
      "", ".", "..", "A/B", "A\\B", "TAB\tX", "\x7F", "THIRTEENCHARS", std::string("NUL\0X", 5)};
  for (const std::string& name : names) {
    const std::string message = LogInHere(name);
    EXPECT_EQ(message.rfind("Недопустимое имя станции", 0), 0u) << name;
  }
  EXPECT_FALSE(SFileExistsE(list_));
  for (const char* name : {"USER", "ПОРТЬЕ-1", "TWELVE_CHARS"}) {
    EXPECT_EQ(LogInHere(name), "") << name;
  }
  // Each registration ended the one before: only the last slot is held.
  EXPECT_EQ(CurrentStationRegistration()->Slot(), 1);
  EXPECT_TRUE(Held(268));
  EXPECT_FALSE(Held(282));
}

// Files damaged while a station keeps them open are read without harm.
TEST_F(StationFile, DamagedFilesGiveTheFormatsErrors) {
  const std::string head = Head(UTCBias());
  const std::string readError =
      Format("Невозможно получить данные из файла регистрации станций \"%s\".", list_.c_str());
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // "" = registered
    int32_t slot;
    uint64_t held = 1;  // lock bytes the working station holds from 268
  };
  const Case cases[] = {
      {"empty", "", readError, 0},
      {"short head", head.substr(0, 100), readError, 0},
      {"too large", head + std::string(32768 - 268, '\0'), readError, 0},
      {"partial slot", head + Slot("X") + std::string(5, '\0'), "", 2},
      {"head only", head, "", 1, 0},
  };
  for (const Case& c : cases) {
    WriteBytes(c.bytes);
    auto holder = Holder(268, c.held);  // as a working station of slot 1
    EXPECT_EQ(LogInHere("ALPHA"), c.error) << c.what;
    if (c.error.empty()) {
      EXPECT_EQ(CurrentStationRegistration()->Slot(), c.slot) << c.what;
    }
    LogOutKS();
  }
  // A damaged length byte of a working station's name reads as 12 characters.
  WriteBytes(head + std::string(1, '\0') + "\xFF" + "ALPHAALPHAAL");
  auto holder = Holder(268, 1);
  bool busy = false;
  EXPECT_EQ(LogInHere("alphaalphaal", &busy), "Станция с именем alphaalphaal уже работает в сети.");
  EXPECT_TRUE(busy);
}

TEST_F(StationFile, AFullFileRefusesOneMoreStation) {
  const uint32_t slots = (32767 - 268) / 14;  // 2321
  std::string bytes = Head(UTCBias());
  for (uint32_t i = 0; i < slots; ++i) bytes += Slot("S" + std::to_string(i));
  WriteBytes(bytes);
  auto holder = Holder(268, uint64_t{slots} * 14);
  EXPECT_EQ(LogInHere("ALPHA"), "Невозможно зарегистрировать станцию.");
  EXPECT_EQ(Bytes().size(), bytes.size());
}

}  // namespace
