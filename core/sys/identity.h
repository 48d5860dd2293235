// The program's identity and the state fixed once at start: the start
// directory, date and time, the program's name and version, the settings
// file name and the memory-status entry point.
//
// Version information comes from the build (the project's CMake version and
// name, and KALO_BUILD_DATE when the build sets it), not from a resource in
// the program file: the running program is the one module that has it.
// ProjectFileName is the program file's name without extension, so every
// program of the project gets its own log and settings names.
#pragma once

#include <cstdint>
#include <string>

struct TFileVersionInfo {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;
  std::string InternalName;
  std::string FileDescription;
  std::string BuildDate;     // "Дата сборки"
  std::string ProjectTitle;  // "Имя проекта"
  std::string CompanyName;
  std::string LegalCopyright;
  std::string OriginalFilename;
  std::string FileVersion;
  std::string VersionSuffix;
  std::string ProductName;
  std::string ProductVersion;
};

// The current directory at start; local folders are built on it.
extern std::string StartDirectory;

// Clears `info` and reads the version information of the module `fileName`.
// False when the module has none (every file but the running program).
bool GetFileVerInfo(const std::string& fileName, TFileVersionInfo& info);
// The same, raising ELog(EError("Не удалось прочитать версию приложения
// "<fileName>"."), 1) when there is none.
TFileVersionInfo GetFileVerInfo(const std::string& fileName);

// The start's fix-ups of the program's record: when reading failed, an empty
// InternalName becomes the program file's name without folder and extension
// and an empty FileDescription becomes InternalName; an empty
// OriginalFilename always becomes the file's name without folder.
void CompleteProgramVersion(TFileVersionInfo& info, bool readOk, const std::string& programPath);

// A copy of the program's version record (empty before the start).
TFileVersionInfo ProjectVersionInfo();
// Its InternalName.
std::string ProjectFileName();
// Its OriginalFilename without extension.
std::string ProjectName();
// StartDirectory + "/" + ProjectFileName + ".ini".
std::string SettingsFileName();

// Memory figures in the layout of the system function of that name (64
// bytes; the caller sets `length` to 64).
struct TMemoryStatusEx {
  uint32_t length = 64;
  uint32_t memoryLoad = 0;  // percent of physical memory in use
  uint64_t totalPhys = 0;
  uint64_t availPhys = 0;
  uint64_t totalPageFile = 0;
  uint64_t availPageFile = 0;
  uint64_t totalVirtual = 0;
  uint64_t availVirtual = 0;
  uint64_t availExtendedVirtual = 0;
};
// Fills `status` and returns true; false when its length is not 64.
using TGlobalMemoryStatusEx = bool (*)(TMemoryStatusEx& status);
extern TGlobalMemoryStatusEx GlobalMemoryStatusEx;

// The first of nested starts sets the start date and time, StartDirectory,
// the version record and the settings file name; the last stop clears them.
void StartIdentity();
void StopIdentity();
