/*
 * Stops the program with a message when its current folder lies on a network volume.
 */
#include "descriptions/check_net_dir.h"

#include <cstdlib>

#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"

bool WorkDirOnNetwork() {
  bool network = false;
  return os::CurrentFileSystem()->IsOnNetwork(".", &network) == 0 && network;
}

void CheckNetWorkDir() {
  if (!WorkDirOnNetwork()) return;
  MessageBox(os::AnsiToOem(kNetWorkDirMessage), kMbKindInformation | kMbOk);
  // _Exit ends the process without running destructors or atexit handlers.
  std::_Exit(kNetWorkDirExitCode);
}
