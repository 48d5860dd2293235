#include "downloader/params/params_utils.h"

#include "app/update/global_install_parameters.h"
#include "app/update/unc_path.h"
#include "core/sys/files.h"
#include "core/sys/guid_string.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "lib/checksum/base64.h"
#include "platform/os/codepage.h"
#include "platform/os/data_protection.h"
#include "platform/os/errors.h"
#include "platform/os/host.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/number_text.h"

#ifndef KALO_UPDATE_SOURCE_URL
#define KALO_UPDATE_SOURCE_URL ""
#endif

namespace {

std::string SealPassword(const std::string& Password) {
  if (Password.empty()) return Password;
  std::string sealed, text;
  if (const int err = os::ProtectData(Password, &sealed); err != 0)
    throw EOSError("Не удалось защитить пароль прокси-сервера: " + os::ErrorText(err), err);
  Base64Encode(sealed, text, kBase64NoLineBreaks);
  return text;
}

// A stored text that does not unseal (another account's key, plain text)
// is no password of this account: it is dropped, and the log says so
// without the value.
std::string UnsealPassword(const std::string& Stored, const std::string& File) {
  if (Stored.empty()) return Stored;
  std::string sealed, plain;
  Base64Decode(Stored, sealed);
  if (os::UnprotectData(sealed, &plain) == 0) return plain;
  LogMessage(Format(_SProxyPasswordDropped, kParamProxyPassword, File.c_str()));
  return {};
}

void Report(const std::string& Text, bool LogOnly) {
  if (LogOnly)
    LogMessage(Text);
  else
    MessageBox(os::AnsiToOem(Text), kMbKindWarning | kMbOk);
}

}  // namespace

const char* BuiltInSourceUrl() { return KALO_UPDATE_SOURCE_URL; }

std::string GetParamsDbFileName(const std::string& ProgramFile) {
  return ExtractFilePath(ProgramFile) + kParamsDbFileName;
}

Owned<tAParamsStorage> OpenParamsStorage(const std::string& ProgramFile) {
  return MakeOwned<tSQLiteDBParamsStorage>(GetParamsDbFileName(ProgramFile), kGlobalsSettingsTable);
}

std::string ReadLocalParam(const std::string& ProgramFile, const std::string& Key) {
  if (!SFileExistsE(GetParamsDbFileName(ProgramFile))) return {};
  return OpenParamsStorage(ProgramFile)->get_Params(Key);
}

std::string DefaultDestinationDir(const std::string& ProgramFile) {
  return ExtractFilePath(ProgramFile) + kDefaultDestinationFolder;
}

void ReadDownloaderParams(const std::string& ProgramFile, std::string& SourceUrl,
                          std::string& DbDir, std::string& DestinationDir) {
  SourceUrl = ReadLocalParam(ProgramFile, kParamSourceUrl);
  if (SourceUrl.empty()) SourceUrl = BuiltInSourceUrl();
  DbDir = ExpandUNCFileName(ReadLocalParam(ProgramFile, kParamDbDir));
  DestinationDir = ReadLocalParam(ProgramFile, kParamDestinationDir);
  if (DestinationDir.empty()) DestinationDir = DefaultDestinationDir(ProgramFile);
}

void WriteDownloaderParams(const std::string& ProgramFile, const std::string& SourceUrl,
                           const std::string& DbDir, const std::string& DestinationDir) {
  Owned<tAParamsStorage> store = OpenParamsStorage(ProgramFile);
  store->set_Params(kParamSourceUrl, SourceUrl);
  store->set_Params(kParamDestinationDir, DestinationDir);
  store->set_Params(kParamDbDir, ExpandUNCFileName(DbDir));
}

ProxyParams ReadProxyParams(const std::string& ProgramFile) {
  ProxyParams params;
  if (!SFileExistsE(GetParamsDbFileName(ProgramFile))) return params;
  Owned<tAParamsStorage> store = OpenParamsStorage(ProgramFile);
  params.UseIEProxy = StrToBool(store->Get(kParamUseIEProxy, "False"));
  params.ProxyAddress = store->get_Params(kParamProxyAddr);
  params.ProxyPort = store->get_Params(kParamProxyPort);
  params.ProxyLogin = store->get_Params(kParamProxyLogin);
  params.ProxyPassword =
      UnsealPassword(store->get_Params(kParamProxyPassword), GetParamsDbFileName(ProgramFile));
  return params;
}

void WriteProxyParams(const std::string& ProgramFile, const ProxyParams& Params) {
  const std::string password = SealPassword(Params.ProxyPassword);
  Owned<tAParamsStorage> store = OpenParamsStorage(ProgramFile);
  store->set_Params(kParamUseIEProxy, BoolToStr(Params.UseIEProxy));
  store->set_Params(kParamProxyAddr, Params.ProxyAddress);
  store->set_Params(kParamProxyPort, Params.ProxyPort);
  store->set_Params(kParamProxyLogin, Params.ProxyLogin);
  store->set_Params(kParamProxyPassword, password);
}

bool IsOwnInstallation(const std::string& ProgramFile, const std::string& DbDir,
                       std::string& RegisteredHome) {
  if (DbDir.empty()) return true;
  const std::string local = ReadLocalParam(ProgramFile, kParamUpdaterId);
  const std::string registered = ReadGlobalParam(DbDir, kGlobalUpdaterId);
  RegisteredHome = ReadGlobalParam(DbDir, kGlobalUpdaterHome);
  return registered.empty() || registered == local;
}

void RegisterInstallation(const std::string& ProgramFile, const std::string& DbDir) {
  if (ReadGlobalParam(DbDir, kGlobalUpdaterId).empty()) {
    const std::string id = CreateGUIDString();
    OpenParamsStorage(ProgramFile)->set_Params(kParamUpdaterId, id);
    WriteGlobalParam(DbDir, kGlobalUpdaterId, id);
  }
  const std::string home = os::HostName();
  if (ReadGlobalParam(DbDir, kGlobalUpdaterHome) != home)
    WriteGlobalParam(DbDir, kGlobalUpdaterHome, home);
}

bool CheckDatabaseDir(const std::string& ProgramFile, const std::string& DbDir, bool LogOnly) {
  if (DbDir.empty()) return true;
  if (!PathExists(DbDir)) {
    Report(Format(_SDatabaseDirNotFound, DbDir.c_str()), LogOnly);
    return true;
  }
  std::string home;
  if (!IsOwnInstallation(ProgramFile, DbDir, home)) {
    Report(Format(_SDownloaderInstalledElsewhere, home.c_str()), LogOnly);
    return false;
  }
  RegisterInstallation(ProgramFile, DbDir);
  return true;
}

void MarkCheckStarted(const std::string& DbDir) {
  WriteGlobalParam(DbDir, kGlobalCheckDateTime, UpdateTimeText(Now()));
}

void MarkCheckSucceeded(const std::string& DbDir) {
  WriteGlobalParam(DbDir, kGlobalSuccessCheckDateTime, UpdateTimeText(Now()));
}

void MarkUpdatesDownloaded(const std::string& DbDir, const std::string& NewestDateTime,
                           const std::string& DownloadDir) {
  WriteGlobalParam(DbDir, kGlobalDownloadedMaxDateTime, NewestDateTime);
  WriteGlobalParam(DbDir, kGlobalDownloadedDir, DownloadDir);
}
