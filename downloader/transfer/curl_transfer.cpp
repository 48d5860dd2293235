#include "downloader/transfer/curl_transfer.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/os/codepage.h"
#include "platform/os/environment.h"
#include "platform/os/errors.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/logging.h"

namespace {

CURL* Handle(void* handle) { return static_cast<CURL*>(handle); }

// The library's global state is made once per process, before any handle,
// and kept until the process ends (other threads may still hold handles).
void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A text option that may be unset: the library copies the text.
void SetText(CURL* h, CURLoption option, const std::string& text) {
  curl_easy_setopt(h, option, text.empty() ? nullptr : text.c_str());
}

}  // namespace

TCurlTransfer::TCurlTransfer() {
  InitLibraryOnce();
  handle_ = curl_easy_init();
  if (handle_ == nullptr) throw Exception("Не удалось создать соединение библиотеки libcurl.");
  CURL* h = Handle(handle_);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_);
  // Time-outs without SIGALRM: the program has other threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_HEADER, 0L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TCurlTransfer::WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TCurlTransfer::DropHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, &TCurlTransfer::ReadBody);
  curl_easy_setopt(h, CURLOPT_READDATA, this);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TCurlTransfer::Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &TCurlTransfer::Debug);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
  // No proxy unless one is set: the environment's is not the user's choice.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  // The library accepts any SSH server key unless a known-hosts file is set
  // and the key function says otherwise.
  curl_easy_setopt(h, CURLOPT_SSH_KEYFUNCTION, &TCurlTransfer::CheckHostKey);
  curl_easy_setopt(h, CURLOPT_SSH_KEYDATA, this);
  const std::string home = os::EnvironmentVariable("HOME");
  knownHosts_ = home.empty() ? std::string() : home + "/.ssh/known_hosts";
  curl_easy_setopt(h, CURLOPT_SSH_KNOWNHOSTS,
                   knownHosts_.empty() ? "/dev/null" : knownHosts_.c_str());
}

void TCurlTransfer::SetKnownHosts(const std::string& file) {
  knownHosts_ = os::Cp1251ToUtf8(file);
  curl_easy_setopt(Handle(handle_), CURLOPT_SSH_KNOWNHOSTS,
                   knownHosts_.empty() ? "/dev/null" : knownHosts_.c_str());
}

int TCurlTransfer::CheckHostKey(void*, const curl_khkey*, const curl_khkey*, int match, void*) {
  return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

TCurlTransfer::~TCurlTransfer() {
  CloseFiles();
  curl_slist_free_all(postQuote_);
  curl_easy_cleanup(Handle(handle_));
}

void TCurlTransfer::SetUrl(const std::string& url) {
  url_ = url;
  curl_easy_setopt(Handle(handle_), CURLOPT_URL, url_.c_str());
}

void TCurlTransfer::SetUserPwd(const std::string& userPwd) {
  userPwd_ = userPwd;
  SetText(Handle(handle_), CURLOPT_USERPWD, userPwd_);
}

void TCurlTransfer::SetProxy(const std::string& address, const std::string& userPwd) {
  proxy_ = address;
  proxyUserPwd_ = address.empty() ? std::string() : userPwd;
  curl_easy_setopt(Handle(handle_), CURLOPT_PROXY, proxy_.c_str());
  SetText(Handle(handle_), CURLOPT_PROXYUSERPWD, proxyUserPwd_);
}

void TCurlTransfer::SetCAInfo(const std::string& file) {
  caInfo_ = file;
  SetText(Handle(handle_), CURLOPT_CAINFO, caInfo_);
}

void TCurlTransfer::SetAuth(long httpAuth, long proxyAuth) {
  curl_easy_setopt(Handle(handle_), CURLOPT_HTTPAUTH, httpAuth);
  curl_easy_setopt(Handle(handle_), CURLOPT_PROXYAUTH, proxyAuth);
}

void TCurlTransfer::SetTimeout(long seconds) {
  curl_easy_setopt(Handle(handle_), CURLOPT_TIMEOUT, seconds);
}

void TCurlTransfer::SetOutputFile(const std::string& path, bool append) {
  outputPath_ = path;
  outputAppend_ = append;
}

void TCurlTransfer::SetInputFile(const std::string& path) { inputPath_ = path; }

void TCurlTransfer::SetUpload(bool on) {
  curl_easy_setopt(Handle(handle_), CURLOPT_UPLOAD, on ? 1L : 0L);
}

void TCurlTransfer::SetNoBody(bool on) {
  curl_easy_setopt(Handle(handle_), CURLOPT_NOBODY, on ? 1L : 0L);
}

void TCurlTransfer::SetDirListOnly(bool on) {
  curl_easy_setopt(Handle(handle_), CURLOPT_DIRLISTONLY, on ? 1L : 0L);
}

void TCurlTransfer::SetPostQuote(const std::vector<std::string>& commands) {
  curl_slist* list = nullptr;
  for (const std::string& command : commands) {
    curl_slist* grown = curl_slist_append(list, command.c_str());
    if (grown == nullptr) {
      curl_slist_free_all(list);
      throw std::bad_alloc();
    }
    list = grown;
  }
  curl_easy_setopt(Handle(handle_), CURLOPT_POSTQUOTE, list);
  curl_slist_free_all(postQuote_);
  postQuote_ = list;
}

void TCurlTransfer::SetResumeFrom(int64_t offset) {
  curl_easy_setopt(Handle(handle_), CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));
}

