/*
 * Runs one embedded Python interpreter for the process and carries text, values and errors between
 * it and C++. pyCreateEngine collects search paths through an event, starts the interpreter in
 * isolation, rebuilds sys.path and then initializes the registered modules; pyDestroyEngine undoes
 * this in reverse. Scripts and compiled code run through TPEContext, whose RunWithVars chooses the
 * dictionaries, flushes output and turns a Python error into EPythonError by way of pyRaiseError.
 * Program text is in code page 1251 and Python's in UTF-8, so strings are converted at each
 * crossing. Apart from starting it, the functions here that touch Python objects need a running
 * interpreter.
 */
#include "descriptions/python/py_engine.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <functional>

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "descriptions/python/py_registry.h"
#include "platform/os/codepage.h"
#include "platform/os/process_info.h"
#include "platform/rtl/logging.h"

namespace {

bool engineRunning = false;

// The text form of a Python object in code page 1251. A character that 1251
// lacks raises EConvertError, except in `lossy` mode (for error messages,
// which must get through whatever they hold), where it becomes '?'.
std::string TextOf(PyObject* object, bool lossy = false) {
  if (object == nullptr) return {};
  PyObject* str = PyObject_Str(object);
  const char* utf8 = nullptr;
  Py_ssize_t size = 0;
  if (str != nullptr) utf8 = PyUnicode_AsUTF8AndSize(str, &size);
  if (utf8 == nullptr) {
    Py_XDECREF(str);
    // Lossy mode must not raise: pyRaiseError itself calls this function in that mode, and raising
    // here would lead back into it.
    if (!lossy) pyRaiseError();
    PyErr_Clear();
    return {};
  }
  std::string result;
  if (!os::TryUtf8ToCp1251(std::string_view(utf8, size), &result)) {
    if (!lossy) {
      Py_DECREF(str);
      return os::Utf8ToCp1251(std::string_view(utf8, size));
    }
    PyObject* bytes = PyUnicode_AsEncodedString(str, "cp1251", "replace");
    result = bytes != nullptr ? std::string(PyBytes_AS_STRING(bytes), PyBytes_GET_SIZE(bytes))
                              : std::string();
    Py_XDECREF(bytes);
    PyErr_Clear();
  }
  Py_DECREF(str);
  return result;
}

PyObject* NewText(std::string_view text1251) {
  const std::string utf8 = os::Cp1251ToUtf8(text1251);
  return PyUnicode_FromStringAndSize(utf8.data(), static_cast<Py_ssize_t>(utf8.size()));
}

// Every LF not preceded by CR becomes CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "a\nb\r\nc" becomes "a\r\nb\r\nc"; a CR standing alone is left as it is.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// The interpreter's classes that an error is matched to, the most specific
// first. The older names of the hierarchy are covered by their Python 3
// classes: IOError, EnvironmentError and WindowsError by OSError, and the
// old root of the standard errors by Exception.
constexpr const char* kErrorClasses[] = {"SystemExit",
                                         "StopIteration",
                                         "KeyboardInterrupt",
                                         "ImportError",
                                         "OSError",
                                         "EOFError",
                                         "NotImplementedError",
                                         "RuntimeError",
                                         "UnboundLocalError",
                                         "NameError",
                                         "AttributeError",
                                         "TabError",
                                         "IndentationError",
                                         "SyntaxError",
                                         "TypeError",
                                         "AssertionError",
                                         "IndexError",
                                         "KeyError",
                                         "LookupError",
                                         "OverflowError",
                                         "ZeroDivisionError",
                                         "FloatingPointError",
                                         "ArithmeticError",
                                         "UnicodeEncodeError",
                                         "UnicodeDecodeError",
                                         "UnicodeTranslateError",
                                         "UnicodeError",
                                         "ValueError",
                                         "ReferenceError",
                                         "SystemError",
                                         "MemoryError",
                                         "UserWarning",
                                         "DeprecationWarning",
                                         "SyntaxWarning",
                                         "RuntimeWarning",
                                         "FutureWarning",
                                         "PendingDeprecationWarning",
                                         "Warning",
                                         "Exception"};

// The first match wins, which is why subclasses must stand before their bases in the list.
// FileNotFoundError, for example, is not listed and gives "OSError". An exception outside all the
// listed classes, such as GeneratorExit, gives an empty name.
std::string MatchedClass(PyObject* type) {
  PyObject* builtins = PyEval_GetBuiltins();
  for (const char* name : kErrorClasses) {
    PyObject* cls = builtins ? PyDict_GetItemString(builtins, name) : nullptr;
    if (cls != nullptr && PyErr_GivenExceptionMatches(type, cls)) return name;
  }
  return {};
}

// The traceback lines joined, or the reason they could not be had.
std::string TracebackText(PyObject* traceback) {
  try {
    PyObject* main = PyImport_AddModule("__main__");
    if (main == nullptr) throw EError("Ошибка при выполнении скрипта. Id: 1.");
    // A dictionary of its own keeps the helper's names out of __main__. PyRun_String needs the
    // builtins in it for the import to work.
    PyObject* dict = PyDict_New();
    if (dict == nullptr) throw EError("Ошибка при выполнении скрипта. Id: 2.");
    PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins());
    PyDict_SetItemString(dict, "TraceBack", traceback);
    PyObject* result =
        PyRun_String("import traceback\nTraceBackText = ''.join(traceback.format_tb(TraceBack))\n",
                     Py_file_input, dict, dict);
    if (result == nullptr) {
      Py_DECREF(dict);
      throw EError("Ошибка при выполнении скрипта. Id: 3.");
    }
    Py_DECREF(result);
    PyObject* text = PyDict_GetItemString(dict, "TraceBackText");
    if (text == nullptr) {
      Py_DECREF(dict);
      throw EError("Ошибка при выполнении скрипта. Id: 4.");
    }
    std::string lines = TextOf(text, true);
    Py_DECREF(dict);
    while (!lines.empty() && static_cast<unsigned char>(lines.back()) <= ' ') lines.pop_back();
    return WithCrLf(lines);
  } catch (const Exception& e) {
    // A failure here must not hide the script's error being reported, so the secondary error is
    // cleared and its reason takes the place of the traceback.
    PyErr_Clear();
    return "Описание стека вызовов получить не удалось: " + e.Message() + "\r\n";
  }
}

