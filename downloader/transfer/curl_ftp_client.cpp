#include "downloader/transfer/curl_ftp_client.h"

#include <algorithm>
#include <limits>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "core/sys/ui_hooks.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/file_hash.h"
#include "lib/log/secret_mask.h"
#include "downloader/transfer/curl_transfer.h"
#include "downloader/transfer/html_file.h"
#include "downloader/transfer/rich_message_box_error.h"
#include "downloader/transfer/text_lines.h"
#include "downloader/transfer/transfer_texts.h"
#include "lib/log/log_print.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_maps.h"
#include "platform/os/file.h"
#include "platform/os/ticks.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

namespace {

// The library's result codes that the download handles itself.
constexpr int kCurlRangeError = 33;         // the server refused the requested range
constexpr int kCurlBadDownloadResume = 36;  // an FTP file shorter than the resume offset
constexpr int kHttpProxyAuthRequired = 407;
constexpr unsigned kWaitStepMs = 50;

bool FileExists(const std::string& path, int64_t* size = nullptr) {
  os::FileStat stat;
  if (os::CurrentFileSystem()->Stat(path, &stat) != 0 || stat.type != os::FileType::kFile)
    return false;
  if (size != nullptr) *size = static_cast<int64_t>(stat.size);
  return true;
}

// The RTF text of the HTML-page error: the program's format with the URL as
// its link; empty when the program carries no such resource.
std::string HtmlPageRtf(const std::string& url) {
  std::string format;
  if (!FindAnyModuleResource(RT_RCDATA, kHtmlInsteadOfFileRtfResource, &format)) return "";
  std::string escaped;
  for (char c : url) {
    if (c == '\\' || c == '{' || c == '}') escaped += '\\';
    escaped += c;
  }
  return Format(format.c_str(), escaped.c_str(), escaped.c_str());
}

}  // namespace

TCurlFTPClient::TCurlFTPClient(const std::string& url, const std::string& user,
                               const std::string& password, const std::string& caFile)
    : baseUrl_(TrimmedText(url)), curl_(MakeOwned<TCurlTransfer>()), caFile_(caFile) {
  const std::string head = baseUrl_.substr(0, 4);
  if (SameText(head, "sftp"))
    protocol_ = kProtocolSftp;
  else if (SameText(head, "ftps"))
    protocol_ = kProtocolFtps;
  if (!user.empty()) curl_->SetUserPwd(user + ":" + password);
  curl_->SetCAInfo(caFile_);
  curl_->SetOnProgress(TCurlTransfer::TProgressProc::Bind<&TCurlFTPClient::OnProgress>(this));
  curl_->SetOnDebugLine(TCurlTransfer::TDebugLineProc::Bind<&TCurlFTPClient::OnDebugLine>(this));
  curl_->SetAuth(kAuthSchemes, kAuthSchemes);
  curl_->SetTimeout(kTimeoutSeconds);
}

TCurlFTPClient::~TCurlFTPClient() = default;

void TCurlFTPClient::SetKnownHostsFile(const std::string& file) { curl_->SetKnownHosts(file); }

bool TCurlFTPClient::GetDebug() { return curl_->Verbose(); }

void TCurlFTPClient::SetDebug(bool on) {
  curl_->SetVerbose(on);
  // Many short lines: pushing each to disk would slow the transfer down.
  SetFlushState(!on);
}

void TCurlFTPClient::OnDebugLine(const std::string& line) {
  LogMessage(DateTimeToStr(Now()) + ": curl: " + MaskCredentialLine(TrimmedText(line)));
}

bool TCurlFTPClient::OnProgress(int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow) {
  tProgress* progress = Progress();
  if (progress == nullptr) return false;
  if (dlTotal <= 0 && ulTotal <= 0) {
    progress->SetMax(0);  // total not known
    cancelled_ = !progress->Update();
    return cancelled_;
  }
  int64_t total = ulTotal;
  int64_t done = ulNow;
  if (dlTotal > 0) {
    if (dlNow <= 0) return false;
    total = resumeOffset_ + dlTotal;
    done = resumeOffset_ + dlNow;
  }
  progress->SetMax(static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max())));
  bool go = progress->UpdateRatio(static_cast<float>(static_cast<double>(done) / total));
  if (go)
    go = progress->UpdateText(Format(kTransferProgressText, FormatTransferSize(done).c_str(),
                                     FormatTransferSize(total).c_str()));
  cancelled_ = !go;
  return cancelled_;
}

