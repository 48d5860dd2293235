// One update check of the downloader: the source is listed, the update
// descriptors are fetched, the data files of updates newer than the
// database are downloaded with a state file each, the results go to the
// download log and to globals.db of the database folder, stale files are
// moved aside, and in the interactive mode the downloaded updates are
// offered for installation.
//
// Files on the source (one folder, the source URL):
//   <name>.ini            descriptor: section "PARAMETERS", "update.date_time"
//                         (as the workstation writes dates) and "md5" (32
//                         upper-case hex digits of the data file; optional)
//   <name>.upd|.7z|.exe   the data file (an update package or a set-up)
//   <data file>.sig       its publisher's signature (app/update/
//                         update_signature.h), fetched when the station pins
//                         the publisher's key
//   setup.exe, setup.ini  the full set-up and its descriptor
// Files of the download folder:
//   <name>.ini            the descriptor as the latest check fetched it
//   <data file>           a complete data file
//   <data file>.tmp       a data file being downloaded (the transfer client)
//   <data file>.sig       its signature, beside a data file that verified
//   <name>.dpf            state: section "PARAMETERS", "download_started" =
//                         "True" before the download begins, "downloaded" =
//                         "True" after it completes (and, under a pinned
//                         key, its signature verified)
//   Old/                  files no longer needed
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "downloader/params/params_utils.h"
#include "platform/rtl/object.h"

class TCurlFTPClient;
class TDownloadForm;
class TDownloadLog;
class tFixStatusText;

inline constexpr char kDescriptorExt[] = ".ini";
inline constexpr char kStateFileExt[] = ".dpf";
inline constexpr char kPartialFileExt[] = ".tmp";
inline constexpr char kOldFolder[] = "Old";
inline constexpr char kDescriptorDateKey[] = "update.date_time";
inline constexpr char kDescriptorMd5Key[] = "md5";
inline constexpr char kDownloadStartedKey[] = "download_started";
inline constexpr char kDownloadedKey[] = "downloaded";

class TUpdateDownLoader : public TObject {
  KALO_CLASS(TUpdateDownLoader, TObject)
 public:
  // An empty DestinationDir means the default download folder of the
  // program; the folder is created with its parents. Raises when the
  // transfer client cannot be made or the folder not created. OwnerForm (not
  // owned; may be nil) shows an interactive check's downloads.
  TUpdateDownLoader(TDownloadForm* OwnerForm, bool Interactive, const std::string& SourceUrl,
                    const std::string& DatabaseDir, const std::string& DestinationDir,
                    const ProxyParams& Proxy, bool Debug);
  ~TUpdateDownLoader() override;

  // One check. True when afterwards no downloaded update waits for
  // installation. Errors before the downloads began (listing, descriptors,
  // dates, the log) are logged and raised; errors after are logged and
  // handed to the application's exception handling, and the answer is
  // false.
  bool Run();
  // The downloaded updates that wait for installation, sorted, once each;
  // the files of the download folder that are no longer needed are moved
  // into "Old". A move fails with the rename error when "Old" already holds
  // a file of that name.
  std::vector<std::string> TidyUpdateFolder();

  // The transfer client, owned by the checker; its retry settings may be
  // changed before Run.
  TCurlFTPClient& Client() { return *Client_; }
  const std::string& SourceUrl() const { return SourceUrl_; }
  const std::string& DestinationDir() const { return DestinationDir_; }
  const std::string& LogFileName() const { return LogFileName_; }
  bool DownloadsBegun() const { return DownloadsBegun_; }

 private:
  bool CheckAndDownload();
  // A source without encryption (http://, ftp://) only where the station's
  // installation settings allow it, with a log line; else EError.
  void CheckSourceIsEncrypted();
  std::vector<std::string> ListServerFiles();
  bool NeedsDownload(const std::string& Descriptor, std::string& NewestDate);
  // Raises EConvertError for a date text that is no date.
  bool IsNewerThanDatabase(const std::string& Descriptor, std::string& NewestDate, bool SetupRule);
  // The database's update date, read once per check.
  const std::string& DatabaseDate();
  // The complete data file of Name in the download folder ("" for none).
  std::string DownloadedDataFile(const std::string& Name);
  // False when the file was refused (its signature did not verify) and
  // deleted with its state file.
  bool DownloadDataFile(const std::string& DataFile);
  bool SignatureVerified(const std::string& DataFile);
  void MoveToOld(const std::string& FileName);
  void StartInstallation();
  // The download window's progress text gets Prefix in front, in place of
  // the previous prefix.
  void SetProgressPrefix(const std::string& Prefix);
  void Log(const std::string& Text);
  void DebugLog(const std::string& Text);
  std::string Local(const std::string& FileName) const;

  Owned<TCurlFTPClient> Client_;
  TDownloadForm* OwnerForm_;
  // Dies with the window's progress at the latest.
  tFixStatusText* ProgressPrefix_ = nullptr;
  std::string DatabaseDir_;
  std::string DestinationDir_;
  std::string SourceUrl_;
  ProxyParams Proxy_;
  // The publisher's key the station pins (Base64; "" for none).
  std::string PublicKey_;
  bool AllowPlainSource_ = false;
  std::optional<std::string> DatabaseDate_;
  std::unique_ptr<TDownloadLog> LogStream_;
  std::string LogFileName_;
  bool Debug_;
  bool DownloadsBegun_ = false;
  bool Interactive_;
};

// Creates a TUpdateDownLoader, runs it and frees it: Run's answer.
bool RunUpdateCheck(TDownloadForm* OwnerForm, bool Interactive, const std::string& SourceUrl,
                    const std::string& DatabaseDir, const std::string& DestinationDir,
                    const ProxyParams& Proxy, bool Debug);
