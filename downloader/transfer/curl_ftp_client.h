// `TCurlFTPClient`: the update transfer client over libcurl (one easy handle,
// curl_transfer.h). Downloads go to "<local path>.tmp" first, resume it
// when retries are allowed, wait with a countdown between attempts, refuse
// HTML pages sent in place of the file, test an expected MD5 and then
// rename the partial file to the local path.
//
// Used on the UI thread only and not re-entrant: while it waits or
// transfers, window messages are processed through the progress, so the
// user can cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "downloader/transfer/aftp_client.h"
#include "platform/rtl/exception.h"

class TCurlTransfer;

// A failed transfer: the message with the library's text, and its result
// code.
class ECurlException : public Exception {
  KALO_EXCEPTION(ECurlException, Exception)
 public:
  ECurlException(std::string message, int code) : Exception(std::move(message)), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

class TCurlFTPClient : public TAbstractFTPClient {
  KALO_CLASS(TCurlFTPClient, TAbstractFTPClient)
 public:
  // Protocol values.
  static constexpr uint8_t kProtocolOther = 0;
  static constexpr uint8_t kProtocolSftp = 1;
  static constexpr uint8_t kProtocolFtps = 2;
  // Server and proxy authentication: Basic, Digest, GSS-Negotiate, NTLM.
  static constexpr long kAuthSchemes = 15;
  static constexpr long kTimeoutSeconds = 2700;

  // `user`, `password` and `caFile` may be empty. With a user the library
  // gets "user:password" as credentials, else those written in the URL. TLS
  // peers and host names are always verified; `caFile`, when given, is the
  // trust anchor. Raises Exception when the library cannot make a handle.
  TCurlFTPClient(const std::string& url, const std::string& user = std::string(),
                 const std::string& password = std::string(),
                 const std::string& caFile = std::string());
  ~TCurlFTPClient() override;

  const std::string& BaseUrl() const { return baseUrl_; }
  uint8_t Protocol() const { return protocol_; }
  const std::string& CAFile() const { return caFile_; }
  // The transfer component, owned by the client.
  TCurlTransfer& Curl() { return *curl_; }

  // Set by the owner before each use; an empty host means no proxy.
  void SetProxyHost(const std::string& value) { proxyHost_ = value; }
  // The known-hosts file of SFTP servers (TCurlTransfer::SetKnownHosts).
  void SetKnownHostsFile(const std::string& file);
  void SetProxyPort(const std::string& value) { proxyPort_ = value; }
  void SetProxyLogin(const std::string& value) { proxyLogin_ = value; }
  void SetProxyPassword(const std::string& value) { proxyPassword_ = value; }

  bool Cancelled() const { return cancelled_; }
  // A failed download may be retried and its partial file resumed; false
  // after construction.
  bool RetryAllowed() const { return retryAllowed_; }
  void SetRetryAllowed(bool value) { retryAllowed_ = value; }
  int RetryDelay() const { return retryDelay_; }
  void SetRetryDelay(int seconds) { retryDelay_ = seconds; }
  int MaxAttempts() const { return maxAttempts_; }
  void SetMaxAttempts(int value) { maxAttempts_ = value; }
  // Bytes of the partial file when the current attempt began.
  int64_t ResumeOffset() const { return resumeOffset_; }

  bool GetDebug() override;
  // While on, every line of the library's verbose output goes to the
  // program log (credentials masked) and the log is not flushed after each
  // line; off flushes again.
  void SetDebug(bool on) override;
  // Sends `localFile` as name + ".tmp" and renames it to `name` on the
  // server afterwards.
  void Upload(const std::string& localFile, const std::string& folder,
              const std::string& name) override;
  // Failures: ECurlException (transfer), EAbort (the user cancelled, never
  // retried), ERichMessageBoxError (an HTML page came; it is deleted),
  // Exception (MD5 mismatch after MaxAttempts attempts; the file is deleted).
  // With RetryAllowed a failure is retried after RetryDelay seconds until
  // MaxAttempts attempts in a row made no progress.
  void Download(const std::string& folder, const std::string& name, const std::string& localPath,
                const std::string& md5) override;
  // Raises Exception with the bad-listing text when the source answers a
  // proxy's 407 or an HTML page.
  std::vector<std::string> List(const std::string& folder) override;
  void Delete(const std::string& folder, const std::string& name) override;

 private:
  // Runs the transfer with the proxy settings: ECurlException, or EAbort
  // after a cancel.
  void Perform();
  // Waits RetryDelay seconds with a countdown on the progress; EAbort when
  // the user cancels meanwhile.
  void WaitBeforeRetry();
  bool OnProgress(int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);
  void OnDebugLine(const std::string& line);
  // The commands that rename `from` to `to` or delete `path` after a
  // transfer, in the protocol's words.
  std::string SftpPath(const std::string& path) const;
  std::vector<std::string> RenameCommands(const std::string& from, const std::string& to) const;
  std::vector<std::string> DeleteCommands(const std::string& path) const;
  // The update folder over HTTP on the source's host, for the bad-listing
  // text of an FTP source.
  std::string HttpUpdateFolder() const;

  std::string baseUrl_;
  std::string proxyHost_;
  std::string proxyPort_;
  std::string proxyLogin_;
  std::string proxyPassword_;
  uint8_t protocol_ = kProtocolOther;
  Owned<TCurlTransfer> curl_;
  std::string caFile_;
  bool cancelled_ = false;
  bool retryAllowed_ = false;
  int retryDelay_ = 20;
  int maxAttempts_ = 10;
  int64_t resumeOffset_ = 0;
};
