#include "uiframework/forms/preview/open_file.h"

#include <cerrno>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "platform/os/process.h"

std::function<int(const std::string& Verb, const std::string& Path)> ShellVerbProc;

namespace {
int RunVerb(const std::string& Verb, const std::string& Path) {
  if (ShellVerbProc) return ShellVerbProc(Verb, Path);
  return Verb == "open" ? os::OpenDocument(Path) : ENOSYS;
}
}  // namespace

void EditOrOpenFile(const std::string& Path, bool Edit, const std::string& ErrorText) {
  try {
    int err = RunVerb(Edit ? "edit" : "open", Path);
    if (err != 0 && Edit) err = RunVerb("open", Path);
    if (err != 0) throw EError(std::strerror(err));
  } catch (Exception& e) {
    if (!ErrorText.empty()) e.SetMessage(ErrorText + "\r" + e.Message());
    throw;
  }
}
