// Starting other programs and opening documents.
//
// Programs start with posix_spawn from an argument vector: no shell ever
// sees the arguments, so no text of the user can change what runs. Arguments
// and file names are code page 1251 and become UTF-8 for the new program.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace os {

struct SpawnOptions {
  // Working folder of the new program; empty: the current one.
  std::string workDir;
  // Descriptors that become the program's standard input, output and error;
  // -1 keeps this process's own. The same descriptor may serve several.
  int stdinFd = -1;
  int stdoutFd = -1;
  int stderrFd = -1;
};

// Starts argv[0] (looked up in PATH when it holds no "/") with the
// arguments. Returns 0 and *pid, or an errno: ENOENT/EACCES when the program
// cannot be run. An empty argv fails with EINVAL.
int SpawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options, pid_t* pid);

// Waits for a started program to end. *exitCode gets its exit status, or
// 128 + the signal number when a signal ended it.
int WaitProcess(pid_t pid, int* exitCode);

// True when name (with a "/": that file; else looked up in PATH) is a
// program this process may run.
bool FindProgram(const std::string& name);

// A connected pair of stream descriptors for talking with a started program
// (close-on-exec; hand one end over as its standard input and output). 0
// or an errno.
int CreateChannel(int fds[2]);
// Writes all the bytes; 0, or an errno (EPIPE once the other end is gone,
// never a signal).
int ChannelWrite(int fd, const std::string& bytes);
// Reads what is there (waiting for at least one byte): the count, 0 at the
// end, -errno on failure.
long ChannelRead(int fd, char* buffer, size_t size);
void CloseChannel(int fd);

// Opens a document or folder with the user's preferred application
// (xdg-open), without waiting for it. The child is reaped in the background.
int OpenDocument(const std::string& path);

// Shows the file `path` selected in its folder in the desktop's file
// manager (the file managers' common D-Bus call ShowItems, made by
// dbus-send), without waiting for it; where no file manager answers on the
// session bus, its folder is opened with OpenDocument. 0, or an errno when
// not even the folder could be opened.
int ShowInFileManager(const std::string& path);

// The "file://" address of an absolute path, its UTF-8 bytes other than
// letters, digits, "-._~" and "/" written as %XX.
std::string FileUri(const std::string& path);

}  // namespace os
