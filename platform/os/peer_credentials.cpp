#include "platform/os/peer_credentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace os {

bool IsPeerOfThisUser(int Fd) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof credentials && credentials.uid == ::getuid();
}

}  // namespace os