// A missing attribute or one that is not an integer gives 0. The error such a lookup leaves is
// cleared, since further Python calls must not start with one pending.
int AttrInt(PyObject* object, const char* name) {
  PyObject* value = PyObject_GetAttrString(object, name);
  long result = value != nullptr && PyLong_Check(value) ? PyLong_AsLong(value) : 0;
  Py_XDECREF(value);
  PyErr_Clear();
  return static_cast<int>(result);
}

std::string AttrText(PyObject* object, const char* name) {
  PyObject* value = PyObject_GetAttrString(object, name);
  std::string result = value != nullptr && value != Py_None ? TextOf(value, true) : std::string();
  Py_XDECREF(value);
  PyErr_Clear();
  return result;
}

// The variant of a new result, which is released.
Variant TakeVariant(PyObject* result) {
  // Takes over the caller's reference and releases it on both paths, since the conversion can
  // raise, for instance on an integer beyond 64 bits.
  try {
    Variant value = pyObjectToVariant(result);
    Py_DECREF(result);
    return value;
  } catch (...) {
    Py_DECREF(result);
    throw;
  }
}

void CheckPendingError() {
  if (PyErr_Occurred() != nullptr) pyRaiseError();
}

// Everything the interpreter needs of the standard library: the archive
// beside the program (what an installed system ships) and the system's own.
std::string StandardSearchPath() {
  const std::string stdlib = KALO_PYTHON_STDLIB;
  return ExtractFilePath(os::ProgramPath()) + "stdlib.zip;" + stdlib + ";" + stdlib +
         "/lib-dynload";
}

void hnd_PreparePythonEngine(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_PreparePythonEngine*>(event.Data);
  // The leading semicolon may leave an empty entry when nothing was gathered before; RegisterPath
  // skips empty entries.
  data->SearchPath += ";" + StandardSearchPath();
}

void RunPlain(const char* statements) {
  TPEContext context;
  context.ExecString(statements);
}

}  // namespace

