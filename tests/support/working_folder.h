// Makes a folder the process's working folder for the life of the guard, so
// that code which writes beside the working folder (the verification log)
// writes into the test's own temporary folder.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace testsupport
