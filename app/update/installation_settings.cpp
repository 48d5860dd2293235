#include "app/update/installation_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/update/global_install_parameters.h"
#include "core/sys/ini_sections.h"
#include "core/sys/paths.h"
#include "platform/os/codepage.h"
#include "platform/os/environment.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

#ifndef KALO_INSTALLATION_SETTINGS
#define KALO_INSTALLATION_SETTINGS "/etc/kalo/installation.ini"
#endif

namespace {

bool TrustedOwner(uid_t Owner) { return Owner == 0 || Owner == geteuid(); }

std::string Value(const TIniPairs& Pairs, const char* Key) {
  for (const auto& [k, v] : Pairs)
    if (SameText(k, Key)) return v;
  return {};
}

}  // namespace

std::string InstallationSettingsFile() {
  const std::string file = os::EnvironmentVariable(kInstallationSettingsVariable);
  return file.empty() ? std::string(KALO_INSTALLATION_SETTINGS) : file;
}

std::string UntrustedEntryReason(const std::string& Path, bool Folder) {
  if (Path.empty() || Path[0] != '/') return _SNotAbsolute;
  struct stat entry {};
  if (lstat(os::Cp1251ToUtf8(DeleteBackSlash(Path)).c_str(), &entry) != 0) return _SMissingEntry;
  if (S_ISLNK(entry.st_mode)) return _SSymbolicLink;
  if (Folder ? !S_ISDIR(entry.st_mode) : !S_ISREG(entry.st_mode))
    return Folder ? _SNotAFolder : _SNotAFile;
  if (!TrustedOwner(entry.st_uid)) return _SForeignOwner;
  if (entry.st_mode & (S_IWGRP | S_IWOTH)) return _SWritableByOthers;
  // Whoever may write the folder above may put another entry in its place;
  // a sticky folder (as /tmp) lets nobody replace another's entry.
  struct stat parent {};
  if (stat(os::Cp1251ToUtf8(ParentOf(Path)).c_str(), &parent) != 0) return _SMissingEntry;
  if (!TrustedOwner(parent.st_uid)) return _SForeignOwner;
  if ((parent.st_mode & (S_IWGRP | S_IWOTH)) && !(parent.st_mode & S_ISVTX))
    return _SWritableByOthers;
  return {};
}

TInstallationSettings ReadInstallationSettings() {
  const std::string file = InstallationSettingsFile();
  if (struct stat missing{}; lstat(os::Cp1251ToUtf8(file).c_str(), &missing) != 0) return {};
  if (const std::string why = UntrustedEntryReason(file, false); !why.empty()) {
    LogUpdateLine(Format(_SEntryRefused, file.c_str(), why.c_str()));
    return {};
  }
  const TIniPairs pairs = ReadIniSection(file, kInstallationSection);
  const std::string plain = Value(pairs, kInstallAllowPlainSourceKey);
  return {Value(pairs, kInstallPublicKey), Value(pairs, kInstallTypeKey),
          Value(pairs, kInstallDownloadDirKey),
          plain == "1" || SameText(plain, "yes") || SameText(plain, "true")};
}