// Turns the pending Python error into an EPythonError carrying the message and the matched class
// name. It does not return: with no error pending it raises a general message instead. All texts
// are taken while the three fetched references are still held, and these are released before the
// throw.
void pyRaiseError() {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) throw EPythonError("RaiseError: could'nt fetch last exception");
  // A fetched value may still be a bare argument or null; normalizing makes it an instance of the
  // type, which the attribute reads below depend on.
  PyErr_NormalizeException(&type, &value, &traceback);
  const std::string name =
      "Необработанное исключение при выполнении сценария Python. Ниже приводится подробная "
      "информация.\r\n" +
      std::string(reinterpret_cast<PyTypeObject*>(type)->tp_name);
  const std::string valueText = TextOf(value, true);
  const std::string matched = MatchedClass(type);
  std::string message;
  // The place of a syntax error is in the exception's own attributes, so the message is built from
  // them and no traceback is added.
  if (PyErr_GivenExceptionMatches(type, PyExc_SyntaxError)) {
    std::string text = AttrText(value, "text");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    message = name + ": " + AttrText(value, "msg") + " (line " +
              std::to_string(AttrInt(value, "lineno")) + ", offset " +
              std::to_string(AttrInt(value, "offset")) + "): '" + text + "'";
  } else {
    message = valueText.empty() ? name : name + ": " + valueText;
    if (traceback != nullptr) message += "\r\n" + TracebackText(traceback);
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  PyErr_Clear();
  throw EPythonError(message, matched);
}

// The opposite direction: sets a Python RuntimeError from a C++ failure. An error already pending
// is kept, as it is nearer the cause.
void pyRaiseException(const std::string& text, const Exception* error) {
  if (PyErr_Occurred() != nullptr) return;
  const std::string full = error != nullptr ? text + " " + error->Message() : text;
  PyErr_SetString(PyExc_RuntimeError, os::Cp1251ToUtf8(full).c_str());
}

// Returns a new reference that the caller must release. Currency and date values travel as floats,
// so they come back from pyObjectToVariant as plain doubles.
PyObject* pyVariantToObject(const Variant& value) {
  if (value.IsClear()) Py_RETURN_NONE;
  switch (value.VarType()) {
    case varBoolean:
      return PyBool_FromLong(value.ToBoolean());
    case varDouble:
    case varCurrency:
    case varDate:
      return PyFloat_FromDouble(value.ToDouble());
    default:
      break;
  }
  if (value.IsOrdinal()) return PyLong_FromLongLong(value.ToInt64());
  return NewText(value.ToString());
}

Variant pyObjectToVariant(PyObject* object) {
  if (object == nullptr || object == Py_None) return Variant::MakeNull();
  // Python's bool is a subclass of int, so it must be tested first or True would come back as the
  // integer 1.
  if (PyBool_Check(object)) return Variant(object == Py_True);
  if (PyLong_Check(object)) {
    const long long v = PyLong_AsLongLong(object);
    // -1 is both a valid value and the failure mark; only a pending error, as for an integer
    // beyond 64 bits, tells them apart.
    if (v == -1 && PyErr_Occurred() != nullptr) pyRaiseError();
    // Values within 32 bits become an int and larger ones stay 64-bit: 5 gives an int, 3000000000
    // a long long.
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
    return Variant(v);
  }
  if (PyFloat_Check(object)) return Variant(PyFloat_AsDouble(object));
  // Any other object is taken through str(), so the list [1, 2] arrives as the text "[1, 2]".
  return Variant(TextOf(object));
}

// The dictionary takes its own reference to `value`; the caller keeps and must release its own.
void pyDictSetItemString(PyObject* dict, const char* key, PyObject* value) {
  if (PyDict_SetItemString(dict, key, value) != 0) {
    PyErr_Clear();
    throw EError(std::string("Ошибка добавления объекта в словарь. Ключ: \"") + key + "\".");
  }
}

// The result is a borrowed reference: it must not be released and lasts only while the dictionary
// holds it. With `missingAllowed` an absent key gives null.
PyObject* pyDictGetItemString(PyObject* dict, const char* key, bool missingAllowed) {
  PyObject* item = PyDict_GetItemString(dict, key);
  if (item == nullptr && !missingAllowed) {
    throw EError(std::string("Ошибка получения объекта из словаря. Ключ: \"") + key + "\".");
  }
  return item;
}

bool pyEngineExists() { return engineRunning; }

