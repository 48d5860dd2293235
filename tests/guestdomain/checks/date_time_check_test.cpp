// The clock check at log-in over the sessions and details of an engine
// database: what counts as suspicious and as the last activity, who is
// refused and who is warned, and the correction after a level-0 log-in.
#include "guestdomain/checks/date_time_check.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dblayer/requests/req_const.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/export/export_territory.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/format.h"
#include "tests/guestdomain/checks/sessions_schema.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/global_params.h"
#include "uiframework/shell/authorization.h"

namespace {

// "SEANS" and "DETAILS"; the sessions with "Проблемн." when Marked.
EngineConnection::Describe Sessions(bool Marked) {
  // Marked is captured by value because the function is called after Sessions has returned.
  return [Marked](TSchemaDef* d) {
    auto field = dbtest::FieldAdder(d);
    TSubSchema* seans = AddSessionsTable(d);
    if (Marked) dbtest::Use(seans, field(kProblemField, indBoolean, 1), kSfData);
    TSubSchema* details = dbtest::AddTable(d, "DETAILS", "Детали сеансов", kSubKindEngine);
    dbtest::Use(details, field("КодДетали", indLongInt, 11), kSfMain | kSfUnique);
    // Reuses the field that AddSessionsTable has described, so SEANS has to be added before
    // DETAILS; the shared field links a detail to its session.
    dbtest::Use(details, d->FindFieldAddr("КодСеанса"), kSfData);
    for (auto [name, type] :
         {std::pair{"ДатаРаботы", indDate}, {"ВремяРабот", indTime}, {"ДатаИзмен.", indDate}}) {
      dbtest::Use(details, field(name, type, type == indDate ? 10 : 8), kSfData);
    }
    // Log-ins need a user record with a level; the checks below treat level 0 as the
    // administrator.
    TSubSchema* users = dbtest::AddTable(d, "USERS", "Пользователи", kSubKindEngine);
    dbtest::Use(users, field("КодПольз", indLongInt, 11), kSfMain | kSfUnique);
    dbtest::Use(users, field("Уровень", indByte, 3), kSfData);
  };
}

std::vector<std::string> gBoxes;
int gAnswer = kMbResultOk;
// Stands in for the message box: it records the text and gives the answer the test has chosen. The
// text arrives in the OEM code page and is converted, so that it can be compared with the literals
// here.
int RecordBox(const std::string& Text, int) {
  gBoxes.push_back(os::OemToAnsi(Text));
  return gAnswer;
}

// What the correction hooks did: how often the database was held, and which session keys were
// shown. SetUp resets both, as globals outlive a test.
int gHeld = 0;
std::set<int32_t> gShown;

// The parameter tells whether SEANS has the problem field. Every test here runs both ways.
class DateTimeCheck : public ::testing::TestWithParam<bool> {
 protected:
  DateTimeCheck() : db_(Sessions(GetParam())) {}
  void SetUp() override {
    // The box, the hooks and the field info procedure are global to the program, so their old
    // values are kept and TearDown puts them back.
    savedBox_ = fMessageBoxSt;
    fMessageBoxSt = &RecordBox;
    gBoxes.clear();
    gAnswer = kMbResultOk;
    gHeld = 0;
    gShown.clear();
    savedHooks_ = DateTimeCorrectionHooks;
    DateTimeCorrectionHooks.HoldDatabaseExclusively = [] { ++gHeld; };
    DateTimeCorrectionHooks.ShowSessions = [](TCustomConnection*, const std::set<int32_t>& keys) {
      gShown = keys;
    };
    // The configuration has to be set up before Control can write the two settings of the check;
    // TearDown takes it down in the reverse order.
    InstallCnfDef(true);
    InitConfigure();
    Control(true, 15);
    InstallCheckDateTimeOnUserLogin(true);
    // The stored request asks the framework's session values for the
    // present date and time, as the program's start installs them.
    savedFieldInfo_ = AppFieldInfoProc;
    InstallSnsParam();
    // Read once under the fixed clock, so that the sessions of a test are placed relative to one
    // moment.
    now_ = Now();
    today_ = DatePartOf(now_);
  }
  void TearDown() override {
    AppFieldInfoProc = savedFieldInfo_;
    InstallCheckDateTimeOnUserLogin(false);
    DoneConfigure();
    InstallCnfDef(false);
    DateTimeCorrectionHooks = savedHooks_;
    fMessageBoxSt = savedBox_;
  }

