// TMeridDB_Connection: the framework's connection over a database of the
// system's own engine. It opens the database from its schema description
// file through the data layer (sharing the database object with any other
// connection of the thread that reaches the same file), keeps a stack of
// 16-bit transaction ids over the data layer's single application
// transaction, runs the connection's half of the data-change chain and makes
// the table datasets of mdb_table.h.
//
// The data-change chain of a committed record, every stage a bus event whose
// default runs the next, so that any library may hook or stop it:
//   "HKU108AOA" on the connection -> "FZESVYCY2" on the application list
//   (a change is being prepared);
//   "IVNEEXCMG" on the connection -> "K7MPXUGIW" on the table's trigger
//   holder -> "4NT2OZY20" on the connection -> "EWCD3C7C8" on the
//   application list, whose handler (mdb_handlers.cpp) writes the record.
//
// Transactions: a rollback at any level rolls the whole engine transaction
// back and sets the aborted flag; until the outermost level is rolled back
// too, every start and commit raises the aborted-transaction error. A
// failed outermost commit has rolled back in the data layer already: its
// level closes with it, and the rollback that follows does nothing.
//
// Every connection lives in a list of its thread (GetConnections) from the
// first statement of its constructor to the last of its destructor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/class_errors.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/datasets/sdataset.h"

class TSubd;
class TMeridDB_Table;

KALO_CLASSES_EXCEPTION(EMeridDB_Connection, Exception)
KALO_CLASSES_EXCEPTION(EMeridDB_Connection_NoDBDSpecified, EMeridDB_Connection)
KALO_CLASSES_EXCEPTION(EMeridDB_Connection_CantFindDBD, EMeridDB_Connection)
KALO_CLASSES_EXCEPTION(EMeridDB_Connection_ActiveRequired, EMeridDB_Connection)

inline constexpr char _SNoDBDSpecified[] = "Не указано имя описателя БД.";
inline constexpr char _SCantFindDBD[] = "Не найден описатель БД \"%s\".";
inline constexpr char _SCantOpenDB[] = "Не удалось открыть БД \"%s\"!";
inline constexpr char _SCantOpenProject[] = "Не удалось открыть БД \"%s\", имя проекта \"%s\"!";
inline constexpr char _SConnectionAdvice[] =
    "Для настройки соединения с базой данных обратитесь к администратору. Диалог настроек можно "
    "открыть, выбрав пункт главного меню Сервис > Конфигурация > Параметры работы с БД...";
inline constexpr char _SActiveRequired[] =
    "Для выполнения операции должно быть установлено соединение с БД.";
inline constexpr char _SDBNotInitialized[] =
    "База данных не инициализирована (TMeridDB_Connection.fDBMS=nil)";
inline constexpr char _STransactionAborted[] =
    "Транзакция прервана (инициирован откат) - продолжение внесения изменений в её контексте, "
    "как и успешное её завершение невозможно.";
inline constexpr char _SNoSuchTransaction[] = "Попытка %s несуществующей транзакции";
inline constexpr char _SCantExtractConnection[] =
    "Не удалось получить сведения о соединении с БД Kestar.";
inline constexpr char _SUnclosedDataSets[] = "В базе данных %s не закрыты наборы данных по:";
inline constexpr char _SUnreleasedDataSets[] =
    "Не освобождено наборов данных - %d, обратитесь к разработчику.";
inline constexpr char _SDBMSInfoCaption[] = "Информация СУБД";

// On the connection: open and close (no data; defaults: the open and the
// close of the database object).
inline constexpr std::string_view kEvOpenConnection = "BID5X40TI";
inline constexpr std::string_view kEvCloseConnection = "BV4K3AJ3A";
// The data-change chain (data: TEvent_MeridDB_DataChange), in its order.
inline constexpr std::string_view kEvPrepareDataChange = "HKU108AOA";
inline constexpr std::string_view kEvAppPrepareDataChange = "FZESVYCY2";
inline constexpr std::string_view kEvCommitDataChange = "IVNEEXCMG";
inline constexpr std::string_view kEvEngineTableTrigger = "K7MPXUGIW";
inline constexpr std::string_view kEvKeysDataChange = "4NT2OZY20";
inline constexpr std::string_view kEvExecDataChange = "EWCD3C7C8";
struct TEvent_MeridDB_DataChange {
  TDataSet* DataSet = nullptr;
  TMeridDB_DataChange_Operation Operation = DC_INSERT;
};
// The engine connection behind an object (application list; data:
// TEvent_ExtractMeridDBConnection; default: see TryExtracTMeridDB_Connection).
inline constexpr std::string_view kEvExtractMeridDBConnection = "C9EKDZ8UV";
class TMeridDB_Connection;
struct TEvent_ExtractMeridDBConnection {
  TObject* Object = nullptr;
  TMeridDB_Connection* Connection = nullptr;
};

inline constexpr uint16_t kDefaultTransactionTimeout = 15;

class TMeridDB_Connection : public TMeridConnection, public IMeridConnection {
  KALO_CLASS(TMeridDB_Connection, TMeridConnection)
 public:
  // Joins the thread's list first; answers "9YQKITJI1" for itself, its database and
  // schema while open.
  explicit TMeridDB_Connection(TComponent* AOwner = nullptr);
  // Reports the datasets it still owns, closes, frees the trigger holders
  // and leaves the thread's list last.
  ~TMeridDB_Connection() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override;

