#include "core/exceptions/exceptions.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/object.h"

const char* const _stInternalError =
    "Произошла внутренняя ошибка программы. Обратитесь к разработчику.";
const char* const _stLocationFormat = "%s\r\nСлужебная информация: модуль %s, строка %d";
const char* const _stNoLocation = "\r\nСлужебная информация недоступна.";
const char* const _stFileNotFound = "Файл \"%s\" не найден.";
const char* const _stObjectOfClass = "Объект для обработки - экземпляр класса \"%s\".";
const char* const _stObjectNotGiven = "Объект для обработки не задан.";
const char* const _stCallToAdm = "Обратитесь к администратору системы.";
const char* const _stInPageError =
    "Системе не удалось обеспечить программе доступ к области памяти.\r\n"
    "Ошибка могла возникнуть например при разрыве локальной сети,\r\n"
    "если программа находится на сетевом диске.\r\n"
    "Выполнение программы будет прервано.";

TGetLocationProc GetLocationProc = nullptr;
TAddExceptionContextProc AddExceptionContext = nullptr;

namespace {

constexpr char kApplicationError[] = "Ошибка приложения: ";

thread_local std::exception_ptr tExceptionChain;

}  // namespace

EError::EError(const std::string& message)
    : ESException(message.empty() ? std::string(kApplicationError) : message) {
  SetExceptionFlag(0, false);
}

EError EError::MakeSilent() {
  EError e(std::string{});
  e.silent_ = true;
  return e;
}

void ELogInPlace(Exception& e, int mode) {
  e.SetExceptionFlag(0, (mode & 1) != 0);
  e.SetExceptionFlag(1, (mode & 2) == 0);
}

void Contract(bool condition, const std::string& msg, std::source_location where) {
  if (condition) return;
  std::string m = msg.empty() ? std::string(_stInternalError) : msg;
  if (GetLocationProc != nullptr) {
    TLocation location;
    GetLocationProc(TCodeAddress{__builtin_return_address(0), where}, location);
    if (location.SourceName.empty()) {
      m += _stNoLocation;
    } else {
      m = Format(_stLocationFormat, m.c_str(), location.SourceName.c_str(), location.LineNumber);
    }
  }
  throw ESContractViolated(m);
}

void RaiseCantExtract(const std::string& msg, const TObject* obj) {
  std::string t = obj != nullptr ? Format(_stObjectOfClass, obj->ClassName().c_str())
                                 : std::string(_stObjectNotGiven);
  throw ECantExtract(msg + "\r" + t);
}

bool RemovableException(const Exception& e) { return !e.Is<EAbort>(); }

Exception& EConcat(Exception& e, const Exception& e2, int mode) {
  e.SetMessage(e.Message() + "\r\n" + e2.Message());
  ELogInPlace(e, mode);
  return e;
}

void HandOverException(const std::exception_ptr& e) {
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (Exception& ex) {
    // The exception object lives in `e`; the reference edits it in place.
    ex.SetExceptionFlag(0, false);
    ex.SetPrevious(tExceptionChain);
  } catch (...) {
    // Other exception types carry no link: they join the chain as they are.
  }
  tExceptionChain = e;
}

std::exception_ptr CurrentExceptionChain() { return tExceptionChain; }

// ---- The in-page error: SIGBUS ends the process with exit code 233.

namespace {

std::atomic<TFatalLogHook> gFatalLogHook{nullptr};
std::atomic<int> gInPageCounter{0};
int gStarts = 0;
struct sigaction gPreviousBus;
// The message in UTF-8, made before any signal so the handler only writes.
std::string* gInPageUtf8 = nullptr;

void OnBusError(int) {
  if (gInPageCounter.fetch_add(1) == 0 && gInPageUtf8 != nullptr) {
    const std::string& text = *gInPageUtf8;
    ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    if (TFatalLogHook hook = gFatalLogHook.load()) hook(text.data(), text.size());
  }
  _exit(kInPageErrorExitCode);
}

}  // namespace

void SetFatalLogHook(TFatalLogHook hook) { gFatalLogHook.store(hook); }

void StartExceptionHooks() {
  if (gStarts++ > 0) return;
  if (gInPageUtf8 == nullptr) gInPageUtf8 = new std::string(os::Cp1251ToUtf8(_stInPageError));
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = &OnBusError;
  // A fault inside the handler (the log hook touching a lost page too) must
  // enter it again and end with 233: while blocked, a synchronous SIGBUS
  // would kill the process by the signal instead.
  action.sa_flags = SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &gPreviousBus);
}

void StopExceptionHooks() {
  if (gStarts == 0 || --gStarts > 0) return;
  sigaction(SIGBUS, &gPreviousBus, nullptr);
}
