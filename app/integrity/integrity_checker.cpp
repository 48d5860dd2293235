/*
 * Takes one integrity run from the choice of checks to the finished protocol. Run makes the items,
 * has the user choose, then opens the progress window and the protocol and enters exclusive mode
 * before the header and the checks. Dialogs, engine mode changes and the clock are reached through
 * the IntegrityRunServices table. TRunEnd undoes the setup on both the normal and the failing
 * path. The checks share the stop request and progress pointer with this code through the routines
 * of integrity_progress.
 */
#include "app/integrity/integrity_checker.h"

#include "app/integrity/integrity_execute_form.h"
#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "app/integrity/integrity_selector.h"
#include "core/dates/long_date_text.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "guestdomain/common/log_writer.h"
#include "guestdomain/forms/log_opener.h"
#include "lib/progress/progress.h"
#include "platform/rtl/logging.h"
#include "uiframework/input/idle_vcl.h"

namespace {

void ReinstallShared() { ksReInstall(true); }

}  // namespace

// The entries are matched to the struct's members by position. The exclusive and shared mode
// entries have the same type, so exchanging them would still compile.
TIntegrityRunServices IntegrityRunServices{&TIntegrityCheckSelector::Execute,
                                           &ShowIntegrityProgress,
                                           &ksSetToExclusiveMode,
                                           &ReinstallShared,
                                           &OpenLogOnPosition,
                                           &Now};

TIntegrityChecker::TIntegrityChecker(TCustomConnection* Connection, const std::string& Title,
                                     const TAbstractIntegrityCheckArray& ItemClasses)
    : connection_(Connection), title_(Title), classes_(ItemClasses) {}

TIntegrityChecker::~TIntegrityChecker() { FreeItems(); }

void TIntegrityChecker::FreeItems() {
  for (TAbstractIntegrityCheckItem* item : items_) FreeObject(item);
  items_.clear();
}

// Items of an earlier run are freed first, so states and chosen flags start afresh. An instance of
// a class that is not a check item is freed and skipped, which can leave items_ shorter than
// classes_.
void TIntegrityChecker::MakeItems() {
  FreeItems();
  for (TClass cls : classes_) {
    TObject* made = cls->CreateInstance();
    auto* item = dynamic_cast<TAbstractIntegrityCheckItem*>(made);
    if (item == nullptr) {
      FreeObject(made);
      continue;
    }
    items_.push_back(item);
  }
}

void TIntegrityChecker::WriteHeader() {
  Contract(!title_.empty(), "Не задан заголовок контроля целостности");
  // The clock is read once so that the date and the time in the header belong to the same moment.
  const TDateTime now = IntegrityRunServices.Clock();
  LogWriteCentred(title_, kIntegrityLogWidth);
  LogWriteCentred("Дата: " + LongDateText(now) + ", Время: " + LongTimeText(now),
                  kIntegrityLogWidth);
  LogWriteLine("* Проверяется:");
  for (TAbstractIntegrityCheckItem* item : items_) {
    if (item->Chosen()) LogWriteLine(" - " + item->Name());
  }
  LogWriteLine("");
}

void TIntegrityChecker::ExecuteItems(tASubd* Database) {
  SetCheckStopRequest(kCheckGoOn);
  for (TAbstractIntegrityCheckItem* item : items_) {
    if (!item->Chosen()) continue;
    item->Execute(Database);
    // The request must be read before it is reset below. If the user answers Yes during the first
    // of three checks, the request is kCheckStopCurrent, gets reset, and the second check starts.
    // Yes to all during the second gives kCheckStopRun, and the third is never executed.
    if (CheckStopRequest() == kCheckStopRun) {
      LogWriteCentred("*** Процесс контроля целостности прерван пользователем ***",
                      kIntegrityLogWidth);
      break;
    }
    SetCheckStopRequest(kCheckGoOn);
    // A serious finding in the descriptions makes every later check
    // meaningless.
    auto* definitions = dynamic_cast<TIntegrityCheck_CorrectDef*>(item);
    if (definitions != nullptr && definitions->StopsRun()) break;
  }
}

namespace {

// Brings the program back from the run: the protocol's closing line, the
// engine in shared mode, idle processing on, the protocol closed and
// opened where the run began. Finish is the normal end and lets failures
// through; an exception that ends the run first leaves through the
// destructor, which keeps that first error and logs its own.
class TRunEnd {
 public:
  TRunEnd(std::string Path, int64_t Position) : path_(std::move(Path)), position_(Position) {}
  ~TRunEnd() {
    if (done_) return;
    try {
      Finish();
    } catch (Exception& e) {
      LogException(e);
    }
  }
  TRunEnd(const TRunEnd&) = delete;
  TRunEnd& operator=(const TRunEnd&) = delete;

  void SetExclusive() { exclusive_ = true; }
  void Finish() {
    // Set before any step that can raise, so that the destructor does not run Finish a second time
    // after a failure in it.
    done_ = true;
    SetIntegrityProgress(nullptr);
    SetCheckStopRequest(kCheckGoOn);
    // Idle processing and the protocol file are restored even when the closing line or the mode
    // change raises. In that case the error goes on up and the protocol is not opened for the
    // user.
    try {
      LogWriteCentred("--- * ---", kIntegrityLogWidth);
      if (exclusive_) IntegrityRunServices.ReturnToSharedMode();
    } catch (...) {
      EnableApplicationIdle(true);
      CloseIntegrityLog();
      throw;
    }
    EnableApplicationIdle(true);
    CloseIntegrityLog();
    if (CalcEndFile(path_) > 0) IntegrityRunServices.OpenLog(path_, position_);
  }

 private:
  std::string path_;
  int64_t position_;
  bool exclusive_ = false;
  bool done_ = false;
};

}  // namespace

void TIntegrityChecker::Run() {
  MakeItems();
  // Cancel leaves here before the protocol, the progress window or the engine mode has been
  // touched.
  if (!IntegrityRunServices.SelectItems(items_)) return;
  Owned<tProgress> progress = IntegrityRunServices.ShowProgress(items_);
  SetIntegrityProgress(progress.get());
  const std::string path = AddBackSlash(StartDirectory) + kIntegrityLogName;
  // The end of the file is measured before OpenIntegrityLog appends to it, so the position marks
  // where this run's part begins. The object is declared after progress and therefore destroyed
  // first, which clears the shared progress pointer before the progress object is freed.
  TRunEnd end(path, CalcEndFile(path));
  OpenIntegrityLog(path);
  EnableApplicationIdle(false);
  IntegrityRunServices.EnterExclusiveMode();
  // Called only after exclusive mode was entered without an exception; otherwise Finish would
  // return from a mode that was never reached.
  end.SetExclusive();
  WriteHeader();
  // With any other kind of connection the checks receive a null database.
  auto* engine = dynamic_cast<TMeridDB_Connection*>(connection_);
  ExecuteItems(engine != nullptr ? engine->DBMS() : nullptr);
  end.Finish();
}
