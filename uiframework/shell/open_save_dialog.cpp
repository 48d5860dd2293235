#include "uiframework/shell/open_save_dialog.h"

#include "core/options/options.h"
#include "uiframework/shell/program_params.h"

TOpenSaveDialogProc OpenSaveDialogProc = nullptr;

namespace {

constexpr char kParamPrefix[] = "parm:";
// The command-line reader cuts --dir="x" into "--dir=" and "x"; an option
// reader takes that next argument as the value, but refuses a quoted empty
// value ("--dir=" and ""), which here is an empty folder (an empty start
// folder, say). So "--name=" takes the argument after it (unless that is an
// option) and an empty value stands in as kEmptyValue meanwhile.
constexpr char kEmptyValue[] = "\x01";

std::vector<std::string> Arguments(const std::string& Options) {
  std::vector<std::string> args;
  const std::vector<std::string> split = StringToArgV(Options);
  for (size_t i = 0; i < split.size(); ++i) {
    std::string arg = split[i];
    const bool bareLong = arg.starts_with("--") && arg.size() > 3 && arg.back() == '=' &&
                          arg.find('=') == arg.size() - 1;
    if (bareLong && i + 1 < split.size() && !split[i + 1].starts_with("-")) arg += split[++i];
    if (bareLong && arg.back() == '=') arg += kEmptyValue;
    args.push_back(arg);
  }
  return args;
}

}  // namespace

TOpenSaveDialog* SetupOpenSaveDialog(TOpenSaveDialog* Dialog, const std::string& Options) {
  if (Dialog == nullptr) return nullptr;
  tGetOpt opts(Arguments(Options), "e:f:d:t:", {"ext=", "filter=", "dir=", "title="});
  for (tOption o : opts.Options()) {
    if (o.Value == kEmptyValue) o.Value.clear();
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
