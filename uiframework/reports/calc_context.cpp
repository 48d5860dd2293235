#include "uiframework/reports/calc_context.h"

#include <Python.h>

#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/shell/script_modules.h"

namespace {

// The preamble, in code page 1251 (the host's side).
constexpr char kPreamble[] =
    "def MessageDlg(Message, DlgOptions):\n"
    "  import MeridApp\n"
    "  return MeridApp.MessageDlg(Message, DlgOptions)\n"
    "param = rwfexec.param\n"
    "sdiv = rwfexec.sdiv\n"
    "getresultname = rwfexec.getresultname\n"
    "setresultname = rwfexec.setresultname\n"
    "def __pagetitle__(pagenum):\n"
    "  try:\n"
    "    return getpagetitle(pagenum)\n"
    "  except Exception:\n"
    "    return 'Страница %3d' % pagenum\n"
    "def case(a, b, c):\n"
    "  return {True:b, False:c}[bool(a)]\n"
    "def cmp(a, b):\n"
    "  return (a > b) - (a < b)\n"
    "def mod(a, b):\n"
    "  return cmp(a,0)*(abs(a) % abs(b))\n";

// Each name goes on its own, so that one already gone stops none of the rest.
constexpr char kEndOfRun[] =
    "for _n in ('param', 'nodevalue', 'bindata_as_file', '__pagetitle__', 'sdiv',\n"
    "           'getresultname', 'setresultname', 'rwfexec'):\n"
    "  globals().pop(_n, None)\n"
    "del _n\n";

tRWFCalcCtx* CtxOf(PyObject* self) {
  return static_cast<tRWFCalcCtx*>(PyCapsule_GetPointer(self, "rwfexec"));
}

// A method's failure as a Python error whose text names the method.
PyObject* Fail(const char* method, const std::string& text) {
  PyErr_SetString(PyExc_RuntimeError,
                  os::Cp1251ToUtf8(Format("tRWFExec.%s: ", method) + text).c_str());
  return nullptr;
}

PyObject* Param(PyObject* self, PyObject* arg) {
  if (!PyUnicode_Check(arg)) return Fail("Param", "аргумент неверный или не задан.");
  const std::string name = os::Utf8ToCp1251(PyUnicode_AsUTF8(arg));
  try {
    tRWFExec* exec = CtxOf(self)->Exec;
    for (int l = 0; l < exec->Report()->Count(); ++l) {
      tFFStr* line = exec->Report()->Line(l);
      for (int k = 0; k < line->Count(); ++k) {
        tARField* f = line->Field(k);
        if (f->State != nullptr && SameText(os::OemToAnsi(f->FieldName), name))
          return pyVariantToObject(Variant(os::OemToAnsi(f->State->Text)));
      }
    }
    tIARecord* params = exec->Report()->Nodes()->ParamRec();
    const int n = params != nullptr ? params->FieldFromName(name) : 0;
    if (n > 0) return pyVariantToObject(Variant(mdbapi::FieldToStr(params, n)));
    return Fail("Param", Format(_SNoReportParam, name.c_str()));
  } catch (const Exception& e) {
    return Fail("Param", e.Message());
  }
}

PyObject* SDiv(PyObject* self, PyObject* args) {
  const char *first = nullptr, *second = nullptr;
  if (!PyArg_ParseTuple(args, "ss:sdiv", &first, &second))
    return Fail("SDiv", "аргумент неверный или не задан.");
  TPEContext& context = CtxOf(self)->Context();
  PyObject* value = PyRun_String(first, Py_eval_input, context.GlobalVars(), context.GlobalVars());
  if (value != nullptr) return value;
  // The first expression's error is expected here: never reported.
  PyErr_Clear();
  return PyRun_String(second, Py_eval_input, context.GlobalVars(), context.GlobalVars());
}

PyObject* GetResultName(PyObject* self, PyObject*) {
  tRWFCalcCtx* ctx = CtxOf(self);
  const std::string name =
      ctx->ResultName.empty() ? ctx->Exec->GetDefaultResultName() : ctx->ResultName;
  return PyUnicode_FromString(os::Cp1251ToUtf8(name).c_str());
}

PyObject* SetResultName(PyObject* self, PyObject* args) {
  const char* name = nullptr;
  if (!PyArg_ParseTuple(args, "s:setresultname", &name)) {
    PyErr_Clear();
    return Fail("setresultname", "Неверный формат вызова. Ожидалось (str)");
  }
  CtxOf(self)->ResultName = os::Utf8ToCp1251(name);
  Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    {"param", Param, METH_O, "param(name) -> value"},
    {"sdiv", SDiv, METH_VARARGS, "sdiv(expression, fallback) -> value"},
    {"getresultname", GetResultName, METH_NOARGS, "getresultname() -> resultname"},
    {"setresultname", SetResultName, METH_VARARGS, "setresultname(newresultname) -> None"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

tRWFCalcCtx::tRWFCalcCtx(tRWFExec* Exec) : Exec(Exec) {
  RegisterScriptModules();  // the preamble's MessageDlg imports MeridApp
  pyCreateEngine();
  PyGILState_STATE gil = PyGILState_Ensure();
  PyObject* globals = PyDict_New();
  PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
  context_.SetGlobalVars(globals);
  context_.SetLocalVars(globals);
  Py_DECREF(globals);
  // The helpers are bound to this run through a capsule as their self.
  binding_ = PyCapsule_New(this, "rwfexec", nullptr);
  PyObject* module = PyModule_New("rwfexec");
  for (PyMethodDef* m = kMethods; m->ml_name != nullptr; ++m) {
    PyObject* f = PyCFunction_New(m, binding_);
    PyModule_AddObject(module, m->ml_name, f);
  }
  pyDictSetItemString(globals, "rwfexec", module);
  Py_DECREF(module);
  PyGILState_Release(gil);
  context_.ExecString(kPreamble);
  const std::string common = Exec->Report()->CommonCode;
  if (!common.empty()) {
    try {
      context_.ExecString(os::OemToAnsi(common));
    } catch (const Exception& e) {
      throw EError(std::string(_SCommonCodeError) + e.Message());
    }
  }
}

tRWFCalcCtx::~tRWFCalcCtx() {
  try {
    context_.ExecString(kEndOfRun);
  } catch (const Exception&) {
    // Some helpers may be gone already; the context goes anyway.
  }
  PyGILState_STATE gil = PyGILState_Ensure();
  Py_XDECREF(binding_);
  PyGILState_Release(gil);
}

Variant tRWFCalcCtx::Calc(const std::string& Text, PyObject** Compiled) {
  if (Compiled == nullptr) return context_.EvalStringAsVar(os::OemToAnsi(Text));
  if (*Compiled == nullptr) *Compiled = context_.CompileString(os::OemToAnsi(Text));
  // A formula runs once a record: straight over the run's globals, without
  // the host's per-run set-up (formulas write no output to flush).
  PyObject* value = PyEval_EvalCode(*Compiled, context_.GlobalVars(), context_.GlobalVars());
  if (value == nullptr) pyRaiseError();
  Variant result = pyObjectToVariant(value);
  Py_DECREF(value);
  return result;
}

std::string tRWFCalcCtx::PageTitle(int Page) {
  return os::AnsiToOem(context_.EvalStringAsStr(Format("__pagetitle__(%d)", Page)));
}

void ReleaseCompiled(PyObject*& Compiled) {
  if (Compiled == nullptr || !pyEngineExists()) return;
  PyGILState_STATE gil = PyGILState_Ensure();
  Py_DECREF(Compiled);
  PyGILState_Release(gil);
  Compiled = nullptr;
}
