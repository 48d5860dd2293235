#include "guestdomain/checks/date_time_check.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/datasets/mdb_connection.h"
#include "guestdomain/checks/suspicious_sessions_report.h"
#include "guestdomain/export/export_territory.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/shell/authorization.h"

TDateTimeCorrectionHooks DateTimeCorrectionHooks{&ksSetToExclusiveMode, &ShowSuspiciousSessions};

namespace {

constexpr uint16_t kMarkingTimeout = 600;

TDateTime WholeSecond(TDateTime Time) {
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(Time, hour, minute, second, msec);
  TDateTime result = 0;
  TryEncodeTime(hour, minute, second, 0, result);
  return result;
}

// Date and time of a record strictly after the moment, both to the second:
// a record written this very second is no sign of a wrong clock.
bool After(TField* Date, TField* Time, TDateTime Today, TDateTime NowTime) {
  if (Date->IsNull()) return false;
  const TDateTime day = DatePartOf(Date->AsDateTime());
  if (day != Today) return day > Today;
  return !Time->IsNull() && WholeSecond(TimePartOf(Time->AsDateTime())) > NowTime;
}

void Raise(const std::string& Text) { throw ELog(EError(Text), 1); }

std::string CallAdministrator(const char* Text) { return std::string(Text) + _SCallAdministrator; }

void hnd_CheckUserLogIn(void*, TComEvent& Event);

// Runs the correction once the log-in it was found at has completed. One at
// most waits: a log-in refused later by another check leaves it for the
// next one, which must not add a second.
class TCorrectionAfterLogIn : public TSBaseClass {
  KALO_CLASS(TCorrectionAfterLogIn, TSBaseClass)
 public:
  static void Expect() {
    if (pending_ == nullptr) pending_ = new TCorrectionAfterLogIn;
  }
  static void Forget() { FreeObject(pending_); }

 protected:
  TCorrectionAfterLogIn() { InstallAppEventHandler(kEvUserLoggedIn, Handler()); }
  ~TCorrectionAfterLogIn() override {
    RemoveAppEventHandler(kEvUserLoggedIn, Handler());
    pending_ = nullptr;
  }

 private:
  TComEventHandler Handler() {
    return TComEventHandler::Bind<&TCorrectionAfterLogIn::hnd_LoggedIn>(this);
  }
  void hnd_LoggedIn(TComEvent& Event) {
    PassEvent(Event);
    auto* connection = static_cast<TEvent_AuthConnection*>(Event.Data)->Connection;
    Forget();
    RunDateTimeCorrection(connection);
  }

  static inline TCorrectionAfterLogIn* pending_ = nullptr;
};

void hnd_CheckUserLogIn(void*, TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_CheckUserLogIn*>(Event.Data);
  const int32_t level = data->User->FieldByName("Уровень")->AsInteger();
  uint8_t control = 0, allowedDays = 0;
  GetDefaults("КонтрВремя", &control);
  GetDefaults("РазрывДней", &allowedDays);
  if (control == 0) return;
  const TDateTime now = Now();
  const TSessionsClockState state = ReadSessionsClockState(data->Connection, now);
  if (!state.Suspicious.empty()) {
    EError error(CallAdministrator(_SSuspiciousSessions));
    ELogInPlace(error, 1);
    if (level != 0) throw error;
    TCorrectionAfterLogIn::Expect();
  }
  if (DatePartOf(now) - state.LastActivity > allowedDays) {
    EError error(CallAdministrator(_STooLongSinceLastLogIn));
    ELogInPlace(error, 1);
    if (level != 0) throw error;
    MessageBox(os::AnsiToOem(error.Message()), kMbKindWarning | kMbOk);
  }
}

}  // namespace