// Does nothing when the engine already runs. On a failure after start-up the interpreter is shut
// down again and the error passed on, so a later call can start afresh.
void pyCreateEngine() {
  if (engineRunning) return;
  TEvent_PreparePythonEngine prepare;
  SendEventEx(GetAppEventList(), kEvPreparePythonEngine, &prepare,
              ProcToEventHandler(&hnd_PreparePythonEngine));

  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  config.site_import = 0;
  config.use_environment = 0;
  config.install_signal_handlers = 0;
  // Tells Python to use exactly the list filled below instead of working out paths of its own.
  config.module_search_paths_set = 1;
  PyStatus status = PyStatus_Ok();
  // Start-up imports only from the standard library; the full search path
  // replaces this list once the interpreter runs.
  const std::string start = StandardSearchPath();
  // Splits at semicolons: for "a;b", of size 3, `from` takes 0 and 2, then 4 ends the loop. A
  // failed status ends it early, and the failure is reported after the configuration is released.
  for (size_t from = 0; from <= start.size() && !PyStatus_Exception(status);) {
    size_t to = start.find(';', from);
    if (to == std::string::npos) to = start.size();
    std::wstring wide;
    for (char16_t c : os::Cp1251ToUtf16(start.substr(from, to - from))) {
      wide += static_cast<wchar_t>(c);
    }
    status = PyWideStringList_Append(&config.module_search_paths, wide.c_str());
    from = to + 1;
  }
  if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
  PyConfig_Clear(&config);
  if (PyStatus_Exception(status)) {
    throw EError("Не удалось построить экземпляр интерпретатора Python.");
  }
  // Set before the modules are initialized, so pyEngineExists already gives true while they do so.
  engineRunning = true;
  try {
    // The start-up list is dropped so that the gathered paths keep their own order, with the
    // standard ones where the event put them.
    RunPlain("import sys\nsys.path = []\n");
    pyAddSearchPath(prepare.SearchPath);
    RegisteredPyModules().Initialize();
  } catch (...) {
    engineRunning = false;
    Py_FinalizeEx();
    throw;
  }
}

void pyDestroyEngine() {
  if (!engineRunning) return;
  // The modules are finalized while the interpreter still lives, because releasing Python objects
  // needs it. The shutdown goes on after a failure here.
  LogFailureOf("Модули Python не сняты", [] { RegisteredPyModules().Finalize(); });
  engineRunning = false;
  Py_FinalizeEx();
}

// Objects obtained from the old interpreter are invalid afterwards and must not be kept across
// this call.
void pyReLoadEngine() {
  pyDestroyEngine();
  pyCreateEngine();
}

// Appends the entries of a semicolon-separated list to sys.path, skipping empty ones and those
// already present whatever their letter case. For "C:\Lib;c:\lib;;D:\X" on an empty sys.path, only
// C:\Lib and D:\X are added.
void pyAddSearchPath(std::string_view path) {
  TPEContext context;
  PyObject* dict = PyDict_New();
  PyObject* text = NewText(path);
  context.SetLocalVars(dict);
  // The context holds its own reference by now, which keeps `dict` valid for the rest of the
  // function.
  Py_DECREF(dict);
  try {
    pyDictSetItemString(dict, "Path", text);
  } catch (...) {
    Py_XDECREF(text);
    throw;
  }
  Py_DECREF(text);
  // The path is passed as a variable rather than pasted into the source, so quotes and backslashes
  // in it need no escaping. sys is imported inside the function because its globals are those of
  // __main__, not the local dictionary in which it is defined.
  context.ExecString(
      "def RegisterPath(Path):\n"
      "    import sys\n"
      "    known = [p.upper() for p in sys.path]\n"
      "    for item in Path.split(';'):\n"
      "        if item and item.upper() not in known:\n"
      "            sys.path.append(item)\n"
      "            known.append(item.upper())\n"
      "RegisterPath(Path)\n");
}

// With `copyOfMain` the script sees what __main__ holds, but names it assigns stay out of
// __main__. The copy is shallow, so changes made to a shared object are visible in both.
TPEContext::TPEContext(bool copyOfMain) {
  if (!copyOfMain) return;
  PyObject* main = PyImport_AddModule("__main__");
  if (main == nullptr) pyRaiseError();
  global_ = PyDict_Copy(PyModule_GetDict(main));
  if (global_ == nullptr) pyRaiseError();
  // One dictionary serves as globals and locals, as at module level, so functions defined by a
  // script can see its other names. Each slot holds its own reference.
  local_ = global_;
  Py_INCREF(local_);
}

TPEContext::~TPEContext() {
  // Functions defined by a script refer back to their globals, and clearing breaks such cycles. A
  // dictionary set by the caller as the local one is emptied too, so its results must be read
  // while the context lives.
  if (local_ != nullptr) PyDict_Clear(local_);
  Py_XDECREF(local_);
  Py_XDECREF(global_);
}

