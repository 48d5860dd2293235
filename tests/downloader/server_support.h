// What the tests' own servers need around them: a free loopback port, a
// check that a port accepts, a program run to its end, and a self-signed
// certificate made by the openssl tool.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/process.h"

namespace testservers {

inline int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

inline bool Accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// Runs a program to its end, its output discarded; its exit code (-1 when
// it cannot start).
inline int Run(const std::vector<std::string>& argv) {
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = -1;
  const int spawned = os::SpawnProcess(argv, os::SpawnOptions{"", -1, quiet, quiet}, &pid);
  close(quiet);
  if (spawned != 0) return -1;
  int code = -1;
  os::WaitProcess(pid, &code);
  return code;
}

// A certificate for the name "localhost" alone, valid two days, with its
// key: Prefix + "cert.pem" and Prefix + "key.pem". False when the tool
// failed.
inline bool MakeCertificate(const std::string& Prefix) {
  return Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
              Prefix + "key.pem", "-out", Prefix + "cert.pem", "-subj", "/CN=localhost", "-addext",
              "subjectAltName=DNS:localhost", "-days", "2"}) == 0;
}

}  // namespace testservers
