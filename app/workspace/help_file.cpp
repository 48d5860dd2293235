#include "app/workspace/help_file.h"

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "platform/os/file.h"

namespace {

// The companion's text; false when it cannot be read.
bool ReadCompanion(const std::string& HelpFile, std::string& Text) {
  return os::ReadWholeFile(*os::CurrentFileSystem(), HelpFile + kHelpCompanionExt, &Text) == 0;
}

}  // namespace

std::string KaloHelpFile() {
  return AddBackSlash(AddBackSlash(StartDirectory) + "APPDATA") + kHelpFileName;
}

void RefreshHelpFile(const std::string& Source, const std::string& Target) {
  std::string sourceSum, targetSum;
  if (SFileExistsE(Target) && ReadCompanion(Target, targetSum) &&
      ReadCompanion(Source, sourceSum) && sourceSum == targetSum)
    return;
  SCreateDirE(ExtractFilePath(Target));
  CopyFileE(Source, Target, false);
  CopyFileE(Source + kHelpCompanionExt, Target + kHelpCompanionExt, false);
}