void TPEContext::SetVars(PyObject** slot, PyObject* dict, const char* which) {
  if (dict != nullptr && !PyDict_Check(dict)) {
    throw EError(std::string("tPEContext: в свойство ") + which +
                 "Vars допустимо устанавливать только словарь Python.");
  }
  // The new reference is taken before the old one is dropped, so setting the same dictionary again
  // cannot destroy it. A null makes runs fall back to __main__'s dictionary.
  Py_XINCREF(dict);
  Py_XDECREF(*slot);
  *slot = dict;
}

// Calls `run` with the context's dictionaries, or __main__'s for a slot left null, and returns a
// new reference that the caller releases. An error left over from earlier calls is raised first,
// so that it is not mistaken for this run's.
PyObject* TPEContext::RunWithVars(const std::function<PyObject*(PyObject*, PyObject*)>& run) {
  CheckPendingError();
  PyObject* main = PyImport_AddModule("__main__");
  if (main == nullptr) throw EPythonError("Run_CommandAsObject: can't create __main__");
  PyObject* mainDict = PyModule_GetDict(main);
  PyObject* result = run(global_ ? global_ : mainDict, local_ ? local_ : mainDict);
  // Output the interpreter buffered is flushed whatever the outcome; the
  // run's own error waits meanwhile.
  PyObject *type, *value, *traceback;
  // Fetching also clears the error, without which the flushing code could not run properly. A
  // failure to flush is dropped, and the run's own error is then put back for pyRaiseError.
  PyErr_Fetch(&type, &value, &traceback);
  PyObject* flushed = PyRun_String(
      "import sys\nif sys.stdout: sys.stdout.flush()\nif sys.stderr: sys.stderr.flush()\n",
      Py_file_input, mainDict, mainDict);
  if (flushed == nullptr) PyErr_Clear();
  Py_XDECREF(flushed);
  PyErr_Restore(type, value, traceback);
  if (result == nullptr) pyRaiseError();
  return result;
}

// Line ends are made LF before parsing: "a\r\nb\rc" becomes "a\nb\nc". `mode` decides whether the
// source is read as statements or as one expression.
PyObject* TPEContext::Run_CommandAsObject(std::string_view source, int mode) {
  std::string clean;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\r') {
      clean += '\n';
      if (i + 1 < source.size() && source[i + 1] == '\n') ++i;
    } else {
      clean += source[i];
    }
  }
  const std::string utf8 = os::Cp1251ToUtf8(clean);
  return RunWithVars([&](PyObject* globals, PyObject* locals) {
    return PyRun_String(utf8.c_str(), mode, globals, locals);
  });
}

std::string TPEContext::Run_CommandAsString(std::string_view source, int mode) {
  PyObject* result = Run_CommandAsObject(source, mode);
  std::string text = TextOf(result);
  Py_DECREF(result);
  return text;
}

Variant TPEContext::Run_CommandAsVar(std::string_view source, int mode) {
  return TakeVariant(Run_CommandAsObject(source, mode));
}

// Accepts a single expression, not statements. The code object returned is a new reference that
// can be run repeatedly with Run_CodeAsObject, which does not release it.
PyObject* TPEContext::CompileString(std::string_view source) {
  CheckPendingError();
  PyObject* code = Py_CompileString(os::Cp1251ToUtf8(source).c_str(), "<string>", kEvalInput);
  if (code == nullptr) pyRaiseError();
  return code;
}

PyObject* TPEContext::Run_CodeAsObject(PyObject* code) {
  return RunWithVars([code](PyObject* globals, PyObject* locals) {
    return PyEval_EvalCode(code, globals, locals);
  });
}

Variant TPEContext::Run_CodeAsVar(PyObject* code) { return TakeVariant(Run_CodeAsObject(code)); }

void TPEContext::ExecString(std::string_view statements) {
  // Statements yield None, but it still comes as a reference that has to be released.
  Py_DECREF(Run_CommandAsObject(statements, kFileInput));
}

PyObject* TPEContext::EvalString(std::string_view expression) {
  return Run_CommandAsObject(expression, kEvalInput);
}

std::string TPEContext::EvalStringAsStr(std::string_view expression) {
  return Run_CommandAsString(expression, kEvalInput);
}

Variant TPEContext::EvalStringAsVar(std::string_view expression) {
  return Run_CommandAsVar(expression, kEvalInput);
}
