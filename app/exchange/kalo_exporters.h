// The program's two exporters in the guest domain's export pipeline: the
// hotel's own registration with the state system, and the notifications
// about the registrations of foreign guests and Russian citizens, one send
// per registered export type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guestdomain/export/prepared_exporter.h"

// Export type of the hotel's own registration; recorded in "PROTOCOL" only.
inline constexpr int32_t kHotelExportType = 1;

// The warning shown before the desktop of registrations without scans.
extern const char* const kNoScansMessage;
// That desktop, in the desktop storage folder.
inline constexpr char kNoScansDesktop[] = "NO_SCAN.WDS";

class THotelExporter : public TProtocoledExporterBase {
  KALO_CLASS(THotelExporter, TProtocoledExporterBase)
 public:
  THotelExporter(TMeridDB_Connection* Connection, TDateTime StartDateTime, tProgress* Progress);

  // The package command of the run; "ObjCount" and "ExportErrors" come back.
  std::string CommandText;

 protected:
  // Gives up unpacked sends, numbers the send, runs the command; when the
  // package reports objects, records the send in "PROTOCOL" and hands the
  // archive "hotel<start>.zip" to the folders, all in one transaction that a
  // failure rolls back before it passes on.
  void DoExecute() override;
  // Only type 1 (contract); 1.
  int32_t GetImportModeByExportType(int32_t ExportType) override;
  // The base's keys with an empty period.
  void PrepareContext() override;
};

class TKaloDataPreparedExporter : public TPreparedExporterBase {
  KALO_CLASS(TKaloDataPreparedExporter, TPreparedExporterBase)
 public:
  // The export and notification form modes come from the configuration
  // record ("РежимВыгр", "РежимФормПос"; 0 without one).
  TKaloDataPreparedExporter(TMeridDB_Connection* Connection, TDateTime StartDateTime,
                            tProgress* Progress);

  // Set by the foreign-guest registrations' send when the package skipped
  // registrations for want of scans.
  bool HasInvalidScans = false;

 protected:
  int32_t GetImportModeByExportType(int32_t ExportType) override;
  // The type's prepared and error tables, then "PRJ_PROT".
  std::vector<std::string> GetUsedTables(const TExportTerritoryDBConst& DBConst) override;
  int32_t ExportOneType(const std::string& Command, int32_t ExportType,
                        const TExportTerritoryDBConst& DBConst) override;
  // The base's walk; afterwards, when scans were missing, the warning and
  // the desktop of such registrations at the next idle pass.
  int32_t StartExecute() override;
  // Writes the notification's digest; a failure is logged there and the file
  // goes on as the package wrote it.
  void UpdateHash(const std::string& FileName) override;
};