TSessionsClockState ReadSessionsClockState(TCustomConnection* Connection, TDateTime Now) {
  const TDateTime today = DatePartOf(Now);
  const TDateTime nowTime = WholeSecond(TimePartOf(Now));
  TSessionsClockState state;
  try {
    std::set<int32_t> unmarked;
    Owned<TDataSet> sessions(OpenTable(Connection, "SEANS"));
    TField* problem = sessions->FindField(kProblemField);
    state.HasProblemField = problem != nullptr;
    TField* key = sessions->FieldByName("КодСеанса");
    TField* inDate = sessions->FieldByName("ДатаВхода");
    TField* inTime = sessions->FieldByName("ВремяВхода");
    TField* outDate = sessions->FieldByName("ДатаВыхода");
    TField* outTime = sessions->FieldByName("ВремяВыход");
    for (sessions->First(); !sessions->Eof(); sessions->Next()) {
      if (problem != nullptr && problem->AsBoolean()) continue;
      const int32_t code = key->AsInteger();
      unmarked.insert(code);
      if (After(inDate, inTime, today, nowTime) || After(outDate, outTime, today, nowTime)) {
        state.Suspicious.insert(code);
      }
      for (TField* date : {outDate, inDate}) {
        if (!date->IsNull())
          state.LastActivity = std::max(state.LastActivity, DatePartOf(date->AsDateTime()));
      }
    }
    Owned<TDataSet> details(OpenTable(Connection, "DETAILS"));
    TField* session = details->FieldByName("КодСеанса");
    TField* workDate = details->FieldByName("ДатаРаботы");
    TField* workTime = details->FieldByName("ВремяРабот");
    TField* changed = details->FieldByName("ДатаИзмен.");
    for (details->First(); !details->Eof(); details->Next()) {
      const int32_t code = session->AsInteger();
      if (unmarked.count(code) == 0) continue;
      if (After(workDate, workTime, today, nowTime)) state.Suspicious.insert(code);
      if (!changed->IsNull()) {
        state.LastActivity = std::max(state.LastActivity, DatePartOf(changed->AsDateTime()));
      }
    }
  } catch (const Exception& e) {
    LogMessage(Format("%s %s - %s", _SDateTimeCheckFailed, e.ClassName().c_str(), e.what()));
    Raise(_SDateTimeCheckFailed);
  }
  return state;
}

void RunDateTimeCorrection(TCustomConnection* Connection) {
  const TDateTime now = Now();
  TSessionsClockState state = ReadSessionsClockState(Connection, now);
  const std::string note = state.HasProblemField
                               ? std::string(_SWillMarkSessions)
                               : Format(_SAddProblemField, "SEANS", kProblemField);
  const std::string warning =
      Format(_SProblemSessionsFound, FormatDateTime("dd/mm/yyyy", now).c_str(),
             FormatDateTime("hh:nn:ss", now).c_str(), note.c_str());
  if (MessageBox(os::AnsiToOem(warning), kMbKindWarning | kMbOkCancel) != kMbResultOk) return;
  if (DateTimeCorrectionHooks.HoldDatabaseExclusively != nullptr) {
    DateTimeCorrectionHooks.HoldDatabaseExclusively();
  }
  state = ReadSessionsClockState(Connection, now);
  if (DateTimeCorrectionHooks.ShowSessions != nullptr) {
    DateTimeCorrectionHooks.ShowSessions(Connection, state.Suspicious);
  }
  if (state.HasProblemField && !state.Suspicious.empty()) {
    if (auto* engine = As<TMeridDB_Connection>(Connection)) {
      engine->NextTransactionTimeout = kMarkingTimeout;
    }
    // The login's own check marks the sessions.
    TAuthorizationTablesWrite loginRoad;
    Owned<TDataSet> sessions(OpenTable(Connection, "SEANS"));
    ComPtr<IDBTransaction> transaction = Transaction(Connection, {"SEANS"});
    try {
      for (sessions->First(); !sessions->Eof(); sessions->Next()) {
        if (state.Suspicious.count(sessions->FieldByName("КодСеанса")->AsInteger()) == 0) continue;
        sessions->Edit();
        sessions->FieldByName(kProblemField)->SetAsBoolean(true);
        sessions->Post();
      }
      transaction->Commit();
    } catch (const Exception& e) {
      // The database stays held; the user learns why nothing was marked.
      LogFailureOf("Откат отметки проблемных сеансов", [&] { transaction->Rollback(); });
      MessageBox(os::AnsiToOem(e.Message()), kMbKindError | kMbOk);
    }
  }
  MessageBox(os::AnsiToOem(_SDatabaseHeldExclusively), kMbKindWarning | kMbOk);
}

void InstallCheckDateTimeOnUserLogin(bool Install) {
  SetupAppEventHandler(kEvCheckUserLogIn, ProcToEventHandler(&hnd_CheckUserLogIn), Install);
  if (!Install) TCorrectionAfterLogIn::Forget();
}
