#include "downloader/check/update_checker.h"

#include <algorithm>
#include <set>

#include "app/update/downloaded_updates_check.h"
#include "app/update/global_install_parameters.h"
#include "app/update/installation_settings.h"
#include "app/update/update_analysis.h"
#include "app/update/update_handover.h"
#include "app/update/update_signature.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/ini_sections.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "descriptions/file_hash.h"
#include "downloader/check/download_log.h"
#include "downloader/check/update_db_utils.h"
#include "downloader/check/update_texts.h"
#include "downloader/proxy/auto_detect_proxy.h"
#include "downloader/transfer/curl_ftp_client.h"
#include "downloader/transfer/rich_message_box_error.h"
#include "downloader/windows/download_form.h"
#include "lib/log/secret_mask.h"
#include "lib/progress/progress_maps.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/shell/rich_message_box.h"
#include "uiframework/shell/about_box.h"

namespace {

constexpr const char* kDataFileExts[] = {".upd", ".7z", ".exe"};
constexpr char kTrue[] = "True";

// The extension with its dot ("" for none); a dot of a folder does not count.
std::string FileExt(const std::string& FileName) {
  const size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || FileName.find('/', dot) != std::string::npos) return {};
  return FileName.substr(dot);
}

std::string WithoutExt(const std::string& FileName) {
  return FileName.substr(0, FileName.size() - FileExt(FileName).size());
}

bool IsDataFileExt(const std::string& Ext) {
  return std::any_of(std::begin(kDataFileExts), std::end(kDataFileExts),
                     [&](const char* e) { return SameText(Ext, e); });
}

std::string IniValue(const std::string& File, const char* Key) {
  for (const auto& [k, v] : ReadIniSection(File, kUpdateParamsSection))
    if (SameText(k, Key)) return v;
  return {};
}

// Sets Key in the "PARAMETERS" section of File, keeping its other keys.
void SetIniValue(const std::string& File, const char* Key, const std::string& Value) {
  TIniPairs pairs = ReadIniSection(File, kUpdateParamsSection);
  auto it =
      std::find_if(pairs.begin(), pairs.end(), [&](auto& p) { return SameText(p.first, Key); });
  if (it == pairs.end())
    pairs.emplace_back(Key, Value);
  else
    it->second = Value;
  if (const int err = WriteIniSection(File, kUpdateParamsSection, pairs))
    throw EError(
        Format("Не удалось записать файл %s: %s", File.c_str(), os::ErrorText(err).c_str()));
}

TDateTime DateOf(const std::string& Text) {
  TDateTime value = 0;
  if (!TryUpdateTimeText(Text, value)) throw EConvertError(Format(_SNotADate, Text.c_str()));
  return value;
}

bool Earlier(const std::string& A, const std::string& B) { return DateOf(A) < DateOf(B); }

std::string CommaText(const std::vector<std::string>& Items) {
  std::string text;
  for (const std::string& item : Items) text += (text.empty() ? "" : ",") + item;
  return text;
}

bool Confirmed(const char* Question) {
  return MessageBox(os::AnsiToOem(Question), kMbKindConfirmation | kMbYesNo) == kMbResultYes;
}

}  // namespace

TUpdateDownLoader::TUpdateDownLoader(TDownloadForm* OwnerForm, bool Interactive,
                                     const std::string& SourceUrl, const std::string& DatabaseDir,
                                     const std::string& DestinationDir, const ProxyParams& Proxy,
                                     bool Debug)
    : OwnerForm_(OwnerForm),
      DatabaseDir_(DatabaseDir),
      DestinationDir_(DestinationDir),
      SourceUrl_(SourceUrl),
      Proxy_(Proxy),
      Debug_(Debug),
      Interactive_(Interactive) {
  const TInstallationSettings installation = ReadInstallationSettings();
  PublicKey_ = installation.PublicKey;
  AllowPlainSource_ = installation.AllowPlainSource;
  Client_ = MakeOwned<TCurlFTPClient>(SourceUrl_);
  if (Debug_) Client_->SetDebug(true);
  if (const std::string knownHosts = ReadLocalParam(os::ProgramPath(), kParamKnownHosts);
      !knownHosts.empty())
    Client_->SetKnownHostsFile(knownHosts);
  if (SourceUrl_.empty() || SourceUrl_.back() != '/') SourceUrl_ += '/';
  if (DestinationDir_.empty()) DestinationDir_ = DefaultDestinationDir(os::ProgramPath());
  SCreateDirE(DestinationDir_);
  LogFileName_ = AddBackSlash(StartDirectory) + kDownloadLogFileName;
}