void TCurlFTPClient::Perform() {
  cancelled_ = false;
  if (!proxyHost_.empty())
    curl_->SetProxy(proxyHost_ + ":" + proxyPort_, proxyLogin_ + ":" + proxyPassword_);
  else
    curl_->SetProxy("", "");
  const int code = curl_->Perform();
  if (code == 0) return;
  if (cancelled_) throw EAbort();
  throw ECurlException(kTransferFailedText + curl_->ErrorText(), code);
}

void TCurlFTPClient::WaitBeforeRetry() {
  tProgress* progress = Progress();
  Owned<tFixStatusText> prefix;
  if (progress != nullptr) prefix.reset(FixStatusText(progress, kRetryCountdownPrefix));
  const uint64_t start = os::TickCount();
  const uint64_t delayMs = static_cast<uint64_t>(std::max(retryDelay_, 0)) * 1000;
  for (uint64_t passed = 0; passed < delayMs; passed = os::TickCount() - start) {
    if (progress != nullptr &&
        !progress->UpdateText(
            Format(kRetrySecondsText, static_cast<int>((delayMs - passed) / 1000)))) {
      cancelled_ = true;
      throw EAbort();
    }
    ProcessNonKeyboardMessages();
    os::SleepMs(kWaitStepMs);
  }
}

void TCurlFTPClient::Download(const std::string& folder, const std::string& name,
                              const std::string& localPath, const std::string& md5) {
  const std::string url = JoinUrl(baseUrl_, JoinUrl(folder, name));
  const std::string partial = localPath + ".tmp";
  int attempts = 0;
  for (;;) {
    resumeOffset_ = 0;
    curl_->SetNoBody(false);
    curl_->SetUpload(false);
    curl_->SetInputFile("");
    curl_->SetDirListOnly(false);
    curl_->SetPostQuote({});
    curl_->SetUrl(url);
    int64_t size = 0;
    if (FileExists(partial, &size)) {
      if (retryAllowed_)
        resumeOffset_ = std::max<int64_t>(size, 0);
      else
        DeleteFileE(partial);
    }
    // Set on every attempt: an offset left from another file would cut this
    // one's head off.
    curl_->SetResumeFrom(resumeOffset_);
    curl_->SetOutputFile(partial, resumeOffset_ > 0);
    ++attempts;
    try {
      Perform();
    } catch (const EAbort&) {
      throw;  // the user's cancel is final
    } catch (Exception& e) {
      if (retryAllowed_ && FileExists(partial, &size) && size > resumeOffset_) attempts = 0;
      if (!retryAllowed_ || attempts >= maxAttempts_) throw;
      LogException(e);
      auto* curlError = dynamic_cast<ECurlException*>(&e);
      if (curlError != nullptr &&
          (curlError->Code() == kCurlRangeError || curlError->Code() == kCurlBadDownloadResume)) {
        retryAllowed_ = false;  // the next attempt starts the file anew
        curl_->SetResumeFrom(0);
      } else {
        WaitBeforeRetry();
      }
      continue;
    }
    if (IsHtmlFile(partial)) {
      // The page is no part of the file: resuming after it would corrupt it.
      LogFailureOf("Полученная страница HTML не удалена", [&] { DeleteFileE(partial); });
      const std::string shown = UrlForDisplay(url);
      throw ERichMessageBoxError(Format(kHtmlInsteadOfFileText, shown.c_str()), HtmlPageRtf(shown));
    }
    if (!md5.empty()) {
      const std::string got = GetFileHash_Hex(partial);
      if (got != md5) {
        LogMessage(Format(kMd5MismatchLogText, partial.c_str(), got.c_str(), md5.c_str()));
        DeleteFileE(partial);
        if (attempts >= maxAttempts_) throw Exception(kMd5AttemptsUsedUpText);
        curl_->SetResumeFrom(0);
        WaitBeforeRetry();
        continue;
      }
    }
    if (GetDebug())
      LogMessage(Format(kDownloadRenamedText, UrlForDisplay(url).c_str(), partial.c_str(),
                        localPath.c_str()));
    RenameFileE(partial, localPath);
    return;
  }
}

