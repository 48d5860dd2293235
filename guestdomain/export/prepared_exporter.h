// The exporter of prepared notifications: for a period the export package
// writes one notification file per record for each registered export type;
// each send is protocolled in "PRJ_PROT", each exported or refused record in
// the type's prepared table (exactly one row per record and type marked as
// its last export), each refusal text in the type's error table, and every
// finished notification moves into EXPORT, where the packager takes it.
// The same exporter repeats an earlier packed send on request.
#pragma once

#include "guestdomain/export/exporter_base.h"

class TPreparedExporterBase : public TExporterBase {
  KALO_CLASS(TPreparedExporterBase, TExporterBase)
 public:
  // Reads OwnerId from the program settings.
  TPreparedExporterBase(TMeridDB_Connection* Connection, TDateTime StartDateTime,
                        tProgress* Progress);

  // Every older row of the record (same object key, same type) loses its
  // "last export" mark; the new row (in insert state, posted by the caller)
  // gets it.
  void MarkAsLastExport(TDataSet* NewRow, int32_t ExportType,
                        const TExportTerritoryDBConst& DBConst);

  std::string OwnerId;

 protected:
  void CalcNextSendNumber() override;
  int32_t AppendProtocol(int32_t ExportType, int32_t SendNumber, int64_t FileSize,
                         const TExportDates& Dates) override;
  int32_t ProcessExportedRecord(int32_t ProtocolKey, int32_t Key, int32_t ExportType,
                                const TExportTerritoryDBConst& DBConst) override;
  int32_t ProcessExportError(int32_t ProtocolKey, int32_t Key, int32_t ExportType,
                             const std::string& Text,
                             const TExportTerritoryDBConst& DBConst) override;
  void DoExecute() override;
  // The tables a prepared send writes: "PRJ_PROT", the type's prepared and
  // error tables (a derived exporter adds its own).
  std::vector<std::string> GetUsedTables(const TExportTerritoryDBConst& DBConst) override;
  void PrepareContext() override;
  void PrepareExecute() override;
  void FillProtocolData(TDataSet* DataSet, int32_t ExportType, int32_t SendNumber, int64_t FileSize,
                        const TExportDates& Dates) override;

  // Runs Command for one type (see StartExecute) and protocols the result:
  // the progress text, NextSendNumber, the command, then LockExportedRecords
  // with "ExportedTable" and "ExportErrors"; the number of exported plus
  // refused records.
  virtual int32_t ExportOneType(const std::string& Command, int32_t ExportType,
                                const TExportTerritoryDBConst& DBConst) = 0;
  // Each registered type in order with CommandFormat filled with its name
  // and "True" only for the last type when nothing was handled before.
  virtual int32_t StartExecute();
  virtual int32_t RepeatExecute();
  // Writes a digest into the notification; nothing here.
  virtual void UpdateHash(const std::string& FileName);
};
