#include "dbui/datasets/mdb_connection.h"

#include <algorithm>
#include <set>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/records/access_category.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/sim_table.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/typinfo.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_fields.h"
#include "uiframework/shell/about_box.h"
#include "uiframework/shell/authorization.h"

KALO_PUBLISHED(TMeridDB_Connection) {
  p.Property("DBDName", &TMeridDB_Connection::DBDName, &TMeridDB_Connection::SetDBDName);
  p.Property("MainDatabase", &TMeridDB_Connection::MainDatabase,
             &TMeridDB_Connection::SetMainDatabase);
  p.Property("ProjectName", &TMeridDB_Connection::ProjectName,
             &TMeridDB_Connection::SetProjectName);
}

namespace {

// The thread's connections; made by the first, freed with the last.
thread_local std::vector<TMeridDB_Connection*>* tConnections = nullptr;
// Datasets that connections still owned when destroyed, process-wide.
int gUnreleasedDataSets = 0;

void Register(TMeridDB_Connection* connection) {
  if (tConnections == nullptr) tConnections = new std::vector<TMeridDB_Connection*>;
  tConnections->push_back(connection);
}

void Unregister(TMeridDB_Connection* connection) {
  if (tConnections == nullptr) return;
  std::erase(*tConnections, connection);
  if (!tConnections->empty()) return;
  delete tConnections;
  tConnections = nullptr;
}

// The .KST file of an open database.
std::string DescriptionFile(tASubd* db) {
  TSchemaDef* schema = db->Schema();
  return AddBackSlash(schema->GetDataBasePath()) + schema->GetDataBaseName() + ".KST";
}

}  // namespace

TMeridDB_Connection::TMeridDB_Connection(TComponent* AOwner) : TMeridConnection(AOwner) {
  Register(this);
  InstallAppEventHandler(kEvExtractConnection, ProcToEventHandler(this, &hnd_ExtractConnection));
}

TMeridDB_Connection::~TMeridDB_Connection() {
  RemoveAppEventHandler(kEvExtractConnection, ProcToEventHandler(this, &hnd_ExtractConnection));
  ReportUnclosedDataSets();
  Destroying();
  LogFailureOf("Соединение с БД не закрыто", [&] { Close(); });
  if (triggerHolders_ != nullptr) {
    for (int i = 0; i < triggerHolders_->Count(); ++i) {
      TObject* holder = triggerHolders_->GetObject(i);
      FreeObject(holder);
    }
  }
  Unregister(this);
}

HRESULT TMeridDB_Connection::QueryInterface(const TGUID& iid, void** out) {
  if (iid == IMeridConnection::IID) return QueryInterfaceOf<IMeridConnection>(this, iid, out);
  return TMeridConnection::QueryInterface(iid, out);
}

void TMeridDB_Connection::ReportUnclosedDataSets() {
  std::set<std::string> seen;
  std::vector<std::string> tables;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* dataSet = As<TMeridDB_DataSet>(Components(i));
    if (dataSet == nullptr) continue;
    ++gUnreleasedDataSets;
    if (seen.insert(dataSet->TableName()).second) tables.push_back(dataSet->TableName());
  }
  if (tables.empty()) return;
  std::string name = fDBMS_ != nullptr ? fDBMS_->Schema()->GetDataBaseName() : dbdName_;
  LogMessage(Format(_SUnclosedDataSets, name.c_str()));
  for (const std::string& table : tables) LogMessage("  " + table);
}

// --- Open and close ---

void TMeridDB_Connection::PhysConnection_Connect() {
  SendEventEx(this, kEvOpenConnection, nullptr, ProcToEventHandler(this, &DefaultOpen));
}

void TMeridDB_Connection::PhysConnection_Disconnect() {
  SendEventEx(this, kEvCloseConnection, nullptr, ProcToEventHandler(this, &DefaultClose));
}

void TMeridDB_Connection::DefaultOpen(void* self, TComEvent&) {
  static_cast<TMeridDB_Connection*>(self)->OpenConnection();
}

void TMeridDB_Connection::DefaultClose(void* self, TComEvent&) {
  static_cast<TMeridDB_Connection*>(self)->CloseDatabase();
}

void TMeridDB_Connection::OpenConnection() {
  if (fDBMS_ != nullptr) return;
  if (dbdName_.empty()) throw EMeridDB_Connection_NoDBDSpecified(_SNoDBDSpecified);
  if (!SFileExistsE(dbdName_)) {
    throw EMeridDB_Connection_CantFindDBD(Format(_SCantFindDBD, dbdName_.c_str()));
  }
  // Stays forbidden when the open fails: the program is not usable then.
  EnableAboutBox(false);
  try {
    OpenDatabase();
  } catch (Exception& e) {
    if (RemovableException(e)) e.SetMessage(e.Message() + "\r\n\r\n" + _SConnectionAdvice);
    throw;
  }
  if (mainDatabase_) authorization_ = CreateAuthorization(this);
  EnableAboutBox(true);
}

