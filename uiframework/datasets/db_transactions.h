// One way for every caller to change data inside a database transaction:
// Transaction(connection, tables) begins one on the connection and returns
// it as the counted interface IDBTransaction with Commit and Rollback.
//
// A transaction released without Commit or Rollback (typically because an
// exception left the caller's block) rolls back itself and every earlier
// transaction of the connection that is still alive and unfinished (a
// finished one holds no level of the connection any more), logs M1 with the
// stack of the release, and marks the connection's manager Broken: until the
// user has been told (CheckTransactionsState shows M2, run at idle time by
// TIdleTransactionsStateChecker), every Transaction, Commit and Rollback on
// that connection raises ESException M1. The release runs in a destructor:
// nothing escapes it, a rollback that fails there is logged.
//
// The manager is the connection's object attribute "6VBUA2N1A" (owned by
// it). When it goes with the connection, live transactions only lose it:
// they stay valid for whoever still holds them, and their release does
// nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/idle/idle.h"
#include "platform/classes/custom_connection.h"
#include "platform/rtl/logging.h"

class TMeridConnection;
class TTransaction;

inline constexpr char kTransactionManagerAttr[] = "6VBUA2N1A";

extern const char* const _SUnfinishedTransaction;          // M1
extern const char* const _SUnfinishedTransactionDetected;  // M2

class IDBTransaction : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{C10C3257-7397-4268-A298-ADFF2D0E01F8}");
  static constexpr std::string_view Name = "IDBTransaction";
  // Both raise ESException M1 while the connection is Broken, and the
  // connection's error when it fails; the transaction counts as finished
  // either way. A Rollback after a failed Commit whose level the connection
  // already closed does nothing, so that the commit's error is what the
  // caller sees.
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

class TTransactionManager : public TSBaseClass {
  KALO_CLASS(TTransactionManager, TSBaseClass)
 public:
  explicit TTransactionManager(TMeridConnection* Connection) : connection_(Connection) {}

  TMeridConnection* Connection() const { return connection_; }
  bool Broken() const { return broken_; }
  // Raises ESException M1 while Broken.
  void CheckState() const;

 protected:
  // Shows M2 when Broken; the live transactions lose their manager.
  ~TTransactionManager() override;

 private:
  friend class TTransaction;
  friend void CheckTransactionsState(TCustomConnection* Connection);
  TMeridConnection* connection_;
  std::vector<TTransaction*> transactions_;  // live, in creation order
  bool broken_ = false;
};

class TTransaction : public TInterfacedSBaseClass, public IDBTransaction {
  KALO_CLASS(TTransaction, TInterfacedSBaseClass)
 public:
  // Joins the manager's list; not started yet.
  explicit TTransaction(TTransactionManager* Manager);

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDBTransaction>(this, iid, out);
  }
  void Commit() override;
  void Rollback() override;

  bool Started() const { return started_; }
  bool Finished() const { return finished_; }

 protected:
  // The release described at the top; never throws.
  ~TTransaction() override;

 private:
  friend class TTransactionManager;
  friend ComPtr<IDBTransaction> Transaction(TCustomConnection* Connection,
                                            const std::vector<std::string>& Tables);
  void Finish(bool commit);
  // Rolls back this transaction and the earlier unfinished ones, newest
  // first, logging each failure.
  void RollBackAbandoned();

  TTransactionManager* manager_;
  uint16_t level_ = 0;  // the connection's level that this transaction holds
  bool started_ = false;
  bool finished_ = false;
};

// Begins a transaction on the connection for the tables. Raises EInvalidCast
// for a connection that is not a TMeridConnection, ESException M1 while the
// connection is Broken (its begin is not called), and what the begin raises
// (nothing is rolled back then).
ComPtr<IDBTransaction> Transaction(TCustomConnection* Connection,
                                   const std::vector<std::string>& Tables);
// Runs Work in a transaction over Tables: committed after it, rolled back
// (the rollback's own failure only logged) when anything raises, and the
// failure passes on.
template <class Work>
void InTransaction(TCustomConnection* Connection, const std::vector<std::string>& Tables,
                   Work&& work) {
  ComPtr<IDBTransaction> transaction = Transaction(Connection, Tables);
  try {
    work();
    transaction->Commit();
  } catch (...) {
    LogFailureOf("Откат транзакции", [&] { transaction->Rollback(); });
    throw;
  }
}
// When the connection's manager is Broken: shows M2 as an error and clears
// Broken.
void CheckTransactionsState(TCustomConnection* Connection);

// How an error is shown to the user without being raised: the shell sets
// it to the application's exception display; unset, the core's message box
// shows the text as an error.
using TShowErrorProc = void (*)(const Exception& E);
extern TShowErrorProc ShowErrorProc;
void ShowError(const Exception& E);

// At every idle turn of its manager: CheckTransactionsState for each of the
// application's connections (GetDbConnections), with its idle client
// disabled meanwhile so that a message box's own idle processing cannot
// enter again. A turn that found nothing to tell asks for no other turn at
// once (the next comes with the next idle pass). Frees itself when
// `application` is freed.
class TIdleTransactionsStateChecker : public TSBaseClass {
  KALO_CLASS(TIdleTransactionsStateChecker, TSBaseClass)
 public:
  TIdleTransactionsStateChecker(TIdleManager* Manager, TSBaseClass* Application);

 protected:
  ~TIdleTransactionsStateChecker() override;

 private:
  void Check();
  TIdleClient* client_;
};
