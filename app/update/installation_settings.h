// The station's own installation settings: what only the station's
// administrator decides about installing updates, kept out of globals.db,
// which every station's user can write.
//
// The file is "/etc/kalo/installation.ini" (build setting
// KALO_INSTALLATION_SETTINGS; the environment variable of the same name names
// another, as the tests do), section "PARAMETERS":
//   updates.public_key       the publisher's Ed25519 public key, 32 bytes in
//                            standard Base64; without it nothing downloaded
//                            is installed
//   install.type             "local" when this station installs downloaded
//                            updates itself
//   updater.downloaded.dir   the absolute folder the downloader of this
//                            station downloads into
//   updates.allow_plain_source  "1" (or "yes", "true") lets the downloader
//                            use a source without encryption (http://,
//                            ftp://); without it such a source is refused
// The file and its folder must be owned by root or by the account the
// program runs under, writable by nobody else, and no symbolic link; any
// other file is refused (logged) and read as empty.
#pragma once

#include <string>

inline constexpr char kInstallationSettingsVariable[] = "KALO_INSTALLATION_SETTINGS";
inline constexpr char kInstallationSection[] = "PARAMETERS";
inline constexpr char kInstallPublicKey[] = "updates.public_key";
inline constexpr char kInstallTypeKey[] = "install.type";
inline constexpr char kInstallDownloadDirKey[] = "updater.downloaded.dir";
inline constexpr char kInstallAllowPlainSourceKey[] = "updates.allow_plain_source";

inline constexpr char _SAutoUpdateOff[] =
    "Автоматическое обновление выключено: не задан ключ издателя";
inline constexpr char _SInstallSettingMissing[] = "не задан параметр %s в файле %s.";
// The path, then why (_SNotAbsolute, _SNotAFolder, ...).
inline constexpr char _SEntryRefused[] = "%s отклонен: %s";
inline constexpr char _SNotAbsolute[] = "путь не абсолютный";
inline constexpr char _SMissingEntry[] = "не существует";
inline constexpr char _SNotAFolder[] = "не является каталогом";
inline constexpr char _SNotAFile[] = "не является файлом";
inline constexpr char _SSymbolicLink[] = "является символической ссылкой";
inline constexpr char _SForeignOwner[] = "принадлежит другому пользователю";
inline constexpr char _SWritableByOthers[] = "доступен для записи другим пользователям";

struct TInstallationSettings {
  std::string PublicKey;      // as written (Base64); "" when not pinned
  std::string InstallType;    // "" when not given
  std::string DownloadedDir;  // "" when not given
  bool AllowPlainSource = false;
};

// The settings file in force.
std::string InstallationSettingsFile();
// The settings of InstallationSettingsFile(); a missing file gives empty
// settings, a refused one too, after one log line saying why.
TInstallationSettings ReadInstallationSettings();

// Why Path cannot be trusted as a folder (Folder) or a regular file that
// only its owner changes: "" when it can; else one of the reasons above.
// Path must be absolute and no symbolic link; it and its folder must be
// owned by root or by this process's account, writable by no other.
std::string UntrustedEntryReason(const std::string& Path, bool Folder);