void TMeridDB_Connection::OpenDatabase() {
  // Only an engine started here may be stopped here: another connection of
  // the thread may be working on it.
  const bool started = !IsKsInstalled();
  if (started) ksInstall(dbdName_);
  if (PDBApp != nullptr) {
    for (tASubd* db : PDBApp->Databases()) {
      if (!SameFile(DescriptionFile(db), dbdName_)) continue;
      fDBMS_ = As<TSubd>(db);
      if (fDBMS_ != nullptr) return;
    }
  }
  fDBMS_ = ProjectOpen(dbdName_, mainDatabase_, projectName_);
  if (fDBMS_ != nullptr) return;
  if (started) ksUnInstall();
  throw ELog(EError(projectName_.empty()
                        ? Format(_SCantOpenDB, dbdName_.c_str())
                        : Format(_SCantOpenProject, dbdName_.c_str(), projectName_.c_str())),
             1);
}

void TMeridDB_Connection::CloseDatabase() {
  if (fDBMS_ == nullptr) return;
  bool shared = false;
  for (TMeridDB_Connection* other : *GetConnections()) {
    shared = shared || (other != this && other->fDBMS_ == fDBMS_);
  }
  TSubd* db = fDBMS_;
  fDBMS_ = nullptr;
  if (authorization_ != nullptr) FreeAndNil(authorization_);
  if (!shared) FreeObject(db);
}

void TMeridDB_Connection::hnd_ExtractConnection(void* self, TComEvent& event) {
  auto* connection = static_cast<TMeridDB_Connection*>(self);
  auto* data = static_cast<tEvent_ExtractConnection*>(event.Data);
  TSubd* db = connection->fDBMS_;
  // A connection is its own: several connections may share one database
  // object, and only the connection itself names which of them is meant.
  if (data->Object != connection &&
      (db == nullptr || (data->Object != db && data->Object != db->Schema()))) {
    return;
  }
  data->Connection = connection;
  event.Handled = true;
}

// --- IMeridConnection ---

TDataSet* TMeridDB_Connection::CreateDataSet(TComponent* Owner, bool FullAccessRights) {
  auto* table = new TMeridDB_Table(Owner);
  table->SetConnection(this);
  table->SetFullAccessRights(FullAccessRights);
  return table;
}

TMeridDB_Table* TMeridDB_Connection::OpenDataSet(const std::string& TableName, bool Open) {
  Owned<TMeridDB_Table> table(static_cast<TMeridDB_Table*>(CreateDataSet(this, false)));
  table->SetTableName(TableName);
  if (Open) table->Open();
  return table.release();
}

bool TMeridDB_Connection::FindRecByKey(const std::string& TableName, const std::string& KeyField,
                                       const void* Key, const std::vector<std::string>&,
                                       tSimTable*& Table, bool SkipAccessCheck) {
  Table = nullptr;
  Contract(fDBMS_ != nullptr, _SDBNotInitialized);
  if (::GetRecByKey(fDBMS_, TableName, KeyField, Key, Table) <= 0 || Table == nullptr) {
    FreeAndNil(Table);
    return false;
  }
  try {
    if (SkipAccessCheck || !NeedAccessCategoryRestrict(Table->Record()) ||
        CheckAccessCategory(Table->Record())) {
      return true;
    }
  } catch (...) {
    FreeAndNil(Table);
    throw;
  }
  FreeAndNil(Table);
  return false;
}

bool TMeridDB_Connection::IsTBDSubSchema(TSubSchema* SubSchema) { return IsTBDTable(SubSchema); }

bool TMeridDB_Connection::FieldIsNull(TField* Field) { return SFieldIsNull(Field); }

bool TMeridDB_Connection::TableIsPresent(const std::string& TableName) {
  TSchemaDef* schema = fDBMS_ != nullptr ? fDBMS_->Schema() : nullptr;
  TSubSchema* table = schema != nullptr ? schema->FindSubSchemaAddr(TableName) : nullptr;
  if (table == nullptr || (!IsEngineKind(table) && table->GetSubSchemaKind() != kSubKindTvs))
    return true;
  return ExistTable(true, table);
}

TObject* TMeridDB_Connection::GetDBSchemaSpecObject() {
  Contract(fDBMS_ != nullptr, _SDBNotInitialized);
  return fDBMS_->Schema();
}

ComPtr<IDBSchemaSpec> TMeridDB_Connection::GetDBSchemaSpec() {
  Contract(fDBMS_ != nullptr, _SDBNotInitialized);
  return ComPtr<IDBSchemaSpec>(fDBMS_->Schema());
}

// --- Transactions ---