TUpdateDownLoader::~TUpdateDownLoader() = default;

std::string TUpdateDownLoader::Local(const std::string& FileName) const {
  return AddBackSlash(DestinationDir_) + FileName;
}

void TUpdateDownLoader::Log(const std::string& Text) { LogStream_->Entry(Text); }

void TUpdateDownLoader::DebugLog(const std::string& Text) {
  if (Debug_) Log(Text);
}

bool TUpdateDownLoader::Run() {
  LogStream_ = std::make_unique<TDownloadLog>(LogFileName_);
  LogStream_->Entry("", false);
  LogStream_->Entry(_SLogHeader, false);
  Log(_SCheckBegun);
  try {
    EnableAboutBox(false);
    const bool result = CheckAndDownload();
    Log(_SCheckFinished);
    return result;
  } catch (const Exception& e) {
    // A stop in the download window is the user's own: logged, not shown.
    const bool stopped = e.Is<EAbort>() && e.Message().empty();
    Log(stopped ? std::string(_SDeclined) : e.Message());
    if (!DownloadsBegun_) throw;
    if (stopped) return false;
    const auto* rich = dynamic_cast<const ERichMessageBoxError*>(&e);
    if (Interactive_ && rich != nullptr)
      ShowRichMessageBox(rich->RtfText(), "Ошибка", 0);
    else
      Application()->HandleException(this);
    return false;
  }
}

void TUpdateDownLoader::CheckSourceIsEncrypted() {
  const std::string scheme = SourceUrl_.substr(0, SourceUrl_.find("://"));
  if (!SameText(scheme, "http") && !SameText(scheme, "ftp")) return;
  const std::string shown = UrlForDisplay(SourceUrl_);
  if (!AllowPlainSource_)
    throw EError(Format(_SPlainSourceRefused, shown.c_str(), kInstallAllowPlainSourceKey,
                        InstallationSettingsFile().c_str()));
  Log(Format(_SPlainSourceAllowed, shown.c_str(), kInstallAllowPlainSourceKey));
}

std::vector<std::string> TUpdateDownLoader::ListServerFiles() {
  std::string host = Proxy_.ProxyAddress, port = Proxy_.ProxyPort;
  // A proxy of the parameters wins; the desktop's only fills an empty one.
  if (std::string detected;
      host.empty() && Proxy_.UseIEProxy && DetectProxy(SourceUrl_, detected) && !detected.empty()) {
    const size_t colon = detected.find(':');
    host = detected.substr(0, colon);
    port = colon == std::string::npos ? "" : detected.substr(colon + 1);
  }
  Client_->SetProxyHost(host);
  Client_->SetProxyPort(port);
  Client_->SetProxyLogin(Proxy_.ProxyLogin);
  Client_->SetProxyPassword(Proxy_.ProxyPassword);
  Client_->SetRetryAllowed(!Interactive_);
  std::vector<std::string> names = Client_->List("");
  DebugLog(_SListingFound + CommaText(names));
  // The source's names become names in the download folder: one that could
  // lead out of it is no update of this source.
  std::erase_if(names, [](const std::string& name) {
    return name.empty() || name == "." || name == ".." ||
           name.find_first_of("/\\") != std::string::npos;
  });
  return names;
}

