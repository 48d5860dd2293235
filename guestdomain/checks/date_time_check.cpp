/*
 * Compares the station's clock with the dates in the session tables when a user logs in. The
 * log-in handler reads the state of the sessions, then refuses by throwing or, for level 0, lets
 * the user in. If suspicious sessions were found, it leaves a waiting object that starts the
 * correction once the log-in has completed. The correction reads the state afresh, holds the
 * database, shows the sessions and marks them.
 */
#include "guestdomain/checks/date_time_check.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/requests.h"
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

// Replaceable function pointers; the correction tests each for null before calling it and skips
// that step if it is null.
TDateTimeCorrectionHooks DateTimeCorrectionHooks{&ksSetToExclusiveMode, &ShowSuspiciousSessions};

namespace {

constexpr uint16_t kMarkingTimeout = 600;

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
    // The pointer doubles as the flag that a correction is waiting, so repeated calls keep the one
    // object and its single handler.
    if (pending_ == nullptr) pending_ = new TCorrectionAfterLogIn;
  }
  static void Forget() { FreeObject(pending_); }

 protected:
  // The handler is installed for exactly as long as the object lives; the destructor removes it
  // and clears the pointer, after which Expect can create a new object.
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
    // The connection must be taken out before Forget, which destroys this very object. After that
    // only the local variable may be used, no member.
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
  // With the control switched off the session tables are not read at all, so a failure to read
  // them cannot block a log-in.
  if (control == 0) return;
  const TDateTime now = Now();
  const TSessionsClockState state = ReadSessionsClockState(data->Connection);
  if (!state.Suspicious.empty()) {
    EError error(CallAdministrator(_SSuspiciousSessions));
    ELogInPlace(error, 1);
    // Other levels are refused here. For level 0 no message appears yet, because the correction
    // shows its own warning after the log-in.
    if (level != 0) throw error;
    TCorrectionAfterLogIn::Expect();
  }
  // Whole days are compared, and the limit itself still passes: with 30 days allowed, activity 30
  // days ago is accepted and 31 days ago is not. A level 0 user can meet this warning and the
  // waiting correction in the same log-in.
  if (DatePartOf(now) - state.LastActivity > allowedDays) {
    EError error(CallAdministrator(_STooLongSinceLastLogIn));
    ELogInPlace(error, 1);
    if (level != 0) throw error;
    MessageBox(os::AnsiToOem(error.Message()), kMbKindWarning | kMbOk);
  }
}

}  // namespace

TSessionsClockState ReadSessionsClockState(TCustomConnection* Connection) {
  TSessionsClockState state;
  try {
    // Keys of the sessions not yet marked. The first pass fills the set, and the two later passes
    // use it to leave out details and query results of marked sessions, so the order of the passes
    // matters.
    std::set<int32_t> unmarked;
    Owned<TDataSet> sessions(OpenTable(Connection, "SEANS"));
    // The field is optional in the schema, hence FindField and the null tests. Without it every
    // session counts as unmarked.
    TField* problem = sessions->FindField(kProblemField);
    state.HasProblemField = problem != nullptr;
    TField* key = sessions->FieldByName("КодСеанса");
    TField* inDate = sessions->FieldByName("ДатаВхода");
    TField* outDate = sessions->FieldByName("ДатаВыхода");
    for (sessions->First(); !sessions->Eof(); sessions->Next()) {
      if (problem != nullptr && problem->AsBoolean()) continue;
      unmarked.insert(key->AsInteger());
      // Either date may be null, as the log-out date is for a session without one; the later of
      // those present moves the last activity forward.
      for (TField* date : {outDate, inDate}) {
        if (!date->IsNull())
          state.LastActivity = std::max(state.LastActivity, DatePartOf(date->AsDateTime()));
      }
    }
    Owned<TDataSet> details(OpenTable(Connection, "DETAILS"));
    TField* session = details->FieldByName("КодСеанса");
    TField* changed = details->FieldByName("ДатаИзмен.");
    for (details->First(); !details->Eof(); details->Next()) {
      if (unmarked.count(session->AsInteger()) == 0) continue;
      if (!changed->IsNull()) {
        state.LastActivity = std::max(state.LastActivity, DatePartOf(changed->AsDateTime()));
      }
    }
    // The stored request finds the sessions dated later than now; only the
    // unmarked ones count.
    Owned<tRootReq> request(LoadRequestFromRes(Connection, "SEANS", kSuspiciousSessionsRequest));
    Owned<TDataSet> later(SelectByRequest(Connection, "SEANS", request.get()));
    TField* laterKey = later->FieldByName("КодСеанса");
    for (later->First(); !later->Eof(); later->Next()) {
      if (unmarked.count(laterKey->AsInteger()) != 0)
        state.Suspicious.insert(laterKey->AsInteger());
    }
  } catch (const Exception& e) {
    LogMessage(Format("%s %s - %s", _SDateTimeCheckFailed, e.ClassName().c_str(), e.what()));
    Raise(_SDateTimeCheckFailed);
  }
  return state;
}

void RunDateTimeCorrection(TCustomConnection* Connection) {
  const TDateTime now = Now();
  // This first reading serves only to choose the note in the warning: whether sessions will be
  // marked or the field must first be added to the schema.
  TSessionsClockState state = ReadSessionsClockState(Connection);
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
  // Other stations may have written sessions while the warning was open, so the state is read
  // again once the hold step is done. The report and the marking both use this second set.
  state = ReadSessionsClockState(Connection);
  if (DateTimeCorrectionHooks.ShowSessions != nullptr) {
    DateTimeCorrectionHooks.ShowSessions(Connection, state.Suspicious);
  }
  // Without the field there is nowhere to put the mark, so the sessions are shown but stay
  // suspicious at the next log-in.
  if (state.HasProblemField && !state.Suspicious.empty()) {
    if (auto* engine = As<TMeridDB_Connection>(Connection)) {
      // Set before the transaction is created below, since it applies to the next one; other kinds
      // of connection keep their own time-out.
      engine->NextTransactionTimeout = kMarkingTimeout;
    }
    // The login's own check marks the sessions.
    TAuthorizationTablesWrite loginRoad;
    Owned<TDataSet> sessions(OpenTable(Connection, "SEANS"));
    // One transaction covers all the marks, so a failure at any row rolls back those already
    // posted.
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
  // Reached also when nothing was marked or the marking failed, because the database is held in
  // those cases too.
  MessageBox(os::AnsiToOem(_SDatabaseHeldExclusively), kMbKindWarning | kMbOk);
}

void InstallCheckDateTimeOnUserLogin(bool Install) {
  SetupAppEventHandler(kEvCheckUserLogIn, ProcToEventHandler(&hnd_CheckUserLogIn), Install);
  // A correction still waiting is dropped with the check; otherwise its own handler would stay
  // installed and run at the next completed log-in.
  if (!Install) TCorrectionAfterLogIn::Forget();
}
