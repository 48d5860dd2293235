// The scans cleaner: scans of registrations ("REG_FILE") whose last change
// lies before a storage period, counted back from the registration date of
// the hundredth newest registration, are deleted and the table is packed.
// After a login an idle task looks, at most once per check period, whether
// a cleaning is recommended and shows a notice; the cleaning runs with the
// engine in exclusive mode, and the engine is always back in shared mode
// afterwards, also when a step fails.
//
// Settings (SETTINGS):
//   "cleaner.scans.previous"       date-time of the last cleaning or of the
//                                  last check that found nothing to do
//   "cleaner.scans.check_period"   months between checks (6)
//   "cleaner.scans.storage_period" months scans are kept (18, at least 12)
//   "cleaner.scans.max_allowed"    MB of scan volumes that call for a
//                                  cleaning (2048)
//   "cleaner.scans.status"         "start", "finish" or "skip", the long date
//                                  and time and the workstation's description
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/rtl/date_time.h"

class TCustomConnection;
class TIdleAvoidProcessMessages;
class TMeridDB_Connection;

inline constexpr char kScansTable[] = "REG_FILE";
inline constexpr char kScansChangeDateField[] = "ДатаИзмен.";
inline constexpr char kScansPreviousKey[] = "cleaner.scans.previous";
inline constexpr char kScansCheckPeriodKey[] = "cleaner.scans.check_period";
inline constexpr char kScansStoragePeriodKey[] = "cleaner.scans.storage_period";
inline constexpr char kScansMaxAllowedKey[] = "cleaner.scans.max_allowed";
inline constexpr char kScansStatusKey[] = "cleaner.scans.status";
inline constexpr int32_t kDefaultScansCheckPeriod = 6;
inline constexpr int32_t kDefaultScansStoragePeriod = 18;
inline constexpr int32_t kMinScansStoragePeriod = 12;
inline constexpr int32_t kDefaultScansMaxAllowedMb = 2048;
inline constexpr int64_t kMegabyte = 1048576;
// The reference registration: this many newer ones stand before it.
inline constexpr int32_t kScansReferencePosition = 100;

// The stored storage period: 18 when absent; a value that is not a number
// is stored as 18, one below 12 as 12.
int32_t ReadScansStoragePeriod(TCustomConnection* Connection);
// "ДатаРегист" of the registration (not user-locked) at position 100 from
// the newest; none with 100 or fewer.
std::optional<TDateTime> GetScansReferenceDate(TCustomConnection* Connection);
// The reference date moved back by StoragePeriod months; none without one.
std::optional<TDateTime> GetScansCutoffDate(TCustomConnection* Connection, int32_t StoragePeriod);
// Total bytes of the table's binary-data volumes: the files in the table's
// folder named as the table with an extension ".K" and two hexadecimal
// digits, compared in upper case.
int64_t GetTableFilesSize(TMeridDB_Connection* Connection, const std::string& TableName);
// A reference date exists, the volumes hold at least "max_allowed" MB and
// scans changed before the stored period's cutoff exist.
bool IsScansCleaningRecommended(TMeridDB_Connection* Connection);
// Writes the status: Kind, a blank, the long date and time of Now, a blank
// and the workstation's description.
void WriteScansCleanerStatus(TCustomConnection* Connection, const char* Kind, TDateTime Now);

// A message box of the cleaner (text in the program's code page).
int ScansCleanerBox(const std::string& Text, int Flags);

// Closes all desktops and switches idle processing off, then in exclusive
// mode packs TableName, deletes its records changed before CutoffDate and
// packs it finally, with a progress window "Чистка сканов". The engine is
// reinstalled in shared mode once it was exclusive, and idle processing is
// on again, on every way out; a failing step passes on.
void CleanOldScans(TMeridDB_Connection* Connection, const std::string& TableName,
                   TDateTime CutoffDate);

// The idle task after a login: due when "previous" is absent or lies, moved
// by the check period, before Today's date; then the notice when a cleaning
// is recommended, else a recorded skip.
void CheckScansCleanerOnLogin(TCustomConnection* Connection, TDateTime Now = ::Now());

// The cleaning at the next idle pass outside message processing: status
// "start", CleanOldScans, then the chosen period, "previous" = now, status
// "finish" and the message of success. Frees itself after the run or with
// the connection. A failure leaves the "start" status and passes on.
class TIdleExecuteScansCleaner : public TSBaseClass {
  KALO_CLASS(TIdleExecuteScansCleaner, TSBaseClass)
 public:
  // Made with new; the caller keeps no reference.
  TIdleExecuteScansCleaner(TMeridDB_Connection* Connection, int32_t StoragePeriod,
                           TDateTime CutoffDate);
  void Execute();

  TMeridDB_Connection* Connection;
  int32_t StoragePeriod;
  TDateTime CutoffDate;

 protected:
  ~TIdleExecuteScansCleaner() override;

 private:
  void hnd_ConnectionFree(TComEvent& Event);
  TIdleAvoidProcessMessages* action_;  // owns this
};
