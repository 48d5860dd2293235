// The program's own Python module "KaloPythonUtils", through which the
// outside export package reaches the hotel's registrations: the selections
// of foreign guests' and Russian citizens' registrations for an export
// period, the notification number the state system gave a registration, and
// a registration's document scans packed for sending.
//
// Functions (argument format; result):
//   SelectFromRegistryForExport ("iiiii": type, date from, time from, date
//     to, time to; a table of "REGISTRY"), types 2, 3 and 5;
//   SetRegistryNotificationNumber ("is": registration code, number; None);
//   SelectFromRegRFForExport ("iiii": the period; a table of "REG_RF");
//   GetRegistryScansFromDataBase ("Osiis": progress, progress text prefix,
//     registration code, document type code, temporary folder; a tuple of
//     the list of (file name, MIME type) and an error text, see
//     GetRegistryScans: scan problems are no exceptions).
// Dates and times are the system's day numbers and seconds of the day. A
// failure, or a wrong argument list, raises RuntimeError whose text starts
// with "<function name>:".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "descriptions/python/py_registry.h"

class TCustomConnection;
class tBatchModify;
class tProgress;

// The stored requests of the selections, in the program's resources.
inline constexpr char kExportRegistrationsRequest[] = "{4584D719-79E9-4D6A-938C-C4D090B046EB}";
inline constexpr char kExportDeparturesRequest[] = "{4CDF9373-EFC9-42B2-839F-5805F5337790}";
// Departures when registrations are imported back in mode 2.
inline constexpr char kExportDeparturesMode2Request[] = "{434EFFBF-83BC-4A46-9278-4095A394AF00}";
inline constexpr char kExportCorrectionsRequest[] = "{D4B78B37-5739-444E-AE4B-5D35CCC23053}";
inline constexpr char kExportRussianRegistrationsRequest[] =
    "{2879789D-7815-4240-90EF-D406A9719076}";

// The registration of the module with the Python host ("Pyton" is the name
// the program's binding has always had).
class TSPyKaloPytonUtilsRegistration : public TSPyBuiltModule {
  KALO_CLASS(TSPyKaloPytonUtilsRegistration, TSPyBuiltModule)
 public:
  TSPyKaloPytonUtilsRegistration();
};

// Adds the registration to the host's list once (also when the library
// loads, so every interpreter of the program has the module).
void RegisterKaloPythonUtils();

// The stored request of a registration export type: 2, 3 (by the default
// import mode of the program settings: exactly 2 picks the mode-2 request)
// and 5; another type raises EError
// "DoSelectFromRegistryForExport(<type>).GetReqId: неизвестный тип выгрузки.".
std::string RegistryExportRequestId(TCustomConnection* Connection, int32_t ExportType);

// The scans of one registration's documents of one type, as the export
// sends them: downloaded into Folder, then packed (at most 10 scans merged
// into one file of at most 700,000 bytes, every further scan at most 128,000
// bytes), the files named from "scan_<code>_<type>_". On success Files holds
// (file name, MIME type) in the packer's order and Error is empty; a
// problem of the downloader or the packer leaves Files empty and Error its
// text. No scan at all: both empty.
struct TRegistryScans {
  std::vector<std::pair<std::string, std::string>> Files;
  std::string Error;
};
TRegistryScans GetRegistryScans(TCustomConnection* Connection, tProgress* Progress,
                                const std::string& ProgressTextPrefix, int32_t RegistryCode,
                                int32_t DocTypeCode, const std::string& Folder);

// Writes the notification number into every record the batch modifies; the
// batch's other handlers run first. Made with new, it frees itself with the
// batch.
class TBMHSetRegistryNotificationNumber : public TSBaseClass {
  KALO_CLASS(TBMHSetRegistryNotificationNumber, TSBaseClass)
 public:
  TBMHSetRegistryNotificationNumber(tBatchModify* Batch, std::string NotificationNumber);
  ~TBMHSetRegistryNotificationNumber() override;

 private:
  void hnd_Record(TComEvent& Event);
  void hnd_BatchFree(TComEvent& Event);

  tBatchModify* batch_;
  std::string number_;
};