  static void Control(bool On, uint8_t Days) {
    uint8_t on = On ? 1 : 0;
    SetDefaults("КонтрВремя", &on);
    SetDefaults("РазрывДней", &Days);
  }
  // TDateTime counts days, and a day has 1440 minutes: 60 gives 1/24. The divisor is a floating
  // number, as integer division would give 0 for less than a day.
  TDateTime Minutes(int N) const { return N / 1440.0; }
  // A session logged in at In (date and time) and out at Out (0: not out).
  void Session(int32_t Key, TDateTime In, TDateTime Out = 0) {
    // Date and time go into separate fields, so a moment is split here and the check has to join
    // the two again. With Out equal to 0 the log-out fields are not written, as for a session
    // still open.
    Owned<TDataSet> t(db_.Connection()->OpenDataSet("SEANS", true));
    t->Append();
    t->FieldByName("КодСеанса")->SetAsInteger(Key);
    t->FieldByName("ДатаВхода")->SetAsDateTime(DatePartOf(In));
    t->FieldByName("ВремяВхода")->SetAsDateTime(TimePartOf(In));
    if (Out != 0) {
      t->FieldByName("ДатаВыхода")->SetAsDateTime(DatePartOf(Out));
      t->FieldByName("ВремяВыход")->SetAsDateTime(TimePartOf(Out));
    }
    // The field exists just in the marked variant; there a session starts out explicitly unmarked.
    if (GetParam()) t->FieldByName(kProblemField)->SetAsBoolean(false);
    t->Post();
  }
  void Detail(int32_t Key, int32_t SessionKey, TDateTime Work, TDateTime Changed) {
    Owned<TDataSet> t(db_.Connection()->OpenDataSet("DETAILS", true));
    t->Append();
    t->FieldByName("КодДетали")->SetAsInteger(Key);
    t->FieldByName("КодСеанса")->SetAsInteger(SessionKey);
    t->FieldByName("ДатаРаботы")->SetAsDateTime(DatePartOf(Work));
    t->FieldByName("ВремяРабот")->SetAsDateTime(TimePartOf(Work));
    // Just the date of the change is stored; the table has no field for its time.
    t->FieldByName("ДатаИзмен.")->SetAsDateTime(DatePartOf(Changed));
    t->Post();
  }
  // A log-in of a user of Level, with its completion when it passes.
  void LogIn(int Level) {
    Owned<TDataSet> user(db_.Connection()->OpenDataSet("USERS", true));
    user->Append();
    // The key is unique in USERS, so a counter gives every log-in of a test its own user.
    user->FieldByName("КодПольз")->SetAsInteger(++users_);
    user->FieldByName("Уровень")->SetAsInteger(Level);
    user->Post();
    TEvent_CheckUserLogIn check{db_.Connection(), user.get()};
    // A refusal is an exception thrown out of this call, so the completion event below is not sent
    // for a refused user.
    SendEvent(GetAppEventList(), kEvCheckUserLogIn, &check);
    TEvent_AuthConnection done{db_.Connection()};
    SendEvent(GetAppEventList(), kEvUserLoggedIn, &done);
  }
  std::string RefusalOf(int Level) {
    try {
      LogIn(Level);
    } catch (const EError& e) {
      return e.Message();
    }
    return "";
  }
  // Reads the marks from a newly opened table, in its record order. Call it in the marked variant,
  // since the field is missing in the other.
  std::vector<bool> Marks() {
    std::vector<bool> marks;
    Owned<TDataSet> t(db_.Connection()->OpenDataSet("SEANS", true));
    for (t->First(); !t->Eof(); t->Next())
      marks.push_back(t->FieldByName(kProblemField)->AsBoolean());
    return marks;
  }

