// Collects what the run time's LogMessage receives while the capture lives,
// so a test can see that a swallowed failure left its trace.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/logging.h"

class LogCapture {
 public:
  LogCapture() {
    std::lock_guard<std::mutex> lock(Guard());
    Lines().clear();
    previous_ = SetLoggingProc(&Collect);
  }
  ~LogCapture() { SetLoggingProc(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(Guard());
    return Lines();
  }
  // How many messages contain `part`.
  int Count(std::string_view part) const {
    int n = 0;
    for (const std::string& line : lines()) n += line.find(part) != std::string::npos;
    return n;
  }

 private:
  static std::mutex& Guard() {
    static std::mutex guard;
    return guard;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const std::string& text) {
    std::lock_guard<std::mutex> lock(Guard());
    Lines().push_back(text);
  }

  TLoggingProc previous_ = nullptr;
};
