#include "uiframework/reports/run_files.h"

#include <mutex>
#include <set>

namespace {
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::set<std::string>& Files() {
  static std::set<std::string> files;
  return files;
}
}  // namespace

void NoteRunMadeFile(const std::string& FileName) {
  std::lock_guard<std::mutex> guard(Lock());
  Files().insert(FileName);
}

bool IsRunMadeFile(const std::string& FileName) {
  std::lock_guard<std::mutex> guard(Lock());
  return Files().count(FileName) != 0;
}

void ForgetRunMadeFile(const std::string& FileName) {
  std::lock_guard<std::mutex> guard(Lock());
  Files().erase(FileName);
}
