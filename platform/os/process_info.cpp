// Process facts from /proc and the system calls.
#include "platform/os/process_info.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/os/codepage.h"

namespace os {

std::string ProgramPath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::vector<std::string> CommandLineArgs() {
  // Read directly: the file layer takes 1251 names and this is a system file.
  std::vector<std::string> args;
  FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (f == nullptr) return args;
  std::string all;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
  std::fclose(f);
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    const size_t stop = end == std::string::npos ? all.size() : end;
    args.push_back(all.substr(start, stop - start));
    start = stop + 1;
  }
  return args;
}

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

uint32_t ThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

int CurrentDirectory(std::string* path) {
  std::vector<char> buf(PATH_MAX);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return errno;
    buf.resize(buf.size() * 2);
  }
  return TryUtf8ToCp1251(buf.data(), path) ? 0 : EILSEQ;
}

}  // namespace os
