// The protocol of suspicious sessions: the library's report for the schema
// (with or without "STATIONS") run as "6J2JFK026TIMESYS" over exactly the
// sessions given, its ".RPT" read back from the user's "OUT" folder.
#include "guestdomain/checks/suspicious_sessions_report.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "dblayer/records/db_utils.h"
#include "dbui/rwfexec/rwf_ks_exec.h"
#include "guestdomain/checks/date_time_check.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "tests/guestdomain/checks/sessions_schema.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/enter_user_param.h"

namespace {

EngineConnection::Describe Sessions(bool Stations) {
  return [Stations](TSchemaDef* d) {
    auto field = dbtest::FieldAdder(d);
    dbtest::Use(AddSessionsTable(d), field("КодСтанции", indLongInt, 11), kSfData);
    if (!Stations) return;
    TSubSchema* stations = dbtest::AddTable(d, "STATIONS", "Рабочие станции", kSubKindEngine);
    dbtest::Use(stations, d->FindFieldAddr("КодСтанции"), kSfMain | kSfUnique);
    dbtest::Use(stations, field("ИмяСтанции", indASCII, 20), kSfData);
  };
}

TDateTime Day(int D) {
  TDateTime t = 0;
  TryEncodeDate(2031, 3, D, t);
  return t;
}
TDateTime Time(int H, int M, int S) {
  TDateTime t = 0;
  TryEncodeTime(H, M, S, 0, t);
  return t;
}

void AnswerLocalDir(void* Folder, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetLocalDirName*>(Event.Data);
  data->Result = *static_cast<std::string*>(Folder) + "/" + data->DirName;
  Event.Handled = true;
}

class SuspiciousSessionsReport : public ::testing::TestWithParam<bool> {
 protected:
  SuspiciousSessionsReport() : db_(Sessions(GetParam())) {}
  void SetUp() override {
    InstallRWFHandlers(true);
    // The run asks for parameters; the protocol has none the user enters.
    EnterUserParamProc = [](TCustomConnection*, tIARecord* Params) {
      EXPECT_FALSE(IsAnyEditableField(Params));
      return true;
    };
    InstallAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&folder_, &AnswerLocalDir));
    if (GetParam()) {
      Owned<TDataSet> stations(db_.Connection()->OpenDataSet("STATIONS", true));
      stations->Append();
      stations->FieldByName("КодСтанции")->SetAsInteger(2);
      stations->FieldByName("ИмяСтанции")->SetAsString("DESK-2");
      stations->Post();
    }
    // In on the 5th of March 2031 at 10:15:30, out at 18:00:05.
    for (auto [key, station] : {std::pair{1, 1}, {2, 2}, {3, 2}}) {
      Owned<TDataSet> t(db_.Connection()->OpenDataSet("SEANS", true));
      t->Append();
      t->FieldByName("КодСеанса")->SetAsInteger(key);
      t->FieldByName("КодСтанции")->SetAsInteger(station);
      t->FieldByName("ДатаВхода")->SetAsDateTime(Day(4 + key));
      t->FieldByName("ВремяВхода")->SetAsDateTime(Time(10, 15, 30));
      t->FieldByName("ДатаВыхода")->SetAsDateTime(Day(4 + key));
      t->FieldByName("ВремяВыход")->SetAsDateTime(Time(18, 0, 5));
      t->Post();
    }
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&folder_, &AnswerLocalDir));
    InstallRWFHandlers(false);
    EnterUserParamProc = nullptr;
  }
  // The protocol of Keys as text of code page 1251.
  std::string Protocol(const std::set<int32_t>& Keys) {
    ShowSuspiciousSessions(db_.Connection(), Keys);
    return os::OemToAnsi(testsupport::ReadFile(folder_ + "/OUT/6J2JFK026TIMESYS.RPT"));
  }

  EngineConnection db_;
  TempDir dir_;
  std::string folder_ = dir_.path();
};

TEST_P(SuspiciousSessionsReport, ListsTheGivenSessionsWithTheirStations) {
  const std::string text = Protocol({1, 3});
  SCOPED_TRACE(os::Cp1251ToUtf8(text));
  EXPECT_NE(text.find("Сеансы работы с некорректными датой и временем"), std::string::npos);
  EXPECT_NE(text.find("      1 05/03/2031 10:15:30  05/03/2031 18:00:05"), std::string::npos);
  EXPECT_NE(text.find("      3 07/03/2031 10:15:30  07/03/2031 18:00:05"), std::string::npos);
  EXPECT_EQ(text.find("06/03/2031"), std::string::npos) << "session 2 is not suspicious";
  if (GetParam()) {
    EXPECT_NE(text.find("станция ST1"), std::string::npos);
    EXPECT_NE(text.find("станция DESK-2"), std::string::npos);
  } else {
    EXPECT_NE(text.find("18:00:05            1"), std::string::npos);
  }
}

TEST_P(SuspiciousSessionsReport, NoKeyListsNoSession) {
  const std::string text = Protocol({});
  EXPECT_EQ(text.find("2031"), std::string::npos) << os::Cp1251ToUtf8(text);
}

TEST_P(SuspiciousSessionsReport, IsTheCorrectionsDefaultProtocol) {
  EXPECT_EQ(DateTimeCorrectionHooks.ShowSessions, &ShowSuspiciousSessions);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutStations, SuspiciousSessionsReport, ::testing::Bool());

}  // namespace
