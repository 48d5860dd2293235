#include "uiframework/shell/open_save_dialog.h"

#include "core/options/options.h"
#include "uiframework/shell/program_params.h"

TOpenSaveDialogProc OpenSaveDialogProc = nullptr;

namespace {

constexpr char kParamPrefix[] = "parm:";

}  // namespace

TOpenSaveDialog* SetupOpenSaveDialog(TOpenSaveDialog* Dialog, const std::string& Options) {
  if (Dialog == nullptr) return nullptr;
  tGetOpt opts(StringToArgV(Options), "e:f:d:t:", {"ext=", "filter=", "dir=", "title="});
  for (const tOption& o : opts.Options()) {
    if (o.IsOpt({"-t", "--title"})) {
      Dialog->Title = o.Value;
    } else if (o.IsOpt({"-e", "--ext"})) {
      Dialog->DefaultExt = o.Value;
    } else if (o.IsOpt({"-f", "--filter"})) {
      Dialog->Filter = o.Value;
    } else if (o.IsOpt({"-d", "--dir"})) {
      Dialog->InitialDir = o.Value.rfind(kParamPrefix, 0) == 0
                               ? GetParamString(o.Value.substr(sizeof(kParamPrefix) - 1), "")
                               : o.Value;
    }
  }
  return Dialog;
}

void SetupOpenSaveDialog(TOpenSaveDialog& Dialog, const std::string& Options) {
  SetupOpenSaveDialog(&Dialog, Options);
}

bool ExecuteOpenSaveDialog(TOpenSaveDialog& Dialog) {
  return OpenSaveDialogProc != nullptr && OpenSaveDialogProc(Dialog);
}
