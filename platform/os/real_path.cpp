#include "platform/os/real_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/os/codepage.h"

namespace os {

int RealPath(const std::string& path, std::string* out) {
  char* resolved = ::realpath(Cp1251ToUtf8(path).c_str(), nullptr);
  if (resolved == nullptr) return errno;
  std::string utf8(resolved);
  std::free(resolved);
  // A name the code page cannot hold could not be reached by any name of the system.
  return TryUtf8ToCp1251(utf8, out) ? 0 : EILSEQ;
}

}  // namespace os
