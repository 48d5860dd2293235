// The download log "download.log" of the update downloader: a text file in
// the start directory that only grows, read by people (UTF-8, one entry a
// line). An entry is two spaces when indented, then, when timed, the time as
// "dd/mm/yyyy hh:mm:ss" and " - ", then the message.
//
// The log is held with writing denied to other opens, so a second downloader
// with the same start directory cannot run its check at the same time.
#pragma once

#include <string>

#include "platform/rtl/object.h"

class TFileStream;

inline constexpr char kDownloadLogFileName[] = "download.log";

class TDownloadLog {
 public:
  // Creates FileName empty when missing and opens it at its end. Raises
  // EFOpenError (or EFCreateError) when it cannot, as when another process
  // holds it.
  explicit TDownloadLog(const std::string& FileName);
  ~TDownloadLog();
  TDownloadLog(const TDownloadLog&) = delete;
  TDownloadLog& operator=(const TDownloadLog&) = delete;

  // Text is in code page 1251. Raises EWriteError when the line cannot be
  // written.
  void Entry(const std::string& Text, bool Timed = true, bool Indented = false);

 private:
  Owned<TFileStream> stream_;
};
