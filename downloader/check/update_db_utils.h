// The update downloader's side of the database: it opens the database of a
// database folder (its schema file "kalo.kst") only to read the update date
// and to hand downloaded updates to the update or set-up program
// (app/update/update_handover.h), which ends this program.
#pragma once

#include <string>

#include "platform/rtl/object.h"

class TMeridDB_Connection;

inline constexpr char kUpdateSchemaFile[] = "kalo.kst";
// The station name of the data layer while the downloader has the database
// open, after the data layer's prefix character.
inline constexpr char kDownloaderStationName[] = "UPD_DWNLDR";
// The program folder of a database folder and the program in it.
inline constexpr char kDatabaseProgramFolder[] = "EXE";
inline constexpr char kDatabaseProgramFile[] = "kalo.exe";

// Starts the engine on DbDir's schema file in shared mode when none runs in
// this process (the database's own questions answered yes) and opens a
// connection on it; the caller closes it with CloseUpdateDatabase. Engine
// and connection failures pass on, with nothing left started.
TMeridDB_Connection* OpenUpdateDatabase(const std::string& DbDir);
// Frees the connection and shuts down the engine that OpenUpdateDatabase
// started; an engine that ran before is left running.
void CloseUpdateDatabase(TMeridDB_Connection* Connection);

// "general.update.date_time" of the database's settings, trimmed; empty
// when there is none. Opens and closes the database.
std::string ReadDatabaseUpdateDate(const std::string& DbDir);

// The packages of DownloadDir go to the update program of DbDir's program
// folder (InstallDownloadedUpdates).
void InstallDownloadedUpdatesFromDownloader(const std::string& DbDir,
                                            const std::string& DownloadDir,
                                            const std::string& DownloaderDir);
// DownloadDir's "setup.exe" runs as a full set-up (RunSetupUpdate).
void RunSetupFromDownloader(const std::string& DbDir, const std::string& DownloadDir,
                            const std::string& TempDir, const std::string& DownloaderDir);
