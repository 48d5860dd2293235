// The program's local socket: outside programs of the same user (the
// export's sender, the signer) ask the running program to refresh its tool
// bar by writing "refresh" to it. The socket lies in the user's run-time
// folder (owner-only), its file has mode 0600, and a peer of another user
// is disconnected unheard. Each "refresh" raises the application's
// "F2V90FAWM", to which the tool bar answers with a refresh within a second.
#pragma once

#include <memory>
#include <string>

inline constexpr char kRefreshSocketName[] = "kalo-app.socket";
inline constexpr char kRefreshMessage[] = "refresh";

class TRefreshSocket {
 public:
  // Listens at RefreshSocketPath(); a socket file left by an earlier run
  // is replaced. Raises EError when it cannot listen.
  TRefreshSocket();
  ~TRefreshSocket();
  TRefreshSocket(const TRefreshSocket&) = delete;
  TRefreshSocket& operator=(const TRefreshSocket&) = delete;

  const std::string& Path() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// The socket's file in the user's run-time folder; raises EError when the
// folder is not usable.
std::string RefreshSocketPath();
