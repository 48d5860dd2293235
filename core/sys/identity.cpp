// Program identity, version information and the start-up state.
#include "core/sys/identity.h"

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/memory_status.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"

#if __has_include("kalo_build_date.h")
#include "kalo_build_date.h"
#endif
#ifndef KALO_BUILD_DATE
#define KALO_BUILD_DATE ""
#endif

std::string StartDirectory;

namespace {

// Starts not yet matched by a stop. The step from 0 to 1 sets the state below and the step back to
// 0 clears it.
int gStarts = 0;
TFileVersionInfo gProgramVersion;
std::string gSettingsFileName;

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& name) {
  // A dot at index 0 belongs to the name: ".profile" stays whole, while "a.tar.gz" loses just
  // ".gz".
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The running program's path in code page 1251, or "".
std::string ProgramFile() {
  std::string path;
  return os::TryUtf8ToCp1251(os::ProgramPath(), &path) ? path : std::string();
}

bool MemoryStatusFromSystem(TMemoryStatusEx& status) {
  // Checked before any field is written, so a refused record keeps its old contents.
  if (status.length != 64) return false;
  const os::MemoryStatus m = os::QueryMemoryStatus();
  status.totalPhys = m.totalPhysical;
  status.availPhys = m.freePhysical;
  // With 8000 bytes in total and 2000 free this is 6000 * 100 / 8000 = 75. A total of zero gives 0
  // instead of a division by zero.
  status.memoryLoad =
      m.totalPhysical == 0
          ? 0
          : static_cast<uint32_t>((m.totalPhysical - m.freePhysical) * 100 / m.totalPhysical);
  // No page file of its own: the commit figures are the physical ones.
  status.totalPageFile = m.totalPhysical;
  status.availPageFile = m.freePhysical;
  status.totalVirtual = m.totalVirtual;
  status.availVirtual = m.totalVirtual;
  status.availExtendedVirtual = 0;
  return true;
}

}  // namespace

TGlobalMemoryStatusEx GlobalMemoryStatusEx = &MemoryStatusFromSystem;

bool GetFileVerInfo(const std::string& fileName, TFileVersionInfo& info) {
  // Cleared before the test below, so a false return cannot leave the values of an earlier call in
  // the record.
  info = TFileVersionInfo();
  const std::string program = ProgramFile();
  // The constants below describe this build, so they hold for the running program alone. A program
  // path that cannot be had in code page 1251 counts as having no version.
  if (program.empty() || !SameFile(fileName, program)) return false;
  info.Major = KALO_VERSION_MAJOR;
  info.Minor = KALO_VERSION_MINOR;
  info.Release = KALO_VERSION_PATCH;
  info.Build = 0;
  info.InternalName = WithoutExtension(FileNameOf(program));
  info.FileDescription = KALO_PROJECT_NAME;
  info.BuildDate = KALO_BUILD_DATE;
  info.ProjectTitle = KALO_PROJECT_NAME;
  info.OriginalFilename = FileNameOf(program);
  info.FileVersion = KALO_VERSION;
  info.ProductName = KALO_PROJECT_NAME;
  info.ProductVersion = KALO_VERSION;
  return true;
}

TFileVersionInfo GetFileVerInfo(const std::string& fileName) {
  TFileVersionInfo info;
  if (!GetFileVerInfo(fileName, info)) {
    throw ELog(EError(Format("Не удалось прочитать версию приложения \"%s\".", fileName.c_str())),
               1);
  }
  return info;
}

// InternalName has to be settled before FileDescription, which copies it. With readOk false, an
// empty record and "/opt/tool.bin", both become "tool" and OriginalFilename becomes "tool.bin".
// Fields that already hold text are kept.
void CompleteProgramVersion(TFileVersionInfo& info, bool readOk, const std::string& programPath) {
  const std::string fileName = FileNameOf(programPath);
  if (!readOk) {
    if (info.InternalName.empty()) info.InternalName = WithoutExtension(fileName);
    if (info.FileDescription.empty()) info.FileDescription = info.InternalName;
  }
  if (info.OriginalFilename.empty()) info.OriginalFilename = fileName;
}

TFileVersionInfo ProjectVersionInfo() { return gProgramVersion; }

std::string ProjectFileName() { return gProgramVersion.InternalName; }

std::string ProjectName() { return WithoutExtension(gProgramVersion.OriginalFilename); }

std::string SettingsFileName() { return gSettingsFileName; }

void StartIdentity() {
  // A nested start leaves here, so a change of the current directory between two starts does not
  // move StartDirectory or the settings file.
  if (gStarts++ > 0) return;
  SetStartDateTime();
  std::string dir;
  // If the directory cannot be read, StartDirectory keeps its value; when that is empty, the
  // settings name below carries no folder.
  if (os::CurrentDirectory(&dir) == 0) StartDirectory = dir;
  const std::string program = ProgramFile();
  const bool readOk = GetFileVerInfo(program, gProgramVersion);
  // Must come before the settings name is built, because ProjectFileName reads InternalName from
  // this record.
  CompleteProgramVersion(gProgramVersion, readOk, program);
  std::string base = StartDirectory;
  if (!base.empty() && base.back() != '/') base += '/';
  gSettingsFileName = base + ProjectFileName() + ".ini";
}

void StopIdentity() {
  // A stop without a start returns before the decrement, so the count never drops below zero.
  // After two starts the first stop goes from 2 to 1 and clears nothing.
  if (gStarts == 0 || --gStarts > 0) return;
  StartDirectory.clear();
  gSettingsFileName.clear();
  gProgramVersion = TFileVersionInfo();
}
