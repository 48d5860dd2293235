// The export packager: after the outside signer has signed the notifications
// of the prepared sends (PRJ_PROT rows not processed yet), the packager lets
// the export package's packing module put each send's signed files into a
// ZIP archive, moves every archive (as Base64 text when the hotel's settings
// ask for it) into EXP_SAVE and EXP_OUT for the web sender, protocols each
// packed archive in PROTOCOL and PROT_OPT and each packed record in the
// type's protocol table, and sums the run up in a text for the signer.
//
// The packager runs in a process of its own (packager_run.h and the program
// kalo-packager); this file holds the exporter and its helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "guestdomain/export/exporter_base.h"

class tBatchModify;

// The database station name of the packager: the engine's utility-station
// prefix (a blank) and "PACKAGER".
inline constexpr char kPackagerStationName[] = " PACKAGER";

// The packager's debug mode (command-line word "debug"): PackagerDebugLog
// writes only while it is on.
extern bool global_PackagerDebugMode;
// "[<date and time>] <Text>" to the program log in debug mode.
void PackagerDebugLog(const std::string& Text);

// The Python dictionary of one send's packing as the package gives it back.
typedef struct _object PyObject;

class TExportTerritoryPackager : public TProtocoledExporterBase {
  KALO_CLASS(TExportTerritoryPackager, TProtocoledExporterBase)
 public:
  // Connection and Progress are not owned. SourceDir is the folder of the
  // signed notifications; StartTime the run's start (CreateTime).
  TExportTerritoryPackager(TMeridDB_Connection* Connection, tProgress* Progress,
                           const std::string& SourceDir, TDateTime StartTime);

  // Moves the notifications left in EXPORT into the error folder, marks
  // every unprocessed PRJ_PROT row processed and deletes the source
  // folder's notifications.
  void RemoveOldData() override;
  // Sums the run up (CollectPackagingResults first); empty when there is
  // nothing to tell (see the implementation for the four cases).
  std::string GetResultsForSigner(bool Succeeded);
  // ДатаВыгруз and ВремяВыгр equal to StartDateTime.
  std::string GetExportDateTimeReqStr() const;
  int32_t GetCountByReqStr(const std::string& Table, const std::string& Condition);
  // Stores "PrjProt", "SplitMode" and "SourceDirName", runs the packing
  // module and returns its "ResultDict" (borrowed from the context); a
  // missing name raises.
  PyObject* RunPackagingInPython(int32_t PrjProtKey);

  int32_t EnteredBy = 0;
  int32_t PrjProtId = 0;
  int32_t ExportedXMLCount = 0;
  int32_t FoundXMLCount = 0;
  int32_t PackedXMLCount = 0;
  int32_t NotPackedXMLCount = 0;
  int32_t ZipCount = 0;
  int32_t RepeatOf = 0;
  int32_t ImportMode = 0;
  int32_t ExportType = 0;
  std::string NotPackedDir;
  // Answer-type name to the number of packed records, in name order.
  std::map<std::string, int32_t> AnswerTypeCounts;
  TDateTime CreateTime;

 protected:
  void InstanceFileCopier() override;
  int32_t AppendProtocol(int32_t ExportType, int32_t SendNumber, int64_t FileSize,
                         const TExportDates& Dates) override;
  int32_t ProcessExportedRecord(int32_t ProtocolKey, int32_t Key, int32_t ExportType,
                                const TExportTerritoryDBConst& DBConst) override;
  void DoExecute() override;
  // The import mode of the current row; Type must be its export type.
  int32_t GetImportModeByExportType(int32_t Type) override;
  std::vector<std::string> GetUsedTables(const TExportTerritoryDBConst& DBConst) override;
  void FillProtocolData(TDataSet* DataSet, int32_t ExportType, int32_t SendNumber, int64_t FileSize,
                        const TExportDates& Dates) override;

  // The send of Row (positioned on a PRJ_PROT row) becomes the current one.
  virtual void ReadDataFromPrjProt(TDataSet* Row);
  virtual void CollectInitialData();
  virtual void CollectPackagingResults();

 private:
  // КтоВвел of the PROTOCOL row ProtocolKey := EnteredBy, written by a
  // batch modification that leaves the packager's own user out of it.
  void SetProtocolWhoEntered(int32_t ProtocolKey);
};

// Makes the packager of a run (TExportTerritoryPackager or a descendant).
using TPackagerClass = std::function<Owned<TExportTerritoryPackager>(
    TMeridDB_Connection* Connection, tProgress* Progress, const std::string& SourceDir,
    TDateTime StartTime)>;

// The copier of the packager: archives go into EXP_SAVE and EXP_OUT as they
// are or, with UseBase64, as "<archive>.b64" (the archive itself deleted).
class TExportedFileCopierWithLog : public TExportedFileCopier {
  KALO_CLASS(TExportedFileCopierWithLog, TExportedFileCopier)
 public:
  TExportedFileCopierWithLog(const std::string& SourceDir, bool UseBase64)
      : TExportedFileCopier(SourceDir), UseBase64(UseBase64) {}

  void ProcessArchive(const std::string& FileName) override;

  bool UseBase64;
};

// Sets КтоВвел := UserCode in every record its batch modification changes
// and marks the record's event handled; frees itself with the batch.
class TBMHSetProtocolWhoEntered : public TSBaseClass {
  KALO_CLASS(TBMHSetProtocolWhoEntered, TSBaseClass)
 public:
  TBMHSetProtocolWhoEntered(tBatchModify* BatchModify, int32_t UserCode);
  ~TBMHSetProtocolWhoEntered() override;

  tBatchModify* BatchModify;
  int32_t UserCode;

 private:
  void hnd_Record(TComEvent& event);
  int16_t field_ = 0;
};
