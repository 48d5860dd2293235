#include "guestdomain/export/export_territory.h"

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "guestdomain/common/file_utils.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/versions.h"

std::string global_PythonExportTerritoryPackageName;
std::string global_PythonMinExportTerritoryPackageVersion;
std::vector<std::string> global_PythonFilesNeededForExportToTerritory;
std::string global_PythonExportTerritoryDir;
std::string global_PythonExportTerritoryProgramDir;

namespace {
constexpr char kNewerRequired[] = " Требуется версия %s или более новая.";
}

std::string PythonPackageDirectory() {
  if (!global_PythonExportTerritoryProgramDir.empty()) {
    return AddBackSlash(global_PythonExportTerritoryProgramDir);
  }
  return ExtractFilePath(os::ProgramPath());
}

std::string GetPythonTempDirectory() { return InitializeStartSubDirectory("TEMP/EXP_TEMP"); }

std::string ExportRunDirectory(TDateTime Start) {
  return GetPythonTempDirectory() + FormatExportDateTimeString(Start) + "/";
}

std::string ExportLogFileName() { return ExchangeRoot() + "EXP_TER.TXT"; }

void CheckPythonSupported() {
  const std::string folder = PythonPackageDirectory();
  std::string lines;
  for (const std::string& name : global_PythonFilesNeededForExportToTerritory) {
    if (!SFileExistsE(folder + name)) {
      lines = Format("%sФайл %s%s не найден\r\n", lines.c_str(), folder.c_str(), name.c_str());
    }
  }
  if (!lines.empty()) throw ELog(EError("Ошибка инициализации экспорта:\r\n" + lines), 1);
}

std::string GenerateExportFileName(int32_t A, int32_t Key, const std::string& Time,
                                   const std::string& OwnerId,
                                   const TExportTerritoryDBConst& DBConst) {
  const std::string a = A == 0 ? std::string("#") : std::to_string(A);
  return Format("%s%sW%dW%sW%sW%s", DBConst.FilePrefix.c_str(), Time.c_str(), Key, a.c_str(),
                OwnerId.c_str(), ".xml");
}

std::string GenerateExportArchiveName(int32_t Number, const std::string& Time,
                                      const TExportTerritoryDBConst& DBConst) {
  return Format("%s%sW%d%s", DBConst.FilePrefix.c_str(), Time.c_str(), Number, ".zip");
}

void RaiseVersionError(bool PackageTooOld, const std::string& PackageVersion,
                       const std::string& ExeVersion, const std::string& ProgramVersion,
                       const std::string& MinPackageVersion) {
  const std::string project = ProjectVersionInfo().ProjectTitle;
  std::string package =
      Format("Версия подсистемы выгрузки данных в ППО «Территория»: %s.", PackageVersion.c_str());
  if (PackageTooOld) package += Format(kNewerRequired, MinPackageVersion.c_str());
  std::string program = Format("Версия %s: %s.", project.c_str(), ProgramVersion.c_str());
  if (!PackageTooOld) program += Format(kNewerRequired, ExeVersion.c_str());
  throw ESException(
      Format("Внимание! Экспорт не выполнен, так как версия подсистемы выгрузки данных в ППО "
             "«Территория» не соответствует версии программы %s. Обратитесь к разработчику "
             "программы.\r\n\r\n%s\r\n%s",
             project.c_str(), package.c_str(), program.c_str()));
}

void CheckExportPackageVersion(const std::string& PackageVersion, const std::string& ExeVersion,
                               const std::string& ProgramVersion) {
  const std::string& minimum = global_PythonMinExportTerritoryPackageVersion;
  if (CompareVersions(PackageVersion, minimum) < 0) {
    RaiseVersionError(true, PackageVersion, ExeVersion, ProgramVersion, minimum);
  }
  if (CompareVersions(ProgramVersion, ExeVersion) < 0) {
    RaiseVersionError(false, PackageVersion, ExeVersion, ProgramVersion, minimum);
  }
}

TExportedFileCopier::TExportedFileCopier(const std::string& SourceDir)
    : SourceDir(AddBackSlash(SourceDir)),
      ExportDir(InitializeExchangeSubDirectory("EXPORT")),
      SaveDir(InitializeExchangeSubDirectory("EXP_SAVE")),
      OutDir(InitializeExchangeSubDirectory("EXP_OUT")) {}

void TExportedFileCopier::ProcessFile(const std::string& Name) {
  CheckMoveFileTo(SourceDir + Name, ExportDir, true);
}

void TExportedFileCopier::ProcessArchive(const std::string& FileName) {
  CheckMoveFileTo(FileName, {SaveDir, OutDir}, true);
}
