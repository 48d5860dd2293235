// The host of the embedded Python interpreter: one engine per process with
// an isolated configuration (no site module, no environment variables, only
// the folders we give), execution contexts with their own dictionaries, and
// the conversion of errors in both directions. Text is code page 1251 on our
// side and UTF-8 inside Python; it is converted at every crossing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/bus/bus.h"
#include "platform/classes/lists.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/variant.h"

typedef struct _object PyObject;

// A Python error that reached C++. `PythonClass` is the interpreter's class
// that the error was matched to (NameError, OSError, ...; "" for an error of
// no known class).
class EPythonError : public Exception {
  KALO_EXCEPTION(EPythonError, Exception)
 public:
  explicit EPythonError(std::string message, std::string pythonClass = std::string())
      : Exception(std::move(message)), pythonClass_(std::move(pythonClass)) {}
  const std::string& PythonClass() const { return pythonClass_; }

 private:
  std::string pythonClass_;
};

// Sent on the application list before the interpreter starts; handlers may
// add folders (";"-separated) to the search path. The default handler adds
// the program's "stdlib.zip" and the system's standard library.
inline constexpr std::string_view kEvPreparePythonEngine = "2ZGNPQG39";
struct TEvent_PreparePythonEngine {
  std::string SearchPath;
};

// Starts the interpreter (nothing when it runs), empties its module search
// list, adds the program's "stdlib.zip" and the system's standard library to
// it and sets up every registered module.
void pyCreateEngine();
// Tears down the registered modules and finalizes the interpreter.
void pyDestroyEngine();
void pyReLoadEngine();
bool pyEngineExists();

// Appends each ";"-separated folder of `path` to sys.path unless an entry
// equal to it ignoring case is there already.
void pyAddSearchPath(std::string_view path);

// Sets a Python RuntimeError with `text` (and the message of `error` after a
// blank) unless an error is pending already.
void pyRaiseException(const std::string& text, const Exception* error = nullptr);
// Turns the pending Python error into EPythonError (a header, the class name,
// the value and the traceback lines) and clears it.
[[noreturn]] void pyRaiseError();

// A failure to add raises EError naming the key.
void pyDictSetItemString(PyObject* dict, const char* key, PyObject* value);
// The borrowed item; a missing key raises EError naming it unless allowed
// (then nil).
PyObject* pyDictGetItemString(PyObject* dict, const char* key, bool missingAllowed = false);

// Conversions between variants and Python objects (new references).
PyObject* pyVariantToObject(const Variant& value);
Variant pyObjectToVariant(PyObject* object);

// An execution context with its own global and local dictionaries; unset
// dictionaries are replaced by the main module's for each run.
class TPEContext {
 public:
  enum : int { kFileInput = 257, kEvalInput = 258 };
  // With `copyOfMain` both dictionaries start as one copy of __main__'s.
  explicit TPEContext(bool copyOfMain = false);
  ~TPEContext();
  TPEContext(const TPEContext&) = delete;
  TPEContext& operator=(const TPEContext&) = delete;

  PyObject* GlobalVars() const { return global_; }
  PyObject* LocalVars() const { return local_; }
  // Nil unsets; anything but a dictionary raises EError.
  void SetGlobalVars(PyObject* dict) { SetVars(&global_, dict, "Global"); }
  void SetLocalVars(PyObject* dict) { SetVars(&local_, dict, "Local"); }

  // The result of running `source` in `mode` (a new reference).
  PyObject* Run_CommandAsObject(std::string_view source, int mode);
  std::string Run_CommandAsString(std::string_view source, int mode);
  Variant Run_CommandAsVar(std::string_view source, int mode);

  void ExecString(std::string_view statements);
  PyObject* EvalString(std::string_view expression);
  std::string EvalStringAsStr(std::string_view expression);
  Variant EvalStringAsVar(std::string_view expression);

  // The same over the whole text of a list.
  void ExecStrings(const TStrings& lines) { ExecString(lines.Text()); }
  PyObject* EvalStrings(const TStrings& lines) { return EvalString(lines.Text()); }
  std::string EvalStringsAsStr(const TStrings& lines) { return EvalStringAsStr(lines.Text()); }
  Variant EvalStringsAsVar(const TStrings& lines) { return EvalStringAsVar(lines.Text()); }

  // A code object of an expression (a new reference) and its evaluation with
  // the context's dictionaries.
  PyObject* CompileString(std::string_view source);
  PyObject* Run_CodeAsObject(PyObject* code);
  Variant Run_CodeAsVar(PyObject* code);

 private:
  // Runs `run` with the dictionaries of this run after taking any pending
  // error, flushes the interpreter's output and raises a failed run's error.
  PyObject* RunWithVars(const std::function<PyObject*(PyObject*, PyObject*)>& run);
  static void SetVars(PyObject** slot, PyObject* dict, const char* which);
  PyObject* global_ = nullptr;
  PyObject* local_ = nullptr;
};
