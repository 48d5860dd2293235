// The export of notifications to the state registration system: the run's
// periods and parameters, the package-wide settings that the main program
// fills at start, the names of the files a run produces, the checks made
// before a run and the copier that hands finished files to the folders that
// the packager, the signer and the web sender watch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "guestdomain/export/export_types.h"
#include "platform/rtl/date_time.h"

// The period of an export.
struct TExportDates {
  TDateTime LoDate = 0;  // first day
  TDateTime HiDate = 0;  // last day
  TDateTime LoTime = 0;  // time of day the period starts
  TDateTime HiTime = 0;  // time of day it ends
};

// The day of a date-time (its time of day cut off) and its time of day: the
// period's and the protocols' date and time fields hold them apart.
inline TDateTime DatePartOf(TDateTime Value) {
  return static_cast<double>(static_cast<int64_t>(Value));
}
inline TDateTime TimePartOf(TDateTime Value) { return Value - DatePartOf(Value); }

struct TExportToTerritoryParams {
  TExportDates Dates;
  int32_t ProtocolIdToRepeat = 0;  // "КодПроток" of a packed send to repeat; 0: a new export
  int32_t ExportTypeToRepeat = 0;  // that send's export type
};

// Set by the main program before any export; empty until then.
extern std::string global_PythonExportTerritoryPackageName;
extern std::string global_PythonMinExportTerritoryPackageVersion;
// Files that must lie in the installed program folder (PythonPackageDirectory).
extern std::vector<std::string> global_PythonFilesNeededForExportToTerritory;
// The folder of finished notifications, with its trailing delimiter.
extern std::string global_PythonExportTerritoryDir;
// The folder of the package's files; empty (the default) is the installed
// program's own folder. Test runs point it at their own folder.
extern std::string global_PythonExportTerritoryProgramDir;

// The installed program folder with its trailing delimiter: where the export
// package's files are looked for and the one search-path entry for them.
std::string PythonPackageDirectory();
// The Python working folder "TEMP/EXP_TEMP/" of the data root, created.
std::string GetPythonTempDirectory();
// The working folder of the run started at Start, with its delimiter.
std::string ExportRunDirectory(TDateTime Start);
// The full name of the export log "EXP_TER.TXT" of the data root.
std::string ExportLogFileName();

// Raises EError "Ошибка инициализации экспорта:\r\n" + one
// "Файл <folder><name> не найден\r\n" line per missing file, logged.
void CheckPythonSupported();

// Prefix + Time + "W" + Key + "W" + (A, or "#" for 0) + "W" + OwnerId + "W" + ".xml".
std::string GenerateExportFileName(int32_t A, int32_t Key, const std::string& Time,
                                   const std::string& OwnerId,
                                   const TExportTerritoryDBConst& DBConst);
// Prefix + Time + "W" + Number + ".zip".
std::string GenerateExportArchiveName(int32_t Number, const std::string& Time,
                                      const TExportTerritoryDBConst& DBConst);

// Raises ESException with the text that tells the user which side is too
// old: the package (PackageTooOld) or the program.
[[noreturn]] void RaiseVersionError(bool PackageTooOld, const std::string& PackageVersion,
                                    const std::string& ExeVersion,
                                    const std::string& ProgramVersion,
                                    const std::string& MinPackageVersion);
// The handshake: the package must be at least the minimum version and must
// not require a program newer than ProgramVersion.
void CheckExportPackageVersion(const std::string& PackageVersion, const std::string& ExeVersion,
                               const std::string& ProgramVersion);

// Hands the files of one run to the folders of the data root. Every copy is
// written under a ".tmp" name and renamed when whole, so a watching program
// never sees a partial file.
class TExportedFileCopier : public TSBaseClass {
  KALO_CLASS(TExportedFileCopier, TSBaseClass)
 public:
  // Creates EXP_SAVE, EXP_OUT and EXPORT.
  explicit TExportedFileCopier(const std::string& SourceDir);

  // Moves SourceDir + Name into EXPORT.
  virtual void ProcessFile(const std::string& Name);
  // Copies FileName into EXP_SAVE and EXP_OUT and deletes it; on failure the
  // copies made are deleted and the error passes on.
  virtual void ProcessArchive(const std::string& FileName);
  const std::string& GetDestinationDirectory() const { return OutDir; }

  std::string SourceDir;
  std::string ExportDir;
  std::string SaveDir;
  std::string OutDir;
};
