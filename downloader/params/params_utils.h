// The update downloader's parameters: its own store "params.db" next to its
// program file, and its registration in "globals.db" of the database folder
// that it serves (app/update/global_install_parameters.h), which tells the
// program when the downloader last ran and keeps a second installation off
// the same database.
//
// "params.db" is a parameter store (table "SETTINGS", id and param_value):
//   "source_url"       update source; default: the built-in source
//   "destination_dir"  download folder; default: program folder + "updates"
//   "db_dir"           database folder, stored and read in canonical form
//   "use_ie_proxy"     "-1" / "0" (read also as "True" / "False"); default "False"
//   "proxy_addr", "proxy_port", "proxy_login"
//   "proxy_password"   sealed (platform/os/data_protection.h), then Base64
//   "updater.id"       this installation's GUID in braces, as in globals.db
//   "ssh_known_hosts"  the known-hosts file of SFTP sources; default: the
//                      user's "~/.ssh/known_hosts"
//
// Operations that take ProgramFile find "params.db" in its folder.
#pragma once

#include <string>

#include "platform/rtl/date_time.h"
#include "platform/rtl/object.h"
#include "uiframework/datasets/params_storage.h"

inline constexpr char kParamsDbFileName[] = "params.db";
inline constexpr char kDefaultDestinationFolder[] = "updates";

inline constexpr char kParamSourceUrl[] = "source_url";
inline constexpr char kParamDestinationDir[] = "destination_dir";
inline constexpr char kParamDbDir[] = "db_dir";
inline constexpr char kParamUseIEProxy[] = "use_ie_proxy";
inline constexpr char kParamProxyAddr[] = "proxy_addr";
inline constexpr char kParamProxyPort[] = "proxy_port";
inline constexpr char kParamProxyLogin[] = "proxy_login";
inline constexpr char kParamProxyPassword[] = "proxy_password";
inline constexpr char kParamUpdaterId[] = "updater.id";
inline constexpr char kParamKnownHosts[] = "ssh_known_hosts";

// The key and the parameters file; never the value.
inline constexpr char _SProxyPasswordDropped[] =
    "Пароль прокси-сервера (%s) в файле %s не удалось расшифровать, он не используется.";
inline constexpr char _SDatabaseDirNotFound[] =
    "Не найден каталог базы данных %s. Возможно параметры утилиты указаны неверно.";
inline constexpr char _SDownloaderInstalledElsewhere[] =
    "Для данной БД уже установлена утилита автоматического обновления на компьютере \"%s\".";

// The update source used while "source_url" is absent: the build setting
// KALO_UPDATE_SOURCE_URL.
const char* BuiltInSourceUrl();

struct ProxyParams {
  bool UseIEProxy = false;
  std::string ProxyAddress;
  std::string ProxyPort;
  std::string ProxyLogin;
  std::string ProxyPassword;
};

std::string GetParamsDbFileName(const std::string& ProgramFile);
// The store of "params.db", created with its table when missing; the caller
// owns it. Failures raise the store's EError.
Owned<tAParamsStorage> OpenParamsStorage(const std::string& ProgramFile);
// The key's value; empty when "params.db" does not exist (it is not created
// then).
std::string ReadLocalParam(const std::string& ProgramFile, const std::string& Key);
std::string DefaultDestinationDir(const std::string& ProgramFile);

// The three paths with their defaults; a missing "params.db" stays missing.
void ReadDownloaderParams(const std::string& ProgramFile, std::string& SourceUrl,
                          std::string& DbDir, std::string& DestinationDir);
void WriteDownloaderParams(const std::string& ProgramFile, const std::string& SourceUrl,
                           const std::string& DbDir, const std::string& DestinationDir);

// A "use_ie_proxy" that is no Boolean text raises EConvertError. A stored
// password that cannot be unsealed (one written in the clear, one sealed
// under another account's key) is read as empty, with one log line
// (_SProxyPasswordDropped) that does not hold it.
ProxyParams ReadProxyParams(const std::string& ProgramFile);
// The password is sealed before it is stored; when it cannot be sealed
// (no key file can be made) EOSError is raised and nothing is written.
void WriteProxyParams(const std::string& ProgramFile, const ProxyParams& Params);

// False exactly when globals.db of DbDir names another installation than
// this one's "updater.id" (an empty local id counts as another); true for an
// empty DbDir. RegisteredHome gets "updater.home" of globals.db.
bool IsOwnInstallation(const std::string& ProgramFile, const std::string& DbDir,
                       std::string& RegisteredHome);
// Makes this installation the database's downloader when none is
// registered, and records this computer's name when it changed.
void RegisterInstallation(const std::string& ProgramFile, const std::string& DbDir);
// Run before every update check: true for an empty DbDir; a missing folder is
// reported (logged when LogOnly, else a warning box) and answers true; a
// database of another installation is reported the same way and answers
// false; otherwise the installation is registered and the answer is true.
bool CheckDatabaseDir(const std::string& ProgramFile, const std::string& DbDir, bool LogOnly);

// The times and results of a check, in globals.db of DbDir.
void MarkCheckStarted(const std::string& DbDir);
void MarkCheckSucceeded(const std::string& DbDir);
void MarkUpdatesDownloaded(const std::string& DbDir, const std::string& NewestDateTime,
                           const std::string& DownloadDir);