  EngineConnection db_;
  // 30 March 2019, half a second after noon UTC: a record of this second
  // is not later than the present moment, one of the next second is.
  os::ManualWallClock clock_{int64_t{1553947200} * 1000000000 + 500000000};
  os::ScopedWallClock scoped_{&clock_};
  TFieldInfoProc savedFieldInfo_ = nullptr;
  TDateTime now_ = 0, today_ = 0;
  int32_t users_ = 0;
  decltype(fMessageBoxSt) savedBox_ = nullptr;
  TDateTimeCorrectionHooks savedHooks_;
};

const std::string kSuspicious =
    std::string(_SSuspiciousSessions) + "\r\nОбратитесь к администратору!";
const std::string kTooLong =
    std::string(_STooLongSinceLastLogIn) + "\r\nОбратитесь к администратору!";

// The suspicious sessions are those the stored request finds.
TEST_P(DateTimeCheck, WhatCountsAsSuspiciousAndAsTheLastActivity) {
  TSessionsClockState state = ReadSessionsClockState(db_.Connection());
  EXPECT_TRUE(state.Suspicious.empty());
  EXPECT_EQ(state.LastActivity, 0) << "no session and no detail: the empty date";
  EXPECT_EQ(state.HasProblemField, GetParam());

  const TDateTime second = 1.0 / 86400;
  struct Case {
    const char* what;
    TDateTime in, out, work;
    bool suspicious;
  };
  // Cases differ in which moment lies ahead: log-in, log-out or the work time of a detail.
  // Tomorrow at midnight has the time part 0, earlier than the present time of day, so comparing
  // times without their dates would miss it.
  const Case cases[] = {
      {"logged in exactly now", now_, 0, 0, false},
      {"logged in a minute ahead", now_ + Minutes(1), 0, 0, true},
      {"logged out a second ahead", now_ - 1, now_ + 2 * second, 0, true},
      {"logged in tomorrow at midnight", today_ + 1, 0, 0, true},
      {"a detail a minute ahead", now_ - 1, now_ - Minutes(5), now_ + Minutes(1), true},
      {"everything yesterday", now_ - 1, now_ - 1 + Minutes(5), now_ - 1, false},
  };
  int32_t key = 0;
  for (const Case& c : cases) {
    ++key;
    Session(key, c.in, c.out);
    if (c.work != 0) Detail(key, key, c.work, c.work);
    state = ReadSessionsClockState(db_.Connection());
    // Sessions of earlier cases stay in the table, so the result is asked for this case's key and
    // not for its size.
    EXPECT_EQ(state.Suspicious.count(key), c.suspicious ? 1u : 0u) << c.what;
  }
  // The fourth case logged in at today_ + 1, later than the other dates; the activity is a date
  // without a time.
  EXPECT_EQ(state.LastActivity, today_ + 1) << "the latest date of any session or detail";
}

TEST_P(DateTimeCheck, OnlyAnAdministratorGoesOnAndIsWarned) {
  Control(false, 15);
  EXPECT_EQ(RefusalOf(5), "") << "the check is off";
  Control(true, 15);
  // The empty date is day 0, so the gap is some 43,500 days, far above the 15 allowed.
  EXPECT_EQ(RefusalOf(5), kTooLong) << "no activity at all: the gap is today's day number";
  // The same finding does not stop level 0: the text that refuses others is shown in a box
  // instead.
  EXPECT_EQ(RefusalOf(0), "");
  EXPECT_EQ(gBoxes, std::vector<std::string>{kTooLong});

  gBoxes.clear();
  // Three days lie within 15 but exceed the limit of 2 set below, so one session serves both
  // outcomes.
  Session(1, now_ - 3);
  EXPECT_EQ(RefusalOf(5), "") << "three days are allowed";
  Control(true, 2);
  EXPECT_EQ(RefusalOf(5), kTooLong);
  Control(true, 15);

  // A log-in a minute ahead also makes today the last activity, so the gap is no longer a reason
  // and the refusal can come just from the suspicious session.
  Session(2, now_ + Minutes(1));
  EXPECT_EQ(RefusalOf(5), kSuspicious);
  // A refused user gets the exception alone, without a box.
  EXPECT_TRUE(gBoxes.empty());
}

TEST_P(DateTimeCheck, TheCorrectionComesAfterTheLogInAndMarksOnOk) {
  // Session 1 lies wholly in the past. Session 2 ends an hour ahead, and session 3 is harmless by
  // itself but has a detail with work dated tomorrow, so 2 and 3 are to be found.
  Session(1, now_ - Minutes(30), now_ - Minutes(10));
  Session(2, now_ - Minutes(20), now_ + Minutes(60));
  Session(3, now_ - 2);
  Detail(1, 3, now_ + 1, now_ - 2);

  // Cancel: nothing is held, shown or marked, and the next log-in asks again.
  gAnswer = kMbResultCancel;
  // The box shows the time to the second, and a second may pass during the log-in; either of the
  // two readings is therefore accepted below.
  const TDateTime before = Now();
  LogIn(0);
  const TDateTime after = Now();
  ASSERT_EQ(gBoxes.size(), 1u);
  // With the field the box announces the marking; without it, it asks for the field to be added to
  // the table.
  const std::string note = GetParam() ? std::string(_SWillMarkSessions)
                                      : Format(_SAddProblemField, "SEANS", kProblemField);
  // The moment of the log-in, as the box shows it, lies between the two.
  const auto text = [&](TDateTime at) {
    // The temporary strings live until the whole call has finished, so their c_str pointers stay
    // valid inside Format.
    return Format(_SProblemSessionsFound, FormatDateTime("dd/mm/yyyy", at).c_str(),
                  FormatDateTime("hh:nn:ss", at).c_str(), note.c_str());
  };
  EXPECT_TRUE(gBoxes[0] == text(before) || gBoxes[0] == text(after)) << gBoxes[0];
  EXPECT_EQ(gHeld, 0);
  gBoxes.clear();
  gAnswer = kMbResultOk;
  LogIn(0);
  // The first box is the repeated question, the second the notice that the database is held.
  ASSERT_EQ(gBoxes.size(), 2u) << "asked again";
  EXPECT_EQ(gBoxes[1], _SDatabaseHeldExclusively);
  EXPECT_EQ(gHeld, 1);
  EXPECT_EQ(gShown, (std::set<int32_t>{2, 3}));
  // Without the field nothing can be marked, so the rest has no meaning in that variant.
  if (!GetParam()) return;
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true, true}));

  // Marked sessions count no more.
  gBoxes.clear();
  // Level 5 would be refused for a suspicious session, as the test before shows; passing here
  // means the marked ones were left out.
  EXPECT_EQ(RefusalOf(5), "");
  EXPECT_TRUE(gBoxes.empty());
}

