// One libcurl easy handle with the options the update client sets on it:
// the component behind TCurlFTPClient. It owns the handle, the files a
// transfer writes and reads, and the command list run after a transfer.
//
// Options stay set from one Perform to the next, as on the handle itself;
// the client sets each option an operation relies on. The output file is
// opened at the first byte that arrives (or at the end of a successful
// transfer of no bytes), so a transfer that fails before any data leaves the
// file system as it was. Response headers never reach the output:
// they are dropped. Texts are passed to the library as they are (code page
// 1251 bytes); file names go through platform/os.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/os/file.h"
#include "platform/rtl/delegate.h"

class TCurlTransfer : public TSBaseClass {
  KALO_CLASS(TCurlTransfer, TSBaseClass)
 public:
  // (download total, download now, upload total, upload now) in bytes; a
  // true answer aborts the transfer (the library then reports code 42).
  using TProgressProc = Delegate<bool(int64_t, int64_t, int64_t, int64_t)>;
  // One line of the library's verbose output: text, or a header sent or
  // received.
  using TDebugLineProc = Delegate<void(const std::string&)>;

  // Raises Exception when the library cannot make a handle.
  TCurlTransfer();
  ~TCurlTransfer() override;
  TCurlTransfer(const TCurlTransfer&) = delete;
  TCurlTransfer& operator=(const TCurlTransfer&) = delete;

  void SetUrl(const std::string& url);
  // "user:password"; empty: the credentials written in the URL, if any.
  void SetUserPwd(const std::string& userPwd);
  // "host:port" and "login:password"; an empty address means no proxy (not
  // even one named by the environment).
  void SetProxy(const std::string& address, const std::string& userPwd);
  // The trust anchor of TLS connections; empty: the system's store. Peer
  // and host verification are always on.
  void SetCAInfo(const std::string& file);
  // The OpenSSH known-hosts file that SSH (SFTP) servers' keys are checked
  // against: a key the file does not hold for the host, or one other than
  // the file names, is refused (the library's code 60), as TLS peers are.
  // Default: the user's "~/.ssh/known_hosts"; empty: no file, so every
  // server key is refused.
  void SetKnownHosts(const std::string& file);
  // Accepted schemes of server and proxy authentication (libcurl masks).
  void SetAuth(long httpAuth, long proxyAuth);
  // Whole-transfer time-out in seconds; 0: none.
  void SetTimeout(long seconds);

  // Where the body goes: `path` (empty: nowhere), appended to when `append`,
  // else emptied at the first byte.
  void SetOutputFile(const std::string& path, bool append);
  // What an upload sends; empty: nothing.
  void SetInputFile(const std::string& path);
  void SetUpload(bool on);
  // Body suppression (no data transfer, for commands alone).
  void SetNoBody(bool on);
  // Names-only listing of a folder URL.
  void SetDirListOnly(bool on);
  // Commands sent after the transfer, in order.
  void SetPostQuote(const std::vector<std::string>& commands);
  // Offset at which a download resumes (or an upload appends); 0: none.
  void SetResumeFrom(int64_t offset);

  void SetVerbose(bool on);
  bool Verbose() const { return verbose_; }
  void SetOnProgress(TProgressProc proc) { onProgress_ = proc; }
  void SetOnDebugLine(TDebugLineProc proc) { onDebugLine_ = proc; }

  // Runs the transfer: the library's result code (0 success). Opened files
  // are closed before it returns. A failure to open or write the output or
  // to read the input is the library's write or read error, with the
  // system's text in ErrorText.
  int Perform();
  // The library's text of the last failure: its detailed message, else the
  // text of the result code.
  const std::string& ErrorText() const { return errorText_; }
  // The last response code of the server (HTTP status, FTP reply); 0 when
  // none came.
  long ResponseCode() const;

 private:
  static size_t WriteBody(char* data, size_t size, size_t count, void* self);
  static size_t DropHeader(char* data, size_t size, size_t count, void* self);
  static size_t ReadBody(char* data, size_t size, size_t count, void* self);
  static int Progress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);
  static int Debug(void* handle, int type, char* data, size_t size, void* self);
  static int CheckHostKey(void* handle, const struct curl_khkey* known,
                          const struct curl_khkey* found, int match, void* self);
  // Opens the output file as SetOutputFile asked; false with fileError_ set.
  bool OpenOutput();
  void CloseFiles();

  void* handle_ = nullptr;
  struct curl_slist* postQuote_ = nullptr;
  std::string url_;
  std::string userPwd_;
  std::string proxy_;
  std::string proxyUserPwd_;
  std::string caInfo_;
  std::string knownHosts_;  // UTF-8, as the library opens it
  std::string outputPath_;
  bool outputAppend_ = false;
  std::unique_ptr<os::File> output_;
  std::string inputPath_;
  std::unique_ptr<os::File> input_;
  std::string fileError_;
  bool verbose_ = false;
  TProgressProc onProgress_;
  TDebugLineProc onDebugLine_;
  std::string errorText_;
  char errorBuffer_[256] = {};
};