bool TUpdateDownLoader::CheckAndDownload() {
  DownloadsBegun_ = false;
  DatabaseDate_.reset();
  Log(_SCycleStart);
  MarkCheckStarted(DatabaseDir_);
  CheckSourceIsEncrypted();
  const std::vector<std::string> names = ListServerFiles();
  std::string newest;
  std::vector<std::string> downloads;
  for (const std::string& descriptor : names) {
    if (!SameText(FileExt(descriptor), kDescriptorExt)) continue;
    if (!NeedsDownload(descriptor, newest)) continue;
    const std::string name = WithoutExt(descriptor);
    auto data = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
      return SameText(WithoutExt(n), name) && IsDataFileExt(FileExt(n));
    });
    if (data != names.end())
      downloads.push_back(*data);
    else
      Log(_SNoDataFile + descriptor);
  }
  MarkCheckSucceeded(DatabaseDir_);

  if (!downloads.empty()) {
    const std::string list = CommaText(downloads);
    if (Interactive_) {
      Log(Format(_SDownloadOffered, list.c_str()));
      if (!Confirmed(_SDownloadQuestion)) {
        Log(_SDeclined);
        return false;
      }
      if (OwnerForm_ != nullptr) OwnerForm_->Downloading = true;
    }
    Log(Format(_SDownloadsBegin, list.c_str()));
    DownloadsBegun_ = true;
    bool all = true;
    for (const std::string& dataFile : downloads) all = DownloadDataFile(dataFile) && all;
    // A refused file is fetched again by the next check; until then the
    // program is not told of a download it would find incomplete.
    if (all) MarkUpdatesDownloaded(DatabaseDir_, newest, DestinationDir_);
    if (Interactive_ && OwnerForm_ != nullptr) {
      SetProgressPrefix(_SAllFilesDownloaded);
      OwnerForm_->Progress()->UpdateRatio(0);
      OwnerForm_->Downloading = false;
    }
  }

  const std::vector<std::string> waiting = TidyUpdateFolder();
  if (waiting.empty()) {
    Log(_SNothingToInstall);
    return true;
  }
  if (Interactive_ && !(OwnerForm_ != nullptr && OwnerForm_->NoInstallOffer)) {
    Log(Format(_SInstallationOffered, CommaText(waiting).c_str()));
    if (Confirmed(_SInstallQuestion))
      StartInstallation();
    else
      Log(_SDeclined);
  }
  return false;
}

bool TUpdateDownLoader::DownloadDataFile(const std::string& DataFile) {
  const std::string stateFile = Local(WithoutExt(DataFile) + kStateFileExt);
  const std::string partial = Local(DataFile + kPartialFileExt);
  if (SFileExistsE(partial)) {
    if (IniValue(stateFile, kDownloadStartedKey) == kTrue) {
      DebugLog(Format(_SPartialFileKept, DestinationDir_.c_str(), partial.c_str()));
    } else {
      DeleteFileE(partial);
      DebugLog(Format(_SPartialFileDropped, DestinationDir_.c_str(), partial.c_str(),
                      stateFile.c_str()));
    }
  }
  if (SFileExistsE(Local(DataFile))) DeleteFileE(Local(DataFile));
  if (Interactive_ && OwnerForm_ != nullptr) {
    Client_->SetProgress(OwnerForm_->Progress());
    OwnerForm_->Show();
    SetProgressPrefix(_SDownloadingFile + DataFile);
  }
  SetIniValue(stateFile, kDownloadStartedKey, kTrue);
  Client_->SetRetryAllowed(true);
  const std::string md5 = IniValue(Local(WithoutExt(DataFile) + kDescriptorExt), kDescriptorMd5Key);
  Client_->Download("", DataFile, Local(DataFile), md5);
  if (md5.empty()) Log(Format(_SDataFileUnverified, DataFile.c_str()));
  if (!PublicKey_.empty() && !SignatureVerified(DataFile)) {
    Log(Format(_SDataFileRefused, DataFile.c_str()));
    for (const std::string& file : {Local(DataFile), Local(DataFile + kSignatureExt), stateFile})
      if (SFileExistsE(file)) DeleteFileE(file);
    return false;
  }
  SetIniValue(stateFile, kDownloadedKey, kTrue);
  Log(Format(_SDataFileDone, DataFile.c_str()));
  if (Interactive_ && OwnerForm_ != nullptr) OwnerForm_->AddLogLine(_SFileDownloaded + DataFile);
  return true;
}