std::string TCurlFTPClient::HttpUpdateFolder() const {
  const size_t scheme = baseUrl_.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  std::string host = baseUrl_.substr(hostStart, baseUrl_.find('/', hostStart) - hostStart);
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  const size_t colon = host.find(':');
  if (colon != std::string::npos) host.erase(colon);
  return "http://" + host + KALO_UPDATE_HTTP_PATH;
}

std::vector<std::string> TCurlFTPClient::List(const std::string& folder) {
  curl_->SetNoBody(false);
  curl_->SetUpload(false);
  curl_->SetInputFile("");
  curl_->SetResumeFrom(0);
  curl_->SetUrl(JoinUrl(JoinUrl(baseUrl_, folder), ""));
  curl_->SetDirListOnly(true);
  const std::string listing = GetTempFileName("", "lst");
  if (listing.empty()) throw Exception("Не удалось создать временный файл для списка файлов.");
  curl_->SetOutputFile(listing, false);
  curl_->SetPostQuote({});
  struct RemoveListing {
    const std::string& path;
    ~RemoveListing() {
      LogFailureOf("Временный файл списка не удалён", [this] { DeleteFileE(path); });
    }
  } removeListing{listing};
  Perform();
  std::vector<std::string> lines = ReadTextLines(listing);
  if (curl_->ResponseCode() == kHttpProxyAuthRequired ||
      (!lines.empty() && HasPrefix(lines.front(), "<!DOCTYPE HTML"))) {
    if (HasPrefix(baseUrl_, "ftp")) throw Exception(kBadFtpListingText + HttpUpdateFolder());
    throw Exception(kBadListingText);
  }
  return lines;
}

// An SFTP server takes the paths of commands from the account's home, not
// from the source's folder: the URL's path goes in front ("/~/" is the home
// itself), and the path is quoted for names with blanks.
std::string TCurlFTPClient::SftpPath(const std::string& path) const {
  const size_t host = baseUrl_.find("://");
  const size_t slash = baseUrl_.find('/', host == std::string::npos ? 0 : host + 3);
  std::string folder = slash == std::string::npos ? "/" : baseUrl_.substr(slash);
  if (HasPrefix(folder, "/~/")) folder = folder.substr(3);
  return "\"" + JoinUrl(folder, path) + "\"";
}

std::vector<std::string> TCurlFTPClient::RenameCommands(const std::string& from,
                                                        const std::string& to) const {
  if (protocol_ == kProtocolSftp) return {"rename " + SftpPath(from) + " " + SftpPath(to)};
  return {"RNFR /" + from, "RNTO /" + to};
}

std::vector<std::string> TCurlFTPClient::DeleteCommands(const std::string& path) const {
  if (protocol_ == kProtocolSftp) return {"rm " + SftpPath(path)};
  return {"DELE /" + path};
}

void TCurlFTPClient::Upload(const std::string& localFile, const std::string& folder,
                            const std::string& name) {
  const std::string temporary = JoinUrl(folder, name + ".tmp");
  const std::string final = JoinUrl(folder, name);
  curl_->SetUrl(JoinUrl(baseUrl_, temporary));
  curl_->SetUpload(true);
  curl_->SetNoBody(false);
  curl_->SetResumeFrom(0);
  curl_->SetInputFile(localFile);
  curl_->SetOutputFile("", false);
  curl_->SetPostQuote(RenameCommands(temporary, final));
  Perform();
}

void TCurlFTPClient::Delete(const std::string& folder, const std::string& name) {
  const std::string path = JoinUrl(folder, name);
  curl_->SetUpload(false);
  curl_->SetInputFile("");
  curl_->SetNoBody(true);
  curl_->SetDirListOnly(true);
  curl_->SetResumeFrom(0);
  curl_->SetPostQuote(DeleteCommands(path));
  // The folder as a folder ("/" at the end): without it the library takes
  // the folder's last name for a file, fails to find it and never sends the
  // command.
  curl_->SetUrl(JoinUrl(JoinUrl(baseUrl_, folder), ""));
  curl_->SetOutputFile("", false);
  Perform();
}