int16_t TMeridDB_Connection::Transaction(const std::vector<std::string>& TableNames) {
  if (fDBMS_ == nullptr) throw EMeridDB_Connection_ActiveRequired(_SActiveRequired);
  ClearTrans();
  for (const std::string& name : TableNames) AddTransSub(fDBMS_, name);
  SetTransTimeOut(NextTransactionTimeout);
  // The time-out is for one start only, whatever the start does.
  NextTransactionTimeout = kDefaultTransactionTimeout;
  int16_t id = 0;
  StartTransaction(id);
  return id;
}

void TMeridDB_Connection::Commit(int16_t Id) { ::Commit(Id, true); }

void TMeridDB_Connection::RollBack(int16_t Id) { ::RollBack(Id); }

void TMeridDB_Connection::DoBeginTransaction(const std::vector<std::string>& Tables) {
  if (aborted_) throw ELog(EError(_STransactionAborted), 1);
  transIds_.push_back(Transaction(Tables));
}

void TMeridDB_Connection::DoFinishTransaction(TFinishTransactionMode Mode) {
  if (transIds_.empty()) {
    throw ELog(EError(Format(_SNoSuchTransaction, Mode == ftmCommit ? "завершения" : "отката")), 1);
  }
  if (Mode == ftmCommit && aborted_) throw ELog(EError(_STransactionAborted), 1);
  // Whatever the data layer does, this level is over: a failed commit has
  // rolled the engine transaction back already.
  const bool outermost = TransactionLevel() == 1;
  auto finish = [&] {
    transIds_.pop_back();
    if (outermost) aborted_ = false;
  };
  try {
    if (Mode == ftmCommit) {
      Commit(transIds_.back());
    } else {
      aborted_ = true;
      RollBack(transIds_.back());
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// --- Trigger holders and the data-change chain ---

TSBaseClass* TMeridDB_Connection::FindProps(const std::string& TableName) const {
  int at;
  if (triggerHolders_ == nullptr || !triggerHolders_->Find(TableName, at)) return nullptr;
  return static_cast<TSBaseClass*>(triggerHolders_->GetObject(at));
}

TSBaseClass* TMeridDB_Connection::GetProps(const std::string& TableName) {
  if (TSBaseClass* holder = FindProps(TableName)) return holder;
  if (triggerHolders_ == nullptr) {
    triggerHolders_ = MakeOwned<TStringList>();
    triggerHolders_->SetSorted(true);
    triggerHolders_->SetCaseSensitive(false);
    triggerHolders_->SetDuplicates(dupError);
  }
  auto* holder = new TSBaseClass;
  triggerHolders_->AddObject(TableName, holder);
  return holder;
}

void TMeridDB_Connection::RegisterTrigger(const std::string& TableName,
                                          const TComEventHandler& Handler) {
  InstallEventHandler(GetProps(TableName), kEvEngineTableTrigger, Handler);
}

void TMeridDB_Connection::PrepareDataChange(TDataSet* DataSet,
                                            TMeridDB_DataChange_Operation Operation) {
  TEvent_MeridDB_DataChange data{DataSet, Operation};
  SendEventEx(this, kEvPrepareDataChange, &data, ProcToEventHandler(this, &DefaultPrepare));
}

void TMeridDB_Connection::CommitDataChange(TDataSet* DataSet,
                                           TMeridDB_DataChange_Operation Operation) {
  TEvent_MeridDB_DataChange data{DataSet, Operation};
  SendEventEx(this, kEvCommitDataChange, &data, ProcToEventHandler(this, &DefaultCommit));
}

void TMeridDB_Connection::DefaultPrepare(void*, TComEvent& event) {
  SendAppDataChangeEvent(kEvAppPrepareDataChange, event.Data);
}

void TMeridDB_Connection::DefaultCommit(void* self, TComEvent& event) {
  auto* connection = static_cast<TMeridDB_Connection*>(self);
  auto* data = static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  TSBaseClass* holder = connection->FindProps(::GetTableName(static_cast<TObject*>(data->DataSet)));
  SendEventEx(holder, kEvEngineTableTrigger, data, ProcToEventHandler(self, &DefaultTableTrigger));
}

void TMeridDB_Connection::DefaultTableTrigger(void* self, TComEvent& event) {
  SendEventEx(static_cast<TMeridDB_Connection*>(self), kEvKeysDataChange, event.Data,
              ProcToEventHandler(self, &DefaultKeys));
}

void TMeridDB_Connection::DefaultKeys(void*, TComEvent& event) {
  SendAppDataChangeEvent(kEvExecDataChange, event.Data);
}

// --- Free routines ---

const std::vector<TMeridDB_Connection*>* GetConnections() { return tConnections; }

TMeridDB_Connection* GetMainDataBaseConnection() {
  if (tConnections == nullptr) return nullptr;
  for (TMeridDB_Connection* c : *tConnections) {
    if (c->MainDatabase()) return c;
  }
  return nullptr;
}

int UnreleasedDataSetCount() { return gUnreleasedDataSets; }