void TUpdateDownLoader::SetProgressPrefix(const std::string& Prefix) {
  if (ProgressPrefix_ != nullptr) FreeObject(ProgressPrefix_);
  ProgressPrefix_ = FixStatusText(OwnerForm_->Progress(), Prefix);
}

bool TUpdateDownLoader::SignatureVerified(const std::string& DataFile) {
  const std::string signatureFile = Local(DataFile + kSignatureExt);
  if (SFileExistsE(signatureFile)) DeleteFileE(signatureFile);
  std::string key, signature;
  if (!DecodePublicKey(PublicKey_, key)) {
    Log(Format(_SBadPublicKey, kInstallPublicKey));
    return false;
  }
  try {
    Client_->Download("", DataFile + kSignatureExt, signatureFile, "");
  } catch (const Exception& e) {
    Log(e.Message());
    return false;
  }
  return os::ReadWholeFile(*os::CurrentFileSystem(), signatureFile, &signature) == 0 &&
         IsFileSignatureValid(Local(DataFile), signature, key);
}

bool TUpdateDownLoader::NeedsDownload(const std::string& Descriptor, std::string& NewestDate) {
  const std::string local = Local(Descriptor);
  if (SFileExistsE(local)) DeleteFileE(local);
  Client_->SetRetryAllowed(!Interactive_);
  Client_->Download("", Descriptor, local, "");
  if (!IsNewerThanDatabase(Descriptor, NewestDate, false)) {
    DebugLog(Format(_SUpdateSkipped, Descriptor.c_str()));
    return false;
  }
  const std::string downloaded = DownloadedDataFile(WithoutExt(Descriptor));
  if (downloaded.empty()) return true;
  const std::string md5 = IniValue(local, kDescriptorMd5Key);
  if (!md5.empty() && md5 != GetFileHash_Hex(downloaded)) {
    Log(Format(_SUpdateChangedOnSource, downloaded.c_str()));
    return true;
  }
  DebugLog(Format(_SUpdateAlreadyDownloaded, Descriptor.c_str()));
  return false;
}

bool TUpdateDownLoader::IsNewerThanDatabase(const std::string& Descriptor, std::string& NewestDate,
                                            bool SetupRule) {
  const std::string update = IniValue(Local(Descriptor), kDescriptorDateKey);
  DebugLog(Format(_SDescriptorDate, Descriptor.c_str(), update.c_str()));
  std::string database = DatabaseDate();
  DebugLog(_SDatabaseDate + database);
  const std::string setupDescriptor = WithoutExt(kSetupProgram) + kDescriptorExt;
  if (SetupRule && !SameText(Descriptor, setupDescriptor) && SFileExistsE(Local(setupDescriptor))) {
    const std::string setup = IniValue(Local(setupDescriptor), kDescriptorDateKey);
    DebugLog(_SSetupDate + setup);
    if (database.empty() || (!setup.empty() && Earlier(database, setup))) database = setup;
  }
  const bool newer = database.empty() || Earlier(database, update);
  if (NewestDate.empty() || Earlier(NewestDate, update)) NewestDate = update;
  DebugLog(_SNewestDate + NewestDate);
  return newer;
}

const std::string& TUpdateDownLoader::DatabaseDate() {
  if (!DatabaseDate_) DatabaseDate_ = ReadDatabaseUpdateDate(DatabaseDir_);
  return *DatabaseDate_;
}

std::string TUpdateDownLoader::DownloadedDataFile(const std::string& Name) {
  if (TrimSp(IniValue(Local(Name + kStateFileExt), kDownloadedKey)) != kTrue) return {};
  // The source may write an extension in capitals; the names of the folder
  // compare folded, as the source's listing does.
  std::vector<os::DirEntry> entries;
  os::CurrentFileSystem()->ListDir(DestinationDir_, &entries);
  for (const char* ext : kDataFileExts)
    for (const os::DirEntry& e : entries)
      if (e.type == os::FileType::kFile && SameText(e.name, Name + ext)) return Local(e.name);
  return {};
}