TEST_P(DateTimeCheck, ALogInRefusedAfterTheCheckLeavesOneCorrectionForTheNext) {
  Session(1, now_ + Minutes(60));
  gAnswer = kMbResultCancel;
  // LogIn is not used here, because it would send the completion right after the check, and the
  // two have to be sent separately.
  Owned<TDataSet> user(db_.Connection()->OpenDataSet("USERS", true));
  user->Append();
  user->FieldByName("КодПольз")->SetAsInteger(1);
  user->FieldByName("Уровень")->SetAsInteger(0);
  user->Post();
  // Checked twice, as when another check refused the first log-in.
  for (int i = 0; i < 2; ++i) {
    TEvent_CheckUserLogIn check{db_.Connection(), user.get()};
    SendEvent(GetAppEventList(), kEvCheckUserLogIn, &check);
  }
  EXPECT_TRUE(gBoxes.empty()) << "nothing before the log-in completes";
  TEvent_AuthConnection done{db_.Connection()};
  // The first completion uses up the waiting correction and the second finds none. The answer is
  // Cancel, so nothing gets marked and a correction left waiting would show up as a second box.
  SendEvent(GetAppEventList(), kEvUserLoggedIn, &done);
  SendEvent(GetAppEventList(), kEvUserLoggedIn, &done);
  EXPECT_EQ(gBoxes.size(), 1u) << "one correction";
}

// Bool gives false and true, that is SEANS without and with the problem field.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheMark, DateTimeCheck, ::testing::Bool());

TEST(DateTimeCheckFailure, ASelectionThatCannotBeMadeGivesTheCheckError) {
  // A database whose details are not described.
  EngineConnection db([](TSchemaDef* d) {
    auto field = dbtest::FieldAdder(d);
    TSubSchema* seans = dbtest::AddTable(d, "SEANS", "Сеансы работы", kSubKindEngine);
    dbtest::Use(seans, field("КодСеанса", indLongInt, 11), kSfMain | kSfUnique);
  });
  try {
    // SEANS has just its key here and DETAILS is absent, so the selection fails; the caller gets
    // the one general message of the check, not the database error.
    ReadSessionsClockState(db.Connection());
    // By default FAIL records the failure and returns from the test body without throwing, so the
    // catch below cannot swallow it.
    FAIL() << "read without its tables";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), _SDateTimeCheckFailed);
  }
}

}  // namespace
