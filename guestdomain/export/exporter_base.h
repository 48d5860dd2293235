// The exporters of notifications to the state system. One object serves one
// run: it prepares a Python context with the dictionary "ExportParams",
// checks the outside export package's version, lets the package write the
// notification files, and protocols every send in the database, one
// transaction per send, moving the files to the folders of the data root.
//
// TExporterBase holds the run and the Python protocol; TProtocoledExporterBase
// numbers its sends per calendar year in "PROTOCOL".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/bus/sbase_class.h"
#include "guestdomain/export/export_territory.h"

class TMeridDB_Connection;
class TDataSet;
class TPEContext;
class tProgress;
typedef struct _object PyObject;

class TExporterBase : public TSBaseClass {
  KALO_CLASS(TExporterBase, TSBaseClass)
 public:
  // Connection and Progress are not owned; Progress may be nil.
  TExporterBase(TMeridDB_Connection* Connection, TDateTime StartDateTime, tProgress* Progress);
  ~TExporterBase() override;

  void SetExportParameters(const TExportToTerritoryParams& Value) { Params = Value; }
  // Makes the run's working folder, prepares the context, shakes hands with
  // the package and runs DoExecute. "ExportParams" is released in any case.
  void Execute();
  // Stores the value (converted) under Key in "ExportParams".
  void SetParameterValue(const char* Key, const Variant& Value);
  // CalcNextSendNumber, then "SendNumber" in "ExportParams".
  void NextSendNumber();
  // StartDateTime as "yyyymmddhhnnss".
  std::string GetStartExportDateTimeString() const;
  // Every row of the type's ProtocolTable for Key whose send has the type
  // loses its "last send" mark and gets the processing time when it has none.
  void MarkPreviousExportIfRepeated(int32_t Key, int32_t ExportType,
                                    const TExportTerritoryDBConst& DBConst);

  // Writes what the package reported: for each item (send number, (file
  // name, record keys)) of ExportedTable one transaction with the send's
  // protocol row, one row per record and, once, the errors. A failed send is
  // rolled back, its file deleted, the user told, and the next one written.
  // Errors left over (no send had records) get a transaction of their own.
  virtual void LockExportedRecords(PyObject* ExportedTable, PyObject* ExportErrors,
                                   int32_t ExportType, const TExportDates& Dates,
                                   const TExportTerritoryDBConst& DBConst);

  TMeridDB_Connection* Connection;
  std::unique_ptr<TPEContext> Context;
  PyObject* ExportParams = nullptr;
  int32_t SendNumber = 0;
  int32_t ExportMode = 0;
  int32_t SendMode = 0;
  tProgress* Progress;
  TDateTime StartDateTime;
  TExportToTerritoryParams Params;
  std::string ExportRootDir;
  std::string ExportDirName;
  std::string CommandFormat;
  Owned<TExportedFileCopier> FileCopier;

 protected:
  virtual void InstanceFileCopier();
  virtual void CalcNextSendNumber() = 0;
  // A new protocol row of the send; its key.
  virtual int32_t AppendProtocol(int32_t ExportType, int32_t SendNumber, int64_t FileSize,
                                 const TExportDates& Dates) = 0;
  virtual int32_t ProcessExportedRecord(int32_t ProtocolKey, int32_t Key, int32_t ExportType,
                                        const TExportTerritoryDBConst& DBConst) = 0;
  virtual int32_t ProcessExportError(int32_t ProtocolKey, int32_t Key, int32_t ExportType,
                                     const std::string& Text,
                                     const TExportTerritoryDBConst& DBConst);
  virtual void DoExecute() = 0;
  virtual int32_t GetImportModeByExportType(int32_t ExportType) = 0;
  // The tables that one send's transaction covers.
  virtual std::vector<std::string> GetUsedTables(const TExportTerritoryDBConst& DBConst);
  virtual void PrepareContext();
  virtual void PrepareExecute();
  virtual void FillProtocolData(TDataSet* DataSet, int32_t ExportType, int32_t SendNumber,
                                int64_t FileSize, const TExportDates& Dates);
  virtual void ProcessCreatedArchive(int32_t ExportType, const std::string& FileName);
  // Gives up the prepared sends not packed yet and their notifications.
  virtual void RemoveOldData();

  // The name from the context's namespace (a missing one raises).
  PyObject* Result(const char* Name) const;
  // A new row of Table filled by FillProtocolData and posted; its KeyField.
  int32_t PostProtocolRow(const std::string& Table, const std::string& KeyField, int32_t ExportType,
                          int32_t SendNumber, int64_t FileSize, const TExportDates& Dates);
  // A new row appended to the send's dataset of Table (opened when the
  // table is not one of the send's).
  TDataSet* AppendRow(const std::string& Table);
  // Whether Table (the type's protocol or prepared table) may hold rows of
  // the record Key. While a send is written the answer comes from the keys
  // read before its transaction and those written since: a select inside
  // the transaction reads every row the transaction wrote so far, so one
  // per record would make a send's cost grow with the square of its size.
  // Outside a send: always true (ask the table).
  bool MayHaveRowsOf(const std::string& Table, int32_t Key) const;
  // A row of Key was written into Table during the send.
  void NoteRowOf(const std::string& Table, int32_t Key);

 private:
  void WriteErrors(int32_t& ProtocolKey, PyObject* ExportErrors, int32_t ExportType,
                   const TExportDates& Dates, const TExportTerritoryDBConst& DBConst);
  void SetTimeout(int64_t Items);
  // Before a send's transaction: forgets the datasets of the previous send
  // and reads which records have rows in the protocol and prepared tables
  // (MayHaveRowsOf).
  void StartSend(const TExportTerritoryDBConst& DBConst);

  std::vector<std::pair<std::string, Owned<TDataSet>>> sendTables_;
  // Record keys of the send's protocol and prepared tables (see MayHaveRowsOf).
  std::map<std::string, std::unordered_set<int32_t>> keysWithRows_;
};

// Sends numbered per calendar year and protocolled in "PROTOCOL".
class TProtocoledExporterBase : public TExporterBase {
  KALO_CLASS(TProtocoledExporterBase, TExporterBase)
 public:
  using TExporterBase::TExporterBase;

 protected:
  void CalcNextSendNumber() override;
  int32_t AppendProtocol(int32_t ExportType, int32_t SendNumber, int64_t FileSize,
                         const TExportDates& Dates) override;
  int32_t ProcessExportedRecord(int32_t ProtocolKey, int32_t Key, int32_t ExportType,
                                const TExportTerritoryDBConst& DBConst) override;
  void FillProtocolData(TDataSet* DataSet, int32_t ExportType, int32_t SendNumber, int64_t FileSize,
                        const TExportDates& Dates) override;
};

// Makes the exporter of a run (the class the caller chose).
using TExporterClass =
    std::function<Owned<TExporterBase>(TMeridDB_Connection*, TDateTime, tProgress*)>;

// The export type of the send whose prepared row Row is ("PRJ_PROT" by
// "КодПрВыгр").
int32_t PreparedSendExportType(TMeridDB_Connection* Connection, TDataSet* Row);
