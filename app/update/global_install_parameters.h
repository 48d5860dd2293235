// The shared settings of a database folder, "globals.db", through which the
// program on every workstation, the update downloader and the installation
// programs meet, and two small helpers of the automatic update.
//
// "globals.db" lies in the database folder (the folder of the schema file);
// it is the parameter store's SQLite table "SETTINGS" (id, param_value; see
// uiframework/datasets/params_storage.h). Every accessor opens the file,
// runs one statement and closes it again, so that the programs of all
// workstations take turns on it; a write is one transaction. Times are kept
// as "dd/mm/yyyy hh:mm:ss" (UpdateTimeText).
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/object.h"
#include "uiframework/datasets/params_storage.h"

class TCustomConnection;
class TMeridDB_Connection;

// The keys, with who writes them.
// Downloader: its installation's GUID and computer name.
inline constexpr char kGlobalUpdaterId[] = "updater.id";
inline constexpr char kGlobalUpdaterHome[] = "updater.home";
// Downloader: when a check began, and when one last listed the source whole.
inline constexpr char kGlobalCheckDateTime[] = "updater.check_date_time";
inline constexpr char kGlobalSuccessCheckDateTime[] = "updater.success_check_date_time";
// Downloader: the newest update date of the last check that downloaded
// something (as its descriptors write it) and that check's download folder.
inline constexpr char kGlobalDownloadedMaxDateTime[] = "updater.downloaded.max_date_time";
inline constexpr char kGlobalDownloadedDir[] = "updater.downloaded.dir";
// Installation program: when the downloader was installed, and "local" when
// the program that reads it may install updates itself.
inline constexpr char kGlobalInstallDateTime[] = "updater.install_date_time";
inline constexpr char kGlobalInstallType[] = "install.type";
// Program: the first warning that downloaded updates cannot be installed;
// empty when there is none.
inline constexpr char kGlobalHasUpdatesMessageFirstDateTime[] =
    "general.has_updates_message_first_date_time";

// Failures of the three accessors: the file, then the store's own text.
inline constexpr char _SGlobalsDbDamaged[] =
    "Файл общих параметров \"%s\" поврежден или недоступен.\r\n%s";

// The failures of the accessors below.
class EGlobalsFileError : public EError {
  KALO_EXCEPTION(EGlobalsFileError, EError)
 public:
  using EError::EError;
};

// The database folder of Connection's schema file, in canonical form, with a
// trailing "/": where its globals.db lies.
std::string DatabaseFolder(TMeridDB_Connection* Connection);

// The store of DbDir + "/globals.db", created with an empty table when
// missing; the caller owns it. A file that cannot be opened or is not a
// database raises EGlobalsFileError with _SGlobalsDbDamaged.
Owned<tAParamsStorage> OpenGlobalParams(const std::string& DbDir);
// Opens, inserts or updates Key (an empty Value stays a present, empty
// text), closes. Failures raise EGlobalsFileError with _SGlobalsDbDamaged.
void WriteGlobalParam(const std::string& DbDir, const std::string& Key, const std::string& Value);
// Opens, reads (empty when the key is absent), closes. Failures raise
// EGlobalsFileError with _SGlobalsDbDamaged.
std::string ReadGlobalParam(const std::string& DbDir, const std::string& Key);

// The database's own setting Key, trimmed; empty when there is no row.
// Database errors pass on.
std::string ReadSettingText(TCustomConnection* Connection, const std::string& Key);

// One line in the program log: the current time as "dd/mm/yyyy hh:mm:ss: "
// and Text.
void LogUpdateLine(const std::string& Text);

// The time form of globals.db and the download log ("dd/mm/yyyy hh:mm:ss"),
// and the reading of times and dates in the update's files and settings, as
// the workstation reads date texts ("d.m.yyyy", "/" or "-" between the parts,
// a time after the date); false for any other text.
std::string UpdateTimeText(TDateTime Value);
bool TryUpdateTimeText(const std::string& Text, TDateTime& Value);