  // --- Published ---
  const std::string& DBDName() const { return dbdName_; }
  void SetDBDName(const std::string& Value) { dbdName_ = Value; }
  bool MainDatabase() const { return mainDatabase_; }
  void SetMainDatabase(bool Value) { mainDatabase_ = Value; }
  const std::string& ProjectName() const { return projectName_; }
  void SetProjectName(const std::string& Value) { projectName_ = Value; }

  // The open database; nil while closed.
  TSubd* DBMS() const { return fDBMS_; }
  void SetUserName(const std::string& Value) { userName_ = Value; }
  bool Aborted() const { return aborted_; }
  // The ids of the open levels, innermost last.
  const std::vector<int16_t>& TransactionIds() const { return transIds_; }

  // The engine wait of the next start, in the network configuration's
  // transaction units; back to 15 after every start.
  uint16_t NextTransactionTimeout = kDefaultTransactionTimeout;
  void SetDefaultNextTransactionTimeout() { NextTransactionTimeout = kDefaultTransactionTimeout; }

  // --- IMeridConnection ---
  // A new closed TMeridDB_Table of this connection owned by Owner.
  TDataSet* CreateDataSet(TComponent* Owner, bool FullAccessRights) override;
  bool FindRecByKey(const std::string& TableName, const std::string& KeyField, const void* Key,
                    const std::vector<std::string>& Fields, tSimTable*& Table,
                    bool SkipAccessCheck) override;
  bool IsTBDSubSchema(TSubSchema* SubSchema) override;
  std::string UserName() override { return userName_; }
  // Both: a contract failure while closed.
  ComPtr<IDBSchemaSpec> GetDBSchemaSpec() override;
  TObject* GetDBSchemaSpecObject() override;
  TAuthorization* GetAuthorization() override { return authorization_; }
  bool FieldIsNull(TField* Field) override;
  bool IsPerformingAsyncRequest() override { return false; }
  std::string GetSchema() override { return std::string(); }
  void SetSchema(const std::string&) override {}
  // An engine or text table described in the open database has its head
  // file there; other kinds and undescribed names count as present.
  bool TableIsPresent(const std::string& TableName) override;

  // A new TMeridDB_Table of the table owned by the connection, opened when
  // asked; freed again when anything fails.
  TMeridDB_Table* OpenDataSet(const std::string& TableName, bool Open);

  // An engine transaction over the tables; its 16-bit id. Raises
  // EMeridDB_Connection_ActiveRequired while closed.
  int16_t Transaction(const std::vector<std::string>& TableNames);
  using TMeridConnection::Commit;
  // The data layer's commit of the id (the tables notified) and rollback.
  void Commit(int16_t Id);
  void RollBack(int16_t Id);

  // Installs Handler for "K7MPXUGIW" on the table's trigger holder.
  void RegisterTrigger(const std::string& TableName, const TComEventHandler& Handler);
  // The trigger holder of the table (names compare without case); FindProps
  // gives nil when there is none, GetProps makes it.
  TSBaseClass* FindProps(const std::string& TableName) const;
  TSBaseClass* GetProps(const std::string& TableName);

  void PrepareDataChange(TDataSet* DataSet, TMeridDB_DataChange_Operation Operation);
  void CommitDataChange(TDataSet* DataSet, TMeridDB_DataChange_Operation Operation);

  void PhysConnection_Connect() override;
  void PhysConnection_Disconnect() override;
  void DoBeginTransaction(const std::vector<std::string>& Tables) override;
  void DoFinishTransaction(TFinishTransactionMode Mode) override;
  bool KeepsLevelAfterFailedCommit() const override {
    return transIds_.size() >= TransactionLevel();
  }

 private:
  static void DefaultOpen(void* self, TComEvent& event);
  static void DefaultClose(void* self, TComEvent& event);
  static void hnd_ExtractConnection(void* self, TComEvent& event);
  static void DefaultPrepare(void* self, TComEvent& event);
  static void DefaultCommit(void* self, TComEvent& event);
  static void DefaultTableTrigger(void* self, TComEvent& event);
  static void DefaultKeys(void* self, TComEvent& event);
  void OpenConnection();
  void OpenDatabase();
  void CloseDatabase();
  void ReportUnclosedDataSets();

  std::string dbdName_;
  std::string projectName_;
  std::string userName_;
  bool mainDatabase_ = false;
  bool aborted_ = false;
  TSubd* fDBMS_ = nullptr;
  TAuthorization* authorization_ = nullptr;
  std::vector<int16_t> transIds_;
  Owned<TStringList> triggerHolders_;  // sorted, case-insensitive
};

// The thread's connections in creation order; nil while it has none.
const std::vector<TMeridDB_Connection*>* GetConnections();
// The first connection of the thread that opens the main database; nil when
// none does.
TMeridDB_Connection* GetMainDataBaseConnection();
// Through "C9EKDZ8UV"; false for a nil object or when none is found.
bool TryExtracTMeridDB_Connection(TObject* Object, TMeridDB_Connection*& Connection);
// The same; raises ECantExtract with _SCantExtractConnection when none.
TMeridDB_Connection* ExtracTMeridDB_Connection(TObject* Object);
// Datasets found still owned by a connection when it was destroyed, in the
// whole process.
int UnreleasedDataSetCount();
