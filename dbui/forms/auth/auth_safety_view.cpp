#include "dbui/forms/auth/auth_safety_view.h"

#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dbui/auth/auth_safety.h"
#include "dbui/forms/text_viewer.h"
#include "platform/os/codepage.h"

void CheckAuthorizationSafety(TMeridDB_Connection* Connection) {
  const std::string file = AddBackSlash(StartDirectory) + kSafetyProtocolFile;
  const TSafetyRunResult run = RunAuthorizationSafetyChecks(Connection, file);
  if (run.Summary.empty()) return;
  ShowAnsiFileInMemo(file, kSafetyProtocolFile, true);
  MessageBox(os::AnsiToOem(run.Summary), kMbKindInformation | kMbOk);
}
