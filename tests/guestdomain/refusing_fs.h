// A file layer that refuses, with EACCES, every rename, new file and removal
// whose name lies below one folder, as a folder that the program may not
// write: the tests run as root too, where permission bits refuse nothing.
#pragma once

#include <cerrno>
#include <string>

#include "platform/os/fault_fs.h"

class RefusingFileSystem : public os::FaultFileSystem {
 public:
  explicit RefusingFileSystem(std::string Folder) : folder_(std::move(Folder) + "/") {}

  int Open(const std::string& path, unsigned flags, unsigned mode,
           std::unique_ptr<os::File>* file) override {
    if ((flags & os::kOpenCreate) != 0 && Below(path)) return EACCES;
    return FaultFileSystem::Open(path, flags, mode, file);
  }
  int CreateTemp(const std::string& dir, const std::string& prefix, std::string* path,
                 std::unique_ptr<os::File>* file) override {
    if (Below(dir + "/")) return EACCES;
    return FaultFileSystem::CreateTemp(dir, prefix, path, file);
  }
  int Rename(const std::string& from, const std::string& to, bool replace) override {
    if (Below(from) || Below(to)) return EACCES;
    return FaultFileSystem::Rename(from, to, replace);
  }
  int Unlink(const std::string& path) override {
    if (Below(path)) return EACCES;
    return FaultFileSystem::Unlink(path);
  }

 private:
  bool Below(const std::string& path) const { return path.rfind(folder_, 0) == 0; }
  std::string folder_;
};
