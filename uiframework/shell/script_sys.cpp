// The module "MeridSys": the core's dates (16-bit day numbers), times
// (seconds of the day), date and time texts, path styles and the program
// log, for scripts.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/dates/date_arith.h"
#include "core/dates/date_format.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "dblayer/records/field_text.h"
#include "descriptions/python/py_engine.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/logging.h"
#include "uiframework/shell/script_module_parts.h"
#include "uiframework/shell/script_modules.h"

namespace {

constexpr char kLongTimeFormat[] = "hh:mm:ss";

// The core's texts are in code page 1251 while PyUnicode_FromString takes UTF-8, so each text
// returned to a script is converted here. The result is a new reference that the wrapper hands on,
// or null with the Python error set.
PyObject* Text(const std::string& text1251) {
  return PyUnicode_FromString(os::Cp1251ToUtf8(text1251).c_str());
}

// Dates are 16-bit day numbers, so the cast keeps only the low 16 bits of the argument: 65537 is
// read as day 1. An argument that does not fit a C int has by then been refused by the parser.
PyObject* DateToDMYPy(PyObject*, PyObject* args) {
  int date = 0;
  if (!PyArg_ParseTuple(args, "i:DateToDMY", &date)) return nullptr;
  int d = 0, m = 0, y = 0;
  DateToDMY(static_cast<SDate>(date), d, m, y);
  return Py_BuildValue("(iii)", d, m, y);
}

// The three numbers go to DMYtoDate without a range check here, and its answer reaches the script
// as a plain integer.
PyObject* DMYToDatePy(PyObject*, PyObject* args) {
  int d = 0, m = 0, y = 0;
  if (!PyArg_ParseTuple(args, "iii:DMYToDate", &d, &m, &y)) return nullptr;
  return PyLong_FromLong(DMYtoDate(d, m, y));
}

// (int) or (str, int): the format (Default without one) and the number;
// false after setting the prefixed call error.
bool FormatAndNumber(PyObject* args, const char* Prefix, const char* Default, std::string& Fmt,
                     long& Number) {
  // METH_VARARGS guarantees a tuple. PyTuple_GetItem lends its references, so nothing taken from
  // args here may be released.
  const Py_ssize_t n = PyTuple_Size(args);
  PyObject* last = n >= 1 ? PyTuple_GetItem(args, n - 1) : nullptr;
  // The count is tested before any item is fetched, because asking for item 0 of an empty tuple
  // would set an IndexError of its own. A Python bool passes as the number, being a kind of int.
  const bool ok = (n == 1 || (n == 2 && PyUnicode_Check(PyTuple_GetItem(args, 0)))) &&
                  last != nullptr && PyLong_Check(last);
  if (!ok) {
    RaisePrefixed(Prefix, EError(_SBadFormatCall));
    return false;
  }
  Fmt = n == 2 ? os::Utf8ToCp1251(PyUnicode_AsUTF8(PyTuple_GetItem(args, 0))) : Default;
  // PyLong_AsLong gives -1 both for a real -1 and for a number too large for a long. Only the
  // pending Python error tells them apart, so success is judged by that and not by the value.
  Number = PyLong_AsLong(last);
  return PyErr_Occurred() == nullptr;
}

// A call with (date) uses LongDateFormat and a call with (format, date) uses the format given. On
// a bad call FormatAndNumber has already set the error, so returning null is enough.
PyObject* DateToDateStringPy(PyObject*, PyObject* args) {
  std::string fmt;
  long date = 0;
  if (!FormatAndNumber(args, "MeridSys.DateToDateString:", LongDateFormat, fmt, date))
    return nullptr;
  return Text(DateToDateString(fmt, static_cast<SDate>(date), false));
}

PyObject* TodayPy(PyObject*, PyObject*) { return PyLong_FromLong(Today()); }
PyObject* TodayStringPy(PyObject*, PyObject*) { return Text(TodayString(LongDateFormat)); }

// With times counted in seconds of the day, 3661 splits into (1, 1, 1): 3600 + 60 + 1. HMSToTimePy
// goes the other way.
PyObject* TimeToHMSPy(PyObject*, PyObject* args) {
  int time = 0;
  if (!PyArg_ParseTuple(args, "i:TimeToHMS", &time)) return nullptr;
  int h = 0, m = 0, s = 0;
  TimeToHMS(time, h, m, s);
  return Py_BuildValue("(iii)", h, m, s);
}

PyObject* HMSToTimePy(PyObject*, PyObject* args) {
  int h = 0, m = 0, s = 0;
  if (!PyArg_ParseTuple(args, "iii:HMSToTime", &h, &m, &s)) return nullptr;
  return PyLong_FromLong(HMStoTime(h, m, s));
}

// Takes its arguments through the same check as DateToDateStringPy, with kLongTimeFormat as the
// fallback and its own prefix for the error.
PyObject* TimeToTimeStringPy(PyObject*, PyObject* args) {
  std::string fmt;
  long time = 0;
  if (!FormatAndNumber(args, "MeridSys.TimeToTimeString:", kLongTimeFormat, fmt, time))
    return nullptr;
  return Text(TimeToTimeString(fmt, static_cast<STime>(time)));
}

PyObject* CurrentTimePy(PyObject*, PyObject*) { return PyLong_FromLong(CurrentTime()); }
PyObject* CurrentTimeStringPy(PyObject*, PyObject*) {
  return Text(CurrentTimeString(kLongTimeFormat));
}

// The tuple comes back as days, months, years, the order in which IncDate takes its steps after
// the date.
PyObject* DateDiffPy(PyObject*, PyObject* args) {
  int d1 = 0, d2 = 0;
  if (!PyArg_ParseTuple(args, "ii:DateDiff", &d1, &d2)) return nullptr;
  int days = 0, months = 0, years = 0;
  DateDiff(static_cast<SDate>(d1), static_cast<SDate>(d2), days, months, years);
  return Py_BuildValue("(iii)", days, months, years);
}

// All four numbers are required, so a script passes 0 for the parts it does not want to move.
PyObject* IncDatePy(PyObject*, PyObject* args) {
  int date = 0, days = 0, months = 0, years = 0;
  if (!PyArg_ParseTuple(args, "iiii:IncDate", &date, &days, &months, &years)) return nullptr;
  return PyLong_FromLong(IncDate(static_cast<SDate>(date), days, months, years));
}

PyObject* PathStylePy(PyObject*, PyObject* args) {
  const char* path = nullptr;
  if (!PyArg_ParseTuple(args, "s:PathStyle", &path)) return nullptr;
  // The interpreter calls this function from C code, which a C++ exception must not unwind
  // through. It is therefore caught here and turned into a Python error.
  try {
    // The mask clears bit 7 and leaves a number from 0 to 127 for comparison with the pstl_
    // constants: 0x81 would come back as 1.
    return PyLong_FromLong(PathStyle(os::Utf8ToCp1251(path)) & 0x7F);
  } catch (const Exception& e) {
    return RaisePrefixed("MeridSys.PathStyle:", e);
  }
}

// The "U" format accepts only a str and lends the reference, so message is not released here. The
// encoded bytes object is new and belongs to this function.
PyObject* LogPrintPy(PyObject*, PyObject* args) {
  PyObject* message = nullptr;
  if (!PyArg_ParseTuple(args, "U:LogPrint", &message)) return nullptr;
  // A character the log's code page lacks becomes "?" rather than lose the
  // line.
  PyObject* bytes = PyUnicode_AsEncodedString(message, "cp1251", "replace");
  if (bytes == nullptr) return nullptr;
  // The explicit length keeps zero bytes inside the message. The string is a copy, so the bytes
  // object can be released straight after.
  LogMessage(std::string(PyBytes_AS_STRING(bytes), static_cast<size_t>(PyBytes_GET_SIZE(bytes))));
  Py_DECREF(bytes);
  Py_RETURN_NONE;
}

// The function objects keep pointers into this table, so it must live as long as the module does
// and cannot become a local of BuildMeridSys. The null entry ends it.
PyMethodDef kFunctions[] = {
    {"DateToDMY", DateToDMYPy, METH_VARARGS, "DateToDMY([Format,] Date) -> (Day, Month, Year)"},
    {"DMYToDate", DMYToDatePy, METH_VARARGS, "DMYToDate(Day, Month, Year) -> Date"},
    {"DateToDateString", DateToDateStringPy, METH_VARARGS, "DateToDateString(Date) -> String"},
    {"Today", TodayPy, METH_NOARGS, "Today() -> Date"},
    {"TodayString", TodayStringPy, METH_NOARGS, "TodayString() -> String"},
    {"TimeToHMS", TimeToHMSPy, METH_VARARGS, "TimeToHMS(Time) -> (Hours, Minutes, Seconds)"},
    {"HMSToTime", HMSToTimePy, METH_VARARGS, "HMSToTime(Hours, Minutes, Seconds) -> Time"},
    {"TimeToTimeString", TimeToTimeStringPy, METH_VARARGS,
     "TimeToTimeString([Format,] Time) -> String"},
    {"CurrentTime", CurrentTimePy, METH_NOARGS, "CurrentTime() -> Time"},
    {"CurrentTimeString", CurrentTimeStringPy, METH_NOARGS, "CurrentTimeString() -> String"},
    {"DateDiff", DateDiffPy, METH_VARARGS, "DateDiff(Date1, Date2) -> (Days, Month, Years)"},
    {"IncDate", IncDatePy, METH_VARARGS, "IncDate(Date, Days, Months, Years) -> Date"},
    {"PathStyle", PathStylePy, METH_VARARGS, "PathStyle(Path) -> tPathStyle"},
    {"LogPrint", LogPrintPy, METH_VARARGS, "LogPrint(Message) -> None"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

// Fills a module the caller has already created, functions first and then constants. Any step that
// fails goes to pyRaiseError.
void BuildMeridSys(PyObject* Module) {
  if (PyModule_AddFunctions(Module, kFunctions) != 0) pyRaiseError();
  // LongDateFormat and LongTimeFormat are the same constants the text functions fall back on, so a
  // script can name the default explicitly.
  const std::pair<const char*, const char*> formats[] = {{"ShortDateFormat", ShortDateFormat},
                                                         {"LongDateFormat", LongDateFormat},
                                                         {"ShortTimeFormat", kShortTimeFormat},
                                                         {"LongTimeFormat", kLongTimeFormat}};
  for (const auto& [name, value] : formats) {
    if (PyModule_AddStringConstant(Module, name, value) != 0) pyRaiseError();
  }
  // Scripts compare the answer of PathStyle with these, so the numbers must agree with what the
  // core's PathStyle returns in its low seven bits.
  const std::pair<const char*, int> styles[] = {{"pstl_NetAbsolute", 0},
                                                {"pstl_DosAbsolute", 1},
                                                {"pstl_RelFromDrive", 2},
                                                {"pstl_RelFromDir", 3}};
  for (const auto& [name, value] : styles) {
    if (PyModule_AddIntConstant(Module, name, value) != 0) pyRaiseError();
  }
}
