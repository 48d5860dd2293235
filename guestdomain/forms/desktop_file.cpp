#include "guestdomain/forms/desktop_file.h"

#include "core/sys/paths.h"
#include "platform/classes/handle_stream.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/data_utils.h"

std::string DesktopFilePath(TCustomConnection* Connection, const std::string& FileName) {
  return AddBackSlash(GetStorageDir("WDS", Connection)) + FileName;
}

TDesktop* LoadNewDesktopFromFile(TCustomConnection* Connection, const std::string& FileName,
                                 const std::string& Title) {
  const std::string name = DesktopFilePath(Connection, FileName);
  Owned<TFileStream> file(new TFileStream(name, fmOpenRead | fmShareDenyWrite));
  return LoadDesktopFromFileStream(Connection, file.get(), Title, name);
}
