// TMeridConnection, the base of the framework's database connections: connect
// parameters, a DB link, a session and named DB features that other
// libraries equip through application events at connect time, the nesting
// level of transactions with bus events on the outermost begin and finish,
// a sequence service by event, and the trigger container through which every
// committed data change passes (trigger_container.h). Descendants supply the
// physical connect and disconnect, the transaction operations and the schema
// object.
//
// Lifetimes: the link, the session and each feature free themselves when the
// connection is freed (its kEvBeforeFree), the trigger container when it is
// destroyed (kEvDestroying). Release a connection with FreeObject only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/trigger_container.h"

class TMeridConnection;

enum TFinishTransactionMode : uint8_t { ftmCommit, ftmRollback };

// Companions of a connection; each frees itself with its connection.
class TDBConnectionPart : public TSBaseClass {
  KALO_CLASS(TDBConnectionPart, TSBaseClass)
 public:
  explicit TDBConnectionPart(TMeridConnection* Connection);
  TMeridConnection* Connection() const { return connection_; }

 protected:
  // Leaves the connection's fields (the connection is still whole: parts
  // die at its kEvBeforeFree at the latest).
  ~TDBConnectionPart() override;

 private:
  TMeridConnection* connection_;
};

class TDBLink : public TDBConnectionPart {
  KALO_CLASS(TDBLink, TDBConnectionPart)
 public:
  // Params is a copy of the connection's parameters taken now.
  explicit TDBLink(TMeridConnection* Connection);
  TStringList* Params() const { return params_.get(); }

 private:
  Owned<TStringList> params_;
};

class TDBSession : public TDBConnectionPart {
  KALO_CLASS(TDBSession, TDBConnectionPart)
 public:
  using TDBConnectionPart::TDBConnectionPart;
};

class TDBFeature : public TDBConnectionPart {
  KALO_CLASS(TDBFeature, TDBConnectionPart)
 public:
  TDBFeature(TMeridConnection* Connection, const std::string& Name)
      : TDBConnectionPart(Connection), name_(Name) {}
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// Application events of a connect (data: TEvent_MeridConnection_Prepare
// with the object to equip), in their order.
inline constexpr std::string_view kEvPrepareSchemaSpec = "3XXC1HFTQ";
inline constexpr std::string_view kEvPrepareDBLink = "KYP01N1Y6";
inline constexpr std::string_view kEvPrepareDBSession = "38S3JGXR2";
inline constexpr std::string_view kEvPrepareDBFeature = "RGAQGC66";
struct TEvent_MeridConnection_Prepare {
  TMeridConnection* Connection = nullptr;
  TObject* Object = nullptr;
};
// On the connection: the outermost transaction begins (data:
// TEvent_MeridConnection_StartTransaction; default: the begin) and
// finishes (data: the TFinishTransactionMode byte; default: the finish).
inline constexpr std::string_view kEvStartTransaction = "IHHSKKUXO";
inline constexpr std::string_view kEvFinishTransaction = "759SGJBMK";
struct TEvent_MeridConnection_StartTransaction {
  std::vector<std::string> Tables;
};
// On the connection: a sequence value (data:
// TEvent_MeridConnection_GetNextSequenceValue; no default).
inline constexpr std::string_view kEvGetNextSequenceValue = "1LTFG28H9";
struct TEvent_MeridConnection_GetNextSequenceValue {
  TMeridConnection* Connection = nullptr;
  std::string Name2;
  std::string Name1;
  int64_t Value = 0;
};

// The connect parameter that lists the DB features, separated by "|".
inline constexpr char kDBFeaturesParam[] = "DBFeatures";

class TMeridConnection : public TCustomConnection, public TUncountedInterface {
  KALO_CLASS(TMeridConnection, TCustomConnection)
 public:
  explicit TMeridConnection(TComponent* AOwner = nullptr);
  // Descendants disconnect in their own destructors.
  ~TMeridConnection() override;

  // ITriggerContainer is the trigger container's.
  HRESULT QueryInterface(const TGUID& iid, void** out) override;

  TStringList* ConnectParams() { return connectParams_.get(); }
  TTriggerContainer* TriggerContainer() const { return triggerContainer_; }
  TDBLink* DBLink() const { return dbLink_; }
  TDBSession* DBSession() const { return dbSession_; }
  // The features by name (sorted; a duplicate added raises).
  TStringList* Features() const { return features_.get(); }
  uint16_t TransactionLevel() const { return transactionLevel_; }

  // At level 0 sends kEvStartTransaction, whose default begins; a handler
  // marking it handled prevents the begin. Deeper levels begin at once.
  // The begin requires level < 65535 (contract), calls DoBeginTransaction
  // and raises the level after it returned.
  void BeginTransaction(const std::vector<std::string>& Tables);
  void Commit() { FinishTransaction(ftmCommit); }
  void Rollback() { FinishTransaction(ftmRollback); }
  // Requires level > 0 (contract). At level 1 through kEvFinishTransaction.
  // The finish lowers the level after DoFinishTransaction; when that
  // raises, a rollback lowers it, a failed commit only when the descendant
  // says its transaction is gone (KeepsLevelAfterFailedCommit), and the
  // error propagates.
  void FinishTransaction(TFinishTransactionMode Mode);
  // kEvGetNextSequenceValue's Value; 0 when nobody answers.
  int64_t GetNextSequenceValue(const std::string& Name1, const std::string& Name2);

  virtual void PhysConnection_Connect() = 0;
  virtual void PhysConnection_Disconnect() = 0;
  virtual void DoBeginTransaction(const std::vector<std::string>& Tables);
  virtual void DoFinishTransaction(TFinishTransactionMode Mode);
  virtual int64_t DoGetNextSequenceValue(const std::string& Name);
  // The object that describes the schema (implements IDBSchemaSpec).
  virtual TObject* GetDBSchemaSpecObject() = 0;
  // Whether a commit that raised left its level open for the rollback that
  // follows (true here); false when the physical transaction already ended.
  virtual bool KeepsLevelAfterFailedCommit() const { return true; }

 protected:
  // Physical connect, the schema object's, link's and session's preparation
  // events, then the features of "DBFeatures".
  void DoConnect() override;
  // Frees the session, then the physical disconnect. Link and features
  // stay until the next connect.
  void DoDisconnect() override;

 private:
  friend class TDBConnectionPart;
  void ForgetPart(TDBConnectionPart* Part);
  void SyncFeatures();
  void Prepare(std::string_view id, TObject* object);
  static void BeginStep(void* self, TComEvent& event);
  static void FinishStep(void* self, TComEvent& event);
  void Begin(const std::vector<std::string>& Tables);
  void Finish(TFinishTransactionMode Mode);

  TTriggerContainer* triggerContainer_;
  TDBLink* dbLink_ = nullptr;
  Owned<TStringList> connectParams_;
  Owned<TStringList> features_;
  TDBSession* dbSession_ = nullptr;
  uint16_t transactionLevel_ = 0;
};

// The link or session of a TMeridConnection; nil and false for any other
// object or before the first connect. The Get forms fail the contract check
// when there is none.
bool TryGetDBLink(TObject* Connection, TDBLink*& Link);
TDBLink* GetDBLink(TObject* Connection);
bool TryGetDBSession(TObject* Connection, TDBSession*& Session);
TDBSession* GetDBSession(TObject* Connection);
