// The objects that connect table objects with the table descriptions and the
// engine:
// - `tASubd`, the base of a database object: one open database described by
//   a schema (owned), owning one table handler per opened table;
// - `tAHandler`, the base of a table handler: the single owner of what
//   belongs to one table in one open database (its records, its table
//   objects, and in the engine-bound handler its engine table);
// - `tDBMaster`, the process-wide list of open databases (`PDBApp`).
//
// Ownership runs PDBApp -> databases -> handlers -> table objects -> records
// and change images (masks 4, 20, 68, 12). Table and database names are
// compared by their first 8 characters without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dblayer/events.h"
#include "dblayer/tables/table.h"
#include "engine/ks.h"

class TSchemaDef;
class TSubSchema;
class tpSubSchemaField;
class tpSchemaField;
class tAHandler;

// Which table is this engine handle? (data: the handle; the answering
// handler replaces it with a pointer to its table name).
inline constexpr uint16_t kMsgWhichTable = 46742;
// May the closing of unused handlers try again? (no receiver answers it).
inline constexpr uint16_t kMsgCloseRetry = 46744;
// A table's handler is about to close; data: tEvent_CloseHandler.
struct tEvent_CloseHandler {
  TSubSchema* SubSchema = nullptr;
};

// The kinds of record writes a database's write guard is asked about.
enum TTableWriteKind : uint8_t { twkInput, twkChange, twkDeletion };
// Raises to refuse the write of Table's records of that kind.
using TTableWriteGuard = std::function<void(const std::string& Table, TTableWriteKind Kind)>;

class tASubd : public objlib::tMaster {
  KALO_CLASS(tASubd, objlib::tMaster)
 public:
  // Takes the schema; nil raises a logged EError.
  explicit tASubd(TSchemaDef* schema);
  // Frees the handlers, then the schema.
  ~tASubd() override;

  TSchemaDef* Schema() const { return schema_; }
  // The handler of the named table, made when needed; nil when there is
  // none (the concrete database opens the table).
  virtual tAHandler* SubSchemaOpen(const std::string& name) = 0;
  // False for an unknown table; otherwise closes its handler (when it has
  // one) and answers true.
  virtual bool SubSchemaClose(const std::string& name);
  tAHandler* GetHandlerIfExist(const std::string& name);
  // A new table object over all records, without / with read-ahead view;
  // nil when the table yields no handler.
  tTable* GetSubNotVirtTable(const std::string& name);
  tTable* GetSubTable(const std::string& name);
  // Frees the handlers nobody uses, down to CloseUnUsHanLimit of them.
  void CloseUnusedHandlers();
  int HandlerCount();

  // The guard is asked before the data layer writes records of a table of
  // this database, whatever road the write takes: a record added, changed
  // or deleted through a table object (datasets, the changer, scripts and
  // procedural modules all come here) and the batch operations' add, load
  // and modification. Empty: every write passes.
  void SetWriteGuard(TTableWriteGuard Guard) { writeGuard_ = std::move(Guard); }
  void CheckWrite(const std::string& Table, TTableWriteKind Kind) const {
    if (writeGuard_) writeGuard_(Table, Kind);
  }

 private:
  tAHandler* FirstUnusedHandler();

  TSchemaDef* schema_;
  TTableWriteGuard writeGuard_;
};

// CheckWrite of the database that owns Table, under the table's name;
// nothing for a table of no database.
void CheckTableWrite(tTable* Table, TTableWriteKind Kind);

class tAHandler : public objlib::tMaster {
  KALO_CLASS(tAHandler, objlib::tMaster)
 public:
  // A nil description raises a logged EError.
  explicit tAHandler(TSubSchema* table);
  ~tAHandler() override;

  TSubSchema* SubSchema() const { return table_; }
  bool InUse = false;

  virtual int32_t DataCount() = 0;
  // A new record laid out by the description (the caller owns it).
  virtual tIARecord* CreateRec();
  virtual tTable* GetTable() { return GetNotVirtTable(); }
  // InitTable over a new record; the table object becomes a subject here.
  virtual tTable* GetNotVirtTable();
  virtual tTable* InitTable(tIARecord* record) = 0;
  // The engine table, nil in the base.
  virtual tKsTable GetHandle() { return nullptr; }
  void DefaultHandler(objlib::tSMessage& message) override;

  tpSubSchemaField* GetPSubF(int n) const;
  tpSchemaField* GetPSchF(int n) const;
  std::string GetFileName() const;
  // Raises EKSException with the status and the file name (0 does nothing).
  void RaiseKsError(int32_t status) const;
  // True while the handler holds table objects.
  bool HasTables();

  // Merges a table object of the named table into `table` through its field
  // `tableField` equal to `subField` of the merged table; returns the merged
  // table object.
  tTable* fnMergePrimitive(tTable* table, int16_t tableField, int16_t subField,
                           const std::string& subName, const std::string& mergeName);
  tTable* MergePrimitive(tTable* table, const std::string& fieldName,
                         const std::string& subFieldName, const std::string& subName,
                         const std::string& mergeName);
  // Through the merged table's field of the same own name.
  tTable* Merge(tTable* table, const std::string& fieldName, const std::string& subName,
                const std::string& mergeName);
  tTable* Merge(tTable* table, int16_t field, const std::string& subName,
                const std::string& mergeName);

 private:
  TSubSchema* table_;
};

class tDBMaster : public objlib::tMaster {
  KALO_CLASS(tDBMaster, objlib::tMaster)
 public:
  tDBMaster() : objlib::tMaster(kMaskDBMaster) {}
  tASubd* GetSubdFromName(const std::string& name);
  TSchemaDef* GetSubdDefFromName(const std::string& name);
  // CloseUnusedHandlers of every open database.
  void CloseHandles();
  // The open databases in order.
  std::vector<tASubd*> Databases();
};

// The process's list of open databases, from the library's load to its end.
extern tDBMaster* PDBApp;
// How many handlers a database may keep while CloseUnusedHandlers runs (0:
// close every unused one); set only for an emergency close.
extern int32_t CloseUnUsHanLimit;
// The process's engine context; nil until the engine is first started.
extern tKsContextRef KestarService;

// The main open database: the answer of kEvGetMainSubd on the application
// list (the database layer answers it); nil when nobody does.
struct tEvent_GetMainSubd {
  tASubd* Subd = nullptr;
};
tASubd* GetMainSUBD();

// Announces the closing (kEvCloseSubSchemaHandler), then frees the table's
// handler in `db`.
void CloseSubSchemaHandler(tASubd* db, TSubSchema* table);
// A negative field number raises EDBException 15 naming the table and field.
void ExistField(const std::string& tableName, const std::string& fieldName, int32_t number);
// Closes every table handler of every open database (before an engine
// restart).
void CloseAllHandles();
// Runs `call` (an engine call for `self`) and, while the engine answers -60
// (too few handles), closes the unused handlers of every open database with
// a limit falling from 64 to 35 (one close round per attempt, `self` kept
// open meanwhile) and calls again. Returns the last status.
int16_t RetryWithEmergencyClose(tAHandler* self, const std::function<int16_t()>& call);
// Reports the objects left open in the databases (logged) and frees them;
// returns how many there were.
int ReportOpenObjects();
