/*
 * Begins database transactions on a connection and hands them out as counted references. One
 * manager per connection keeps the live transactions in creation order, together with a flag that
 * says one was abandoned. Transaction() lists the new object first and begins on the connection
 * after that; Commit and Rollback both go through Finish. A started transaction released
 * unfinished sets the flag, and further work on that connection is refused until
 * CheckTransactionsState has shown the message, which the idle checker arranges.
 */
#include "uiframework/datasets/db_transactions.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "descriptions/components/object_attributes.h"
#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/sconnection.h"

const char* const _SUnfinishedTransaction =
    "Операция изменения данных не завершена надлежащим образом, вследствие чего изменения, "
    "выполненные в базе данных были отменены.\r\nПодробности случившегося помещены в "
    "протокол.\r\nПожалуйста, свяжитесь с администратором для передачи разработчикам этих "
    "сведений.";
const char* const _SUnfinishedTransactionDetected =
    "Обнаружено, что последняя операция изменения данных не завершена надлежащим образом, "
    "вследствие чего изменения, выполненные в базе данных были отменены.\r\nПодробности "
    "случившегося помещены в протокол.\r\nПожалуйста, свяжитесь с администратором для "
    "передачи разработчикам этих сведений.";

TShowErrorProc ShowErrorProc = nullptr;

void ShowError(const Exception& E) {
  if (ShowErrorProc != nullptr) {
    ShowErrorProc(E);
    return;
  }
  MessageBox(os::AnsiToOem(E.Message()), kMbKindError | kMbOk);
}

namespace {

TTransactionManager* FindManager(TMeridConnection* connection) {
  return static_cast<TTransactionManager*>(GetAttrAsObject(connection, kTransactionManagerAttr));
}

// The manager is made on first use, so even a mere state check gives the connection one.
TTransactionManager* GetManager(TMeridConnection* connection) {
  TTransactionManager* manager = FindManager(connection);
  if (manager == nullptr) {
    manager = new TTransactionManager(connection);
    SetAttrAsObject(connection, kTransactionManagerAttr, manager, true);
  }
  return manager;
}

TMeridConnection* AsMeridConnection(TCustomConnection* connection) {
  auto* merid = As<TMeridConnection>(connection);
  if (merid == nullptr) throw EInvalidCast();
  return merid;
}

}  // namespace

// --- Manager ---

void TTransactionManager::CheckState() const {
  if (broken_) throw ESException(_SUnfinishedTransaction);
}

TTransactionManager::~TTransactionManager() {
  // The flag dies with the manager, so this is the last chance to tell the user.
  if (broken_) {
    broken_ = false;
    LogFailureOf("Сообщение о незавершённой транзакции не показано",
                 [] { ShowError(EError(_SUnfinishedTransactionDetected)); });
  }
  // A transaction may outlive the connection. With a null manager its destructor returns at once
  // instead of erasing itself from a list that is gone.
  for (TTransaction* t : transactions_) t->manager_ = nullptr;
}

// --- Transaction ---

TTransaction::TTransaction(TTransactionManager* Manager) : manager_(Manager) {
  manager_->transactions_.push_back(this);
}

void TTransaction::Finish(bool commit) {
  Contract(manager_ != nullptr, "Соединение транзакции уже освобождено");
  manager_->CheckState();
  // A failed Commit may have closed the level already. With level_ 2 and the connection now at 1,
  // another rollback would undo the enclosing transaction, so it is skipped; with the connection
  // still at 2 it goes ahead.
  if (!commit && finished_ && manager_->connection_->TransactionLevel() < level_) return;
  try {
    if (commit) {
      manager_->connection_->Commit();
    } else {
      manager_->connection_->Rollback();
    }
  } catch (...) {
    // A failed attempt counts as finished too, otherwise the destructor would take the transaction
    // for an abandoned one and break the connection.
    finished_ = true;
    throw;
  }
  finished_ = true;
}

void TTransaction::Commit() { Finish(true); }
void TTransaction::Rollback() { Finish(false); }

void TTransaction::RollBackAbandoned() {
  std::vector<TTransaction*>& list = manager_->transactions_;
  auto own = std::find(list.begin(), list.end(), this);
  // Starting from own + 1 makes this transaction the first one visited. With A, B, C in the list
  // and B released, B is rolled back, then A, and C is not touched.
  for (auto it = std::make_reverse_iterator(own + 1); it != list.rend(); ++it) {
    TTransaction* t = *it;
    if (t->finished_ || !t->started_) continue;
    LogFailureOf("Откат незавершённой транзакции не выполнен", [&] { t->Rollback(); });
  }
  try {
    // Raised only to be caught and logged right here, as this runs inside a destructor.
    RaiseAnnounced(ELog(ESException(_SUnfinishedTransaction), 1));
  } catch (Exception& e) {
    LogException(e);
  }
  // Set after the rollbacks, because Finish calls CheckState and would refuse them on a broken
  // connection.
  manager_->broken_ = true;
}

TTransaction::~TTransaction() {
  if (manager_ == nullptr) return;
  // On a connection already broken no rollback is tried, since Finish would raise; the transaction
  // just leaves the list.
  if (started_ && !finished_ && !manager_->broken_) RollBackAbandoned();
  std::erase(manager_->transactions_, this);
}

ComPtr<IDBTransaction> Transaction(TCustomConnection* Connection,
                                   const std::vector<std::string>& Tables) {
  TMeridConnection* connection = AsMeridConnection(Connection);
  auto* t = new TTransaction(GetManager(connection));
  // From here the reference releases the half-made transaction on a failure.
  ComPtr<IDBTransaction> result(static_cast<IDBTransaction*>(t));
  // A failure here or in BeginTransaction releases the object with started_ still false, so it
  // leaves the list without a rollback and without breaking the connection.
  t->manager_->CheckState();
  connection->BeginTransaction(Tables);
  t->level_ = connection->TransactionLevel();
  t->started_ = true;
  return result;
}

void CheckTransactionsState(TCustomConnection* Connection) {
  TTransactionManager* manager = GetManager(AsMeridConnection(Connection));
  if (!manager->broken_) return;
  // The flag is cleared only once the message has returned: work begun meanwhile is still refused,
  // and if showing it raises, the user is told at a later check.
  ShowError(EError(_SUnfinishedTransactionDetected));
  manager->broken_ = false;
}

// --- Idle checker ---

TIdleTransactionsStateChecker::TIdleTransactionsStateChecker(TIdleManager* Manager,
                                                             TSBaseClass* Application)
    : client_(new TIdleClient(Manager,
                              TIdleMethod::Bind<&TIdleTransactionsStateChecker::Check>(this))) {
  InstallEventHandler(Application, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TIdleTransactionsStateChecker::~TIdleTransactionsStateChecker() {
  LogFailureOf("Клиент простоя не освобождён", [&] { FreeObject(client_); });
}

void TIdleTransactionsStateChecker::Check() {
  client_->Enabled = false;
  try {
    for (TCustomConnection* connection : GetDbConnections()) {
      if (As<TMeridConnection>(connection) != nullptr) CheckTransactionsState(connection);
    }
  } catch (...) {
    // Needed on this path too, or no later idle turn would check the connections.
    client_->Enabled = true;
    throw;
  }
  client_->Enabled = true;
  // A broken transaction comes with an outside event (whatever released
  // it): the next turn comes after one, not at once, so an idle program
  // does not keep the loop turning.
  client_->Wait();
}
