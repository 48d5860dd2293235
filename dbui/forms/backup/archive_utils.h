// What the rest of the program calls to back up or restore a database: a
// whole backup with its log, settings, progress and clean-up; a restore; a
// listing; the variants that ask the user first; and the hand-over to the
// outside archiver program "mdba" when it is installed beside the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/object.h"

class TMeridDB_Connection;
class TStringList;

// Application-wide, when a backup starts (TEvent_ArchivationStarted).
inline constexpr std::string_view kEvArchivationStarted = "6IFNRHXPD";
struct TEvent_ArchivationStarted {
  TMeridDB_Connection* Connection = nullptr;
  bool Background = false;  // the outside archiver program was started
};
// Application-wide: edit the backup defaults (TEvent_Archivation_EditDefaults);
// the default handler shows the defaults dialog and stores what it accepts.
inline constexpr std::string_view kEvArchivationEditDefaults = "1GGXPD8F5";
struct TEvent_Archivation_EditDefaults {
  TMeridDB_Connection* Connection = nullptr;
  bool Accepted = false;
  std::string DefaultPath;
  int32_t Method = 0;
  std::string VolumeSize;
};

inline constexpr char kOutsideArchiverName[] = "mdba";

// The backup. A relative FileName is taken from the current folder. Raises
// when it cannot start (the folder not writable, the backup log held by
// another station), after recording the failed start; any later failure is
// logged and recorded, not raised. Returns the result message (empty after
// a failure other than a cancel) and fills Errors with the files it could
// not take. Method is 0..3.
std::string ArchivateDB(TMeridDB_Connection* Connection, const std::string& FileName, int64_t VolumeSize,
                        uint8_t Method, const std::string& Password, const std::string& FileListName,
                        const std::vector<std::string>& FileMasks, std::string& Errors, bool Console);
// The restore; every failure is raised.
void ExtractDB(const std::string& FileName, const std::string& TargetFolder, const std::string& Password,
               const std::string& ItemListFileName, const std::vector<std::string>& Items, bool Console);
// The listing of an archive (the file of any of its volumes).
Owned<TStringList> ListArchive(const std::string& FileName, const std::string& Password, bool Verbose);

void ArchivateDBWithOptsDlg(TMeridDB_Connection* Connection);
void ExtractDBWithOptsDlg(TMeridDB_Connection* Connection);
bool EditDefaultArchivationOptions(TMeridDB_Connection* Connection);
// Asks Question (with a note when a backup was made recently): Yes backs up
// and goes on, No goes on, Cancel stops.
bool ArchivateIfNeededAndContinue(TMeridDB_Connection* Connection, const std::string& Question);
// In the outside archiver program when it is installed, else with the dialog.
void StartBackGroundArchivation(TMeridDB_Connection* Connection);
// The same for a restore; Connection may be nil (nobody logged in).
void StartBackgroundExtraction(TMeridDB_Connection* Connection);
void NotifyArchivationStarted(TMeridDB_Connection* Connection, bool Background);
// The outside archiver program's full name ("" when it is not installed).
std::string OutsideArchiverFileName();
