// System helpers: the Windows version as one value, procedures of shared
// libraries bound by name on first use, and the fixed part of a program
// file's version information.
#pragma once

#include <cstdint>
#include <string>

#include "core/exceptions/exceptions.h"

enum tWindowsVersion : uint8_t {
  wvUnknown,
  wvWin95,
  wvWin95OSR2,
  wvWin98,
  wvWin98SE,
  wvWinME,
  wvWinNT31,
  wvWinNT35,
  wvWinNT351,
  wvWinNT4,
  wvWin2000,
  wvWinXP,
  wvWin2003,
};

// The platform families of the version values.
enum tPlatformFamily : uint8_t { pfWin9x, pfWinNT, pfOther };

// The version the values name: 9x family by minor version (and the
// service-pack text, and the kernel's product version for ME), NT family by
// major.minor; anything else is wvUnknown.
tWindowsVersion WindowsVersionOf(tPlatformFamily family, uint32_t major, uint32_t minor,
                                 const std::string& servicePack, uint32_t kernelVersion);
// This system is neither family: wvUnknown.
tWindowsVersion GetWindowsVersion();

class ELoadLibraryError : public ESException {
  KALO_EXCEPTION(ELoadLibraryError, ESException)
 public:
  using ESException::ESException;
};

class EGetProcAddressError : public ESException {
  KALO_EXCEPTION(EGetProcAddressError, ESException)
 public:
  using ESException::ESException;
};

// Nothing when `proc` is set; otherwise binds it to the procedure `name` of
// the library `dll` (loaded when it is not). Raises ELoadLibraryError
// "Ошибка загрузки DLL "<dll>"." or EGetProcAddressError "Функция с именем
// "<name>" отсутствует в DLL "<dll>"."; the library stays loaded then.
void GetProcedureAddress(void*& proc, const std::string& dll, const std::string& name);

// The fixed file information of a version resource (52 bytes).
struct tVSFixedFileInfo {
  uint32_t Signature = 0;  // 0xFEEF04BD
  uint32_t StrucVersion = 0;
  uint32_t FileVersionMS = 0;
  uint32_t FileVersionLS = 0;
  uint32_t ProductVersionMS = 0;
  uint32_t ProductVersionLS = 0;
  uint32_t FileFlagsMask = 0;
  uint32_t FileFlags = 0;
  uint32_t FileOS = 0;
  uint32_t FileType = 0;
  uint32_t FileSubtype = 0;
  uint32_t FileDateMS = 0;
  uint32_t FileDateLS = 0;
};

// Reads the root block of the version resource of a PE program file into
// `info`; false when the file cannot be read, has no version resource, or
// the root block's value is not 52 bytes long.
bool VersionFixedFileInfo(const std::string& fileName, tVSFixedFileInfo& info);
