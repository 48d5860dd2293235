#include "uiframework/shell/open_save_dialog.h"

TOpenSaveDialogProc OpenSaveDialogProc = nullptr;

void SetupOpenSaveDialog(TOpenSaveDialog& Dialog, const std::string& Options) {
  size_t pos = 0;
  while ((pos = Options.find("--", pos)) != std::string::npos) {
    const size_t eq = Options.find('=', pos);
    if (eq == std::string::npos) break;
    const std::string name = Options.substr(pos + 2, eq - pos - 2);
    size_t end;
    std::string value;
    if (eq + 1 < Options.size() && Options[eq + 1] == '"') {
      end = Options.find('"', eq + 2);
      if (end == std::string::npos) end = Options.size();
      value = Options.substr(eq + 2, end - eq - 2);
      ++end;
    } else {
      end = Options.find(' ', eq + 1);
      if (end == std::string::npos) end = Options.size();
      value = Options.substr(eq + 1, end - eq - 1);
    }
    if (name == "ext")
      Dialog.DefaultExt = value;
    else if (name == "filter")
      Dialog.Filter = value;
    else if (name == "dir")
      Dialog.InitialDir = value;
    pos = end;
  }
}

bool ExecuteOpenSaveDialog(TOpenSaveDialog& Dialog) {
  return OpenSaveDialogProc != nullptr && OpenSaveDialogProc(Dialog);
}
