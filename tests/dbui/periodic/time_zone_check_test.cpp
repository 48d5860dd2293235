#include "dbui/periodic/time_zone_check.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "dblayer/startup/station_registration.h"
#include "platform/rtl/exception.h"
#include "tests/dbui/periodic/periodic_fixture.h"

namespace {

using periodictest::Record;

int gButton = 0;
int gAsked = 0;
int Answer() {
  ++gAsked;
  return gButton;
}

// Moves the process to another time zone than the one the station
// registered with.
class TimeZoneCheck : public periodictest::PeriodicFixture {
 protected:
  TimeZoneCheck() {
    // The counter is global and outlives each test, so it restarts here; gButton keeps its last
    // value, so a test that expects the dialog sets it first.
    gAsked = 0;
    previous_ = SetTimeZoneDialogProc(&Answer);
    const char* tz = std::getenv("TZ");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    if (tz != nullptr) savedTz_ = tz;
    hadTz_ = tz != nullptr;
  }
  ~TimeZoneCheck() override {
    SetTimeZoneDialogProc(previous_);
    if (hadTz_) {
      setenv("TZ", savedTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library keeps its parsed zone until TZ is read again.
    tzset();
  }

 private:
  TTimeZoneDialogProc previous_;
  std::string savedTz_;
  bool hadTz_ = false;
};

TEST_F(TimeZoneCheck, EqualBiasDoesNothing) {
  ASSERT_TRUE(IsLoggedInKs());
  CheckUserLockHeader(db_.Connection());
  EXPECT_EQ(gAsked, 0);
  EXPECT_TRUE(Record().logout.empty());
}

TEST_F(TimeZoneCheck, CloseEndsTheProgramOnceAndLogsBothLines) {
  // POSIX counts west of Greenwich as positive, so this is eleven hours behind UTC.
  setenv("TZ", "UTC+11", 1);
  tzset();
  ASSERT_FALSE(IsLockHeaderBiasActual());
  gButton = kTimeZoneClose;
  CheckUserLockHeader(db_.Connection());
  EXPECT_EQ(gAsked, 1);
  EXPECT_EQ(Record().shutdowns, 1);
  EXPECT_EQ(Record().logout,
            (std::vector<std::string>{"Обнаружено изменение часового пояса",
                                      "Действие, выбранное пользователем: Закрыть программу."}));
}

TEST_F(TimeZoneCheck, LaterAbortsSilentlyAndTheCheckerAsksAgain) {
  setenv("TZ", "UTC+11", 1);
  tzset();
  gButton = kTimeZoneLater;
  EXPECT_THROW(CheckUserLockHeader(db_.Connection()), EAbort);
  EXPECT_EQ(Record().shutdowns, 0);
  EXPECT_EQ(Record().logout.back(), "Действие, выбранное пользователем: Перезапустить позже.");

  new TUserLockHeaderChecker(owner_.get());
  // One millisecond short of the period, so the count is still 1 from the direct call above.
  After(TUserLockHeaderChecker::kPeriodMs - 1);
  EXPECT_EQ(gAsked, 1);
  EXPECT_THROW(After(1), EAbort);
  EXPECT_EQ(gAsked, 2);
  EXPECT_THROW(After(TUserLockHeaderChecker::kPeriodMs), EAbort) << "enabled again after the abort";
  EXPECT_EQ(gAsked, 3);
}

TEST_F(TimeZoneCheck, AnotherAnswerViolatesTheContract) {
  setenv("TZ", "UTC+11", 1);
  tzset();
  gButton = 2;
  EXPECT_THROW(CheckUserLockHeader(db_.Connection()), ESContractViolated);
  EXPECT_EQ(Record().shutdowns, 0);
}

}  // namespace
