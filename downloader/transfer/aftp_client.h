// The operations every transfer client of the update downloader offers on an
// update source given by a URL (FTP, FTPS, SFTP or HTTP), and the joining of
// URL parts that every client and its callers share. curl_ftp_client.h holds
// the one implementation.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"

class tProgress;

class TAbstractFTPClient : public TSBaseClass {
  KALO_CLASS(TAbstractFTPClient, TSBaseClass)
 public:
  TAbstractFTPClient() = default;
  TAbstractFTPClient(const TAbstractFTPClient&) = delete;
  TAbstractFTPClient& operator=(const TAbstractFTPClient&) = delete;

  // Receives ratio and text of the running transfer; nil for none. Not
  // owned: it must outlive its use by the client.
  tProgress* Progress() const { return progress_; }
  void SetProgress(tProgress* progress) { progress_ = progress; }

  // Whether the transfer library's verbose output goes to the program log.
  virtual bool GetDebug() = 0;
  virtual void SetDebug(bool on) = 0;
  // Stores `localFile` as `name` in `folder` of the source.
  virtual void Upload(const std::string& localFile, const std::string& folder,
                      const std::string& name) = 0;
  // Fetches `name` of `folder` (may be empty) into `localPath`, which must
  // not exist; an empty `md5` means no test of the contents.
  virtual void Download(const std::string& folder, const std::string& name,
                        const std::string& localPath, const std::string& md5) = 0;
  // The names in `folder`, one per line of the source's answer.
  virtual std::vector<std::string> List(const std::string& folder) = 0;
  // Deletes `name` of `folder` on the source.
  virtual void Delete(const std::string& folder, const std::string& name) = 0;

 private:
  tProgress* progress_ = nullptr;
};

// `base` followed by `tail`; when `base` is not empty and does not end with
// "/", one "/" goes between them unless `tail` begins with one.
std::string JoinUrl(const std::string& base, const std::string& tail);
