#include "downloader/transfer/aftp_client.h"

std::string JoinUrl(const std::string& base, const std::string& tail) {
  if (base.empty() || base.back() == '/' || (!tail.empty() && tail.front() == '/'))
    return base + tail;
  return base + "/" + tail;
}
