// Running a loaded module: the entry, the error routine, the transaction
// left by a failed run and the error report.
#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "dblayer/startup/trans_man.h"
#include "dbui/proclang/app_proc.h"
#include "dbui/proclang/pconst.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/authorization.h"

inline constexpr char _SModuleRunError[] = "Ошибка выполнения ведомости \"%s\"";
inline constexpr char _SModuleErrorPlace[] = "Файл: \"%s\". Строка: %d.";

void TAppProc::Execute(uint16_t key) {
  // A module is the users' code: its writes ask the user's rights.
  TUserCodeRun userCode;
  // Remembered before the module starts: SetError rolls back only a transaction that was not open
  // at this point, so one opened by the caller is left to the caller.
  ownsTransaction_ = !IsTransaction();
  uint16_t entry = mainEntry_;
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const TLibEntry& e) { return e.Key == key; });
  // Key 0 and a key with no entry in entries_ both fall back to the main entry.
  if (key != 0 && found != entries_.end()) entry = found->Offset;
  try {
    try {
      Run(entry);
    } catch (...) {
      // The error routine runs while the first exception is still being handled; the rethrow then
      // hands that exception to the outer handlers, which report it.
      HandleError();
      throw;
    }
  } catch (const EProcException& e) {
    const std::string report = ErrorReport(e.Message());
    if (!report.empty()) throw ELog(EError(report), 1);
    return;
  } catch (const Exception& e) {
    if (!RemovableException(e)) throw;
    // An exception raised outside the machine leaves the code at 0, for which ErrorReport returns
    // nothing. With kPeBuiltIn the report carries the exception's own text.
    if (ErrorCode() == 0) SetErrorCode(kPeBuiltIn);
    const std::string report = ErrorReport(e.Message());
    if (!report.empty()) throw ELog(EError(report), 1);
    return;
  }
  SetFlags(Flags() & ~kPlNoErrorRoutine);
  Restore();
}

void TAppProc::HandleError() {
  const uint16_t code = ErrorCode();
  if (code == kPeStackOverflow || code == kPeNotLoaded || (Flags() & kPlNoErrorRoutine) != 0)
    return;
  // Code and offset are saved because an error inside the routine would overwrite them; both are
  // put back after it has run.
  const uint16_t offset = ErrorOffset();
  SetErrorCode(0);
  SetFlags(Flags() | kPlIgnoreErrors);
  if (errorEntry_ != 0) {
    try {
      Run(errorEntry_);
    } catch (const Exception&) {
      // The routine's own failures are dropped: the first error is the one
      // to report.
    }
  }
  // A stop with kPeFirstStop is cleared instead of restored, so ErrorReport gives an empty text
  // and Execute returns quietly.
  if (code != kPeFirstStop) {
    SetErrorCode(code);
    SetErrorOffset(offset);
  } else {
    SetErrorCode(0);
  }
}

void TAppProc::SetError(uint16_t code, const std::string& text) {
  try {
    TProcLang::SetError(code, text);
  } catch (...) {
    if (ownsTransaction_ && code != 0 && IsTransaction()) RollBack(0);
    throw;
  }
}

void TAppProc::Unload() {
  AllocData(0);
  SetCode({});
  codeCapacity_ = 0;
  mainEntry_ = errorEntry_ = 0;
  entries_.clear();
}

std::string TAppProc::ErrorReport(const std::string& builtInText) const {
  const uint16_t code = ErrorCode();
  if (code == 0 || code == kPeFirstStop) return {};
  std::string message;
  if (code == kPeBuiltIn) {
    message = builtInText;
  } else {
    // Codes above kPeFirstStop are shown relative to it: kPeFirstStop + 3 is printed as 3, while
    // ProcErrorText still gets the full code.
    const bool stop = code > kPeFirstStop;
    message = Format("%s %s по адресу %d \"%s\"", stop ? "Ошибка программы " : "Ошибка",
                     std::to_string(stop ? code - kPeFirstStop : code).c_str(), ErrorOffset(),
                     ProcErrorText(code).c_str());
  }
  std::string place;
  std::string file;
  uint16_t line = 0;
  GetDebugInfo(ErrorOffset(), file, line);
  // line stays 0 when the look-up finds nothing, and the report then ends without a place.
  if (line > 0) place = "\r" + Format(_SModuleErrorPlace, file.c_str(), line);
  return Format(_SModuleRunError, moduleName_.c_str()) + "\r" + "\r" + message + place;
}