void TUpdateDownLoader::MoveToOld(const std::string& FileName) {
  SCreateDirE(Local(kOldFolder));
  RenameFileE(Local(FileName), AddBackSlash(Local(kOldFolder)) + FileName);
  // A data file's signature goes with it.
  if (const std::string signature = FileName + kSignatureExt; SFileExistsE(Local(signature)))
    RenameFileE(Local(signature), AddBackSlash(Local(kOldFolder)) + signature);
}

std::vector<std::string> TUpdateDownLoader::TidyUpdateFolder() {
  std::vector<os::DirEntry> entries;
  os::CurrentFileSystem()->ListDir(DestinationDir_, &entries);
  const std::string old = Local(kOldFolder);
  std::set<std::string> waiting;
  std::string newest;
  for (const os::DirEntry& e : entries) {
    if (e.type != os::FileType::kFile) continue;
    const std::string ext = FileExt(e.name);
    if (SameText(ext, kDescriptorExt) || SameText(ext, kStateFileExt)) continue;
    // A signature goes with its data file; alone it is stray.
    if (SameText(ext, kSignatureExt)) {
      if (SFileExistsE(Local(e.name)) && !SFileExistsE(Local(WithoutExt(e.name)))) {
        MoveToOld(e.name);
        Log(Format(_SStrayFile, e.name.c_str(), old.c_str()));
      }
      continue;
    }
    const std::string name = WithoutExt(e.name);
    const std::string descriptor = name + kDescriptorExt;
    if (!SFileExistsE(Local(descriptor))) {
      MoveToOld(e.name);
      Log(Format(_SStrayFile, e.name.c_str(), old.c_str()));
    } else if (IsNewerThanDatabase(descriptor, newest, true)) {
      if (!DownloadedDataFile(name).empty()) {
        waiting.insert(e.name);
      } else {
        MoveToOld(e.name);
        Log(Format(_SOrphanPartialUpdate, e.name.c_str(), old.c_str()));
      }
    } else {
      MoveToOld(e.name);
      MoveToOld(descriptor);
      if (SFileExistsE(Local(name + kStateFileExt))) MoveToOld(name + kStateFileExt);
      Log(Format(_SOldUpdate, e.name.c_str(), old.c_str()));
    }
  }
  return {waiting.begin(), waiting.end()};
}

void TUpdateDownLoader::StartInstallation() {
  DownloadsBegun_ = true;
  Log(_SInstallationStarting);
  // Nothing downloaded is installed unless the station pins the publisher's
  // key, whatever the source delivered.
  const auto off = [&] {
    if (!PublicKey_.empty()) return false;
    Log(_SAutoUpdateOff);
    LogUpdateLine(_SAutoUpdateOff);
    MessageBox(os::AnsiToOem(_SAutoUpdateOff), kMbKindWarning | kMbOk);
    return true;
  };
  const std::string downloaderDir = ExtractFilePath(os::ProgramPath());
  if (SFileExistsE(Local(kSetupProgram))) {
    const std::string temp = AddBackSlash(StartDirectory) + kUpdateTempFolder;
    std::vector<os::DirEntry> entries;
    if (PathExists(temp) && os::CurrentFileSystem()->ListDir(temp, &entries) == 0 &&
        !entries.empty()) {
      MessageBox(os::AnsiToOem(Format(_SSetupTempNotEmpty, temp.c_str())), kMbKindWarning | kMbOk);
    } else {
      if (off()) return;
      RunSetupFromDownloader(DatabaseDir_, AddBackSlash(DestinationDir_), temp, downloaderDir);
    }
  } else {
    if (off()) return;
    InstallDownloadedUpdatesFromDownloader(DatabaseDir_, DestinationDir_, downloaderDir);
  }
  Log(_SInstallationStarted);
}

bool RunUpdateCheck(TDownloadForm* OwnerForm, bool Interactive, const std::string& SourceUrl,
                    const std::string& DatabaseDir, const std::string& DestinationDir,
                    const ProxyParams& Proxy, bool Debug) {
  auto checker = MakeOwned<TUpdateDownLoader>(OwnerForm, Interactive, SourceUrl, DatabaseDir,
                                              DestinationDir, Proxy, Debug);
  return checker->Run();
}