void TCurlTransfer::SetVerbose(bool on) {
  verbose_ = on;
  curl_easy_setopt(Handle(handle_), CURLOPT_VERBOSE, on ? 1L : 0L);
}

int TCurlTransfer::Perform() {
  CURL* h = Handle(handle_);
  errorBuffer_[0] = '\0';
  fileError_.clear();
  CloseFiles();
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
  if (!inputPath_.empty()) {
    os::FileSystem& fs = *os::CurrentFileSystem();
    uint64_t size = 0;
    int err = fs.Open(inputPath_, os::kOpenRead, 0, &input_);
    if (err == 0) err = input_->Size(&size);
    if (err != 0) {
      CloseFiles();
      errorText_ = inputPath_ + ": " + os::ErrorText(err);
      return CURLE_READ_ERROR;
    }
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  }
  CURLcode rc = curl_easy_perform(h);
  // A body of no bytes still makes its file.
  if (rc == CURLE_OK && !outputPath_.empty() && !output_ && !OpenOutput()) rc = CURLE_WRITE_ERROR;
  CloseFiles();
  // A file that failed only when closed has not received the whole body.
  if (rc == CURLE_OK && !fileError_.empty()) rc = CURLE_WRITE_ERROR;
  if (rc == CURLE_OK) {
    errorText_.clear();
  } else if (!fileError_.empty()) {
    errorText_ = fileError_;
  } else {
    errorText_ = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(rc);
  }
  return rc;
}

long TCurlTransfer::ResponseCode() const {
  long code = 0;
  curl_easy_getinfo(Handle(handle_), CURLINFO_RESPONSE_CODE, &code);
  return code;
}

bool TCurlTransfer::OpenOutput() {
  unsigned flags = os::kOpenWrite | os::kOpenCreate;
  flags |= outputAppend_ ? os::kOpenAppend : os::kOpenTruncate;
  int err = os::CurrentFileSystem()->Open(outputPath_, flags, 0644, &output_);
  if (err == 0) return true;
  fileError_ = outputPath_ + ": " + os::ErrorText(err);
  return false;
}

size_t TCurlTransfer::WriteBody(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<TCurlTransfer*>(self);
  const size_t n = size * count;
  if (t->outputPath_.empty()) return n;
  // 0 is the library's write error.
  if (!t->output_ && !t->OpenOutput()) return 0;
  size_t done = 0;
  int err = t->output_->Write(data, n, &done);
  if (err != 0) {
    t->fileError_ = t->outputPath_ + ": " + os::ErrorText(err);
    return 0;
  }
  return n;
}

size_t TCurlTransfer::DropHeader(char*, size_t size, size_t count, void*) { return size * count; }

size_t TCurlTransfer::ReadBody(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<TCurlTransfer*>(self);
  if (!t->input_) return 0;
  size_t done = 0;
  int err = t->input_->Read(data, size * count, &done);
  if (err != 0) {
    t->fileError_ = t->inputPath_ + ": " + os::ErrorText(err);
    return CURL_READFUNC_ABORT;
  }
  return done;
}

int TCurlTransfer::Progress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal,
                            int64_t ulNow) {
  auto* t = static_cast<TCurlTransfer*>(self);
  if (!t->onProgress_) return 0;
  // An exception must not cross the library: it is logged and aborts.
  bool abort = true;
  LogFailureOf("Ошибка в обработчике хода передачи",
               [&] { abort = t->onProgress_(dlTotal, dlNow, ulTotal, ulNow); });
  return abort ? 1 : 0;
}

int TCurlTransfer::Debug(void*, int type, char* data, size_t size, void* self) {
  auto* t = static_cast<TCurlTransfer*>(self);
  if (!t->onDebugLine_) return 0;
  if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  // A piece may hold several lines (the request headers come at once).
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    std::string line(data + start, end - start);
    LogFailureOf("Строка отладки libcurl не записана", [&] { t->onDebugLine_(line); });
    start = end + 1;
  }
  return 0;
}

void TCurlTransfer::CloseFiles() {
  if (output_) {
    int err = output_->Close();
    if (err != 0 && fileError_.empty()) fileError_ = outputPath_ + ": " + os::ErrorText(err);
    output_.reset();
  }
  input_.reset();
}
