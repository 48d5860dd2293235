// A text kept on the status line while one step of installing updates runs.
#pragma once

#include <string>

#include "lib/progress/status_line.h"

class StatusLineGuard {
 public:
  explicit StatusLineGuard(const std::string& text) { LockStatusLine(text, handle_); }
  ~StatusLineGuard() { UnLockStatusLine(handle_); }
  StatusLineGuard(const StatusLineGuard&) = delete;
  StatusLineGuard& operator=(const StatusLineGuard&) = delete;

 private:
  TStatusLockHandle handle_ = nullptr;
};
