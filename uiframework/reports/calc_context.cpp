/*
 * Evaluates a report run's formulas and page titles as Python over one globals dictionary. The
 * constructor fills it with the helper functions, the preamble and the report's common functions,
 * in that order; Calc and PageTitle then evaluate text against it. The helpers find their run
 * through a capsule holding the context's address, so the context must outlive every call to them.
 * Report text is in code page 866, the host works in 1251 and Python takes UTF-8, hence the
 * conversions at each crossing. A helper fails by setting a Python error and returning null.
 */
#include "uiframework/reports/calc_context.h"

#include <Python.h>

#include <cctype>
#include <cstring>

#include "core/refs/safe_ref.h"
#include "core/sys/paths.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/run_files.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/shell/script_modules.h"
#include "uiframework/shell/temp_file_deleter.h"

namespace {

// The preamble, in code page 1251 (the host's side).
constexpr char kPreamble[] =
    "def MessageDlg(Message, DlgOptions):\n"
    "  import MeridApp\n"
    "  return MeridApp.MessageDlg(Message, DlgOptions)\n"
    "param = rwfexec.param\n"
    "nodevalue = rwfexec.nodevalue\n"
    "bindata_as_file = rwfexec.bindata_as_file\n"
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

// The name passed here must equal the one given to PyCapsule_New in the constructor; on a mismatch
// Python returns null instead of the pointer.
tRWFCalcCtx* CtxOf(PyObject* self) {
  return static_cast<tRWFCalcCtx*>(PyCapsule_GetPointer(self, "rwfexec"));
}

// A method's failure as a Python error whose text names the method.
PyObject* Fail(const char* method, const std::string& text) {
  PyErr_SetString(PyExc_RuntimeError,
                  os::Cp1251ToUtf8(Format("tRWFExec.%s: ", method) + text).c_str());
  // Always null, so that a helper can set the error and leave with a single return statement.
  return nullptr;
}

// Looks first through the fields of the report's lines, where the first match with a State wins,
// and only then in the parameter record. A report field therefore hides a parameter of the same
// name. Host exceptions are turned into Python errors here, since they must not unwind through the
// interpreter's C frames.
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
    if (n > 0) return pyVariantToObject(Variant(os::OemToAnsi(mdbapi::FieldToStr(params, n))));
    return Fail("Param", Format(_SNoReportParam, name.c_str()));
  } catch (const Exception& e) {
    return Fail("Param", e.Message());
  }
}

// The node of the run named Name (866 in the report, compared as 1251
// ignoring case); nil after setting the missing-node error of Method.
tFDItem* NodeNamed(PyObject* self, const char* Method, const std::string& Name) {
  tFDCollection* nodes = CtxOf(self)->Exec->Report()->Nodes();
  for (int i = 0; i < nodes->Count(); ++i) {
    if (SameText(os::OemToAnsi(nodes->Item(i)->Name), Name)) return nodes->Item(i);
  }
  // Fail's null result is dropped on purpose: the Python error stays set, and the caller only has
  // to return null itself.
  Fail(Method, Format(_SNoReportNode, Name.c_str()));
  return nullptr;
}

// A "tNodeValue": one field of a node's current record, read when asked;
// the item is watched, so a value kept past its run reads as None.
struct NodeValueObject {
  PyObject_HEAD TSafeRef* item;
  int field;
};

void NodeValue_Dealloc(PyObject* self) {
  // The type is made at run time, so each instance holds a reference to it. It is fetched before
  // tp_free, because self cannot be read afterwards, and released last.
  PyTypeObject* type = Py_TYPE(self);
  if (TSafeRef* ref = reinterpret_cast<NodeValueObject*>(self)->item) ref->Free();
  type->tp_free(self);
  Py_DECREF(type);
}

// Reads the field at each access, not when nodevalue was called, so one stored object follows the
// node from record to record. A missing item, address or table, or a value that cannot be
// converted, gives None and not an error.
PyObject* NodeValue_Get(PyObject* self, void*) {
  auto* v = reinterpret_cast<NodeValueObject*>(self);
  auto* item = v->item->Assigned() ? v->item->InstanceAs<tFDItemDS>() : nullptr;
  const char* address = item != nullptr ? item->FieldAddr(v->field) : nullptr;
  Variant value;
  TObject* table = item != nullptr ? item->Node->Table() : nullptr;
  if (address == nullptr || table == nullptr ||
      !mdb_value_as_variant(address, mdbapi::FieldType(table, v->field),
                            mdbapi::FieldLength(table, v->field), value)) {
    Py_RETURN_NONE;
  }
  if (value.IsString()) value = Variant(os::OemToAnsi(value.ToString()));
  try {
    return pyVariantToObject(value);
  } catch (const Exception& e) {
    return Fail("NodeValue", e.Message());
  }
}

// Present so that an assignment fails with the host's own message; -1 is how a setter tells Python
// that an error is set.
int NodeValue_Set(PyObject*, PyObject*, void*) {
  PyErr_SetString(PyExc_AttributeError,
                  os::Cp1251ToUtf8(Format(_SReadOnlyProperty, "value")).c_str());
  return -1;
}

PyGetSetDef kNodeValueGetSet[] = {{"value", NodeValue_Get, NodeValue_Set, nullptr, nullptr},
                                  {nullptr, nullptr, nullptr, nullptr, nullptr}};
PyType_Slot kNodeValueSlots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(NodeValue_Dealloc)},
                                 {Py_tp_getset, kNodeValueGetSet},
                                 {0, nullptr}};
PyType_Spec kNodeValueSpec{"rwfexec.tNodeValue", sizeof(NodeValueObject), 0, Py_TPFLAGS_DEFAULT,
                           kNodeValueSlots};

PyObject* NodeValue(PyObject* self, PyObject* args) {
  const char *nodeName = nullptr, *fieldName = nullptr;
  if (!PyArg_ParseTuple(args, "ss:nodevalue", &nodeName, &fieldName)) {
    PyErr_Clear();
    return Fail("NodeValue", "аргумент неверный или не задан.");
  }
  const std::string node = os::Utf8ToCp1251(nodeName), field = os::Utf8ToCp1251(fieldName);
  tFDItem* item = NodeNamed(self, "NodeValue", node);
  if (item == nullptr) return nullptr;
  TObject* table = item->Table();
  const int number = table != nullptr ? mdbapi::FieldNum(table, field) : 0;
  // An unknown field and a node without a run item end in the same message.
  if (number <= 0 || item->RunItem == nullptr)
    return Fail("NodeValue", Format(_SNoNodeField, field.c_str(), node.c_str()));
  // A closed field (a password hash) is refused as the report's own fields
  // are: a formula must not read what the designer cannot offer.
  try {
    TSubSchema* descr = nullptr;
    if (TryExtractSubSchema(table, descr) && descr->Schema() != nullptr)
      CheckSecretField(descr->Schema(), descr->GetName(), mdbapi::FieldName(table, number));
  } catch (const Exception& e) {
    return Fail("NodeValue", e.Message());
  }
  item->RunItem->RegisterUsedField(field);
  // The allocation zeroes the object, so item is null until it is set below, which the null test
  // in NodeValue_Dealloc allows for.
  PyObject* value = PyType_GenericAlloc(CtxOf(self)->NodeValueType(), 0);
  if (value == nullptr) return nullptr;
  auto* v = reinterpret_cast<NodeValueObject*>(value);
  // The value object owns this reference and frees it in NodeValue_Dealloc. The field is kept by
  // number, so the getter needs no lookup by name.
  v->item = new TSafeRef(item->RunItem);
  v->field = number;
  return value;
}

// Only letters and digits, at most 10: the data must never name a path.
std::string SafeExtension(std::string Ext) {
  // Drops trailing blanks: "pdf   " becomes "pdf". For a text of blanks only, find_last_not_of
  // gives npos, npos + 1 wraps to 0 and the whole text is erased.
  Ext.erase(Ext.find_last_not_of(' ') + 1);
  if (Ext.empty() || Ext.size() > 10) return {};
  for (char c : Ext) {
    // The cast matters: isalnum is undefined for negative values, which letters above 127 have
    // where char is signed. One bad character rejects the whole extension, so "a/b" gives an empty
    // one, not "ab".
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  }
  return Ext;
}

PyObject* BinDataAsFile(PyObject* self, PyObject* args) {
  const char* nodeName = nullptr;
  if (!PyArg_ParseTuple(args, "s:binddata_as_file", &nodeName)) {
    PyErr_Clear();
    return Fail("BinDataAsFile", "аргумент неверный или не задан.");
  }
  const std::string node = os::Utf8ToCp1251(nodeName);
  tFDItem* item = NodeNamed(self, "BinDataAsFile", node);
  if (item == nullptr) return nullptr;
  try {
    tFDItemDS* run = item->RunItem;
    // A node without a run item, a run item without a record and a record without a stream all
    // lead to the same "no binary data" error.
    Owned<TStream> data(
        run != nullptr && run->Record != nullptr ? RwfExecGetBinDataStream(run->Record) : nullptr);
    if (data == nullptr) return Fail("BinDataAsFile", Format(_SNoBinData, node.c_str()));
    TObject* table = item->Table();
    const int k = table != nullptr ? mdbapi::FieldNum(table, "Расширение") : 0;
    const char* address = k > 0 ? run->FieldAddr(k) : nullptr;
    // strnlen stops at the field's length, because a text that fills the field may have no
    // terminating zero.
    const std::string ext =
        address != nullptr
            ? SafeExtension(std::string(
                  address, strnlen(address, static_cast<size_t>(mdbapi::FieldLength(table, k)))))
            : std::string();
    std::string name;
    GetNewFileName(name, std::string(), ext);
    TFileStream file(name, fmCreate);
    data->Seek(0, soBeginning);
    file.CopyFrom(data.get(), data->GetSize());
    // Closed before the path goes back, so that the formula can open a complete file.
    file.Close();
    // The result may name the file: it stays until the program ends.
    AddTempFileToDeleteOnExit(name);
    NoteRunMadeFile(name);
    return PyUnicode_FromString(os::Cp1251ToUtf8(name).c_str());
  } catch (const Exception& e) {
    return Fail("BinDataAsFile", e.Message());
  }
}

PyObject* SDiv(PyObject* self, PyObject* args) {
  const char *first = nullptr, *second = nullptr;
  if (!PyArg_ParseTuple(args, "ss:sdiv", &first, &second))
    return Fail("SDiv", "аргумент неверный или не задан.");
  TPEContext& context = CtxOf(self)->Context();
  // The expressions come as text so that the first one fails in here: in sdiv("a/b", "0") a plain
  // a/b argument would raise before sdiv was entered. Any error selects the second expression, a
  // misspelt name or a syntax error as well as a division by zero.
  PyObject* value = PyRun_String(first, Py_eval_input, context.GlobalVars(), context.GlobalVars());
  if (value != nullptr) return value;
  // The first expression's error is expected here: never reported.
  PyErr_Clear();
  // An error in the second expression is not caught: the null result passes it on to the formula.
  return PyRun_String(second, Py_eval_input, context.GlobalVars(), context.GlobalVars());
}

PyObject* GetResultName(PyObject* self, PyObject*) {
  tRWFCalcCtx* ctx = CtxOf(self);
  // The default is worked out at each call and not stored, so ResultName stays empty until a
  // script sets it, and setting it to "" brings the default back.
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

// The function objects keep pointers to these entries, so the table has to be static. The null
// entry ends the constructor's loop.
PyMethodDef kMethods[] = {
    {"param", Param, METH_O, "param(name) -> value"},
    {"nodevalue", NodeValue, METH_VARARGS, "nodevalue(node, field) -> tNodeValue"},
    {"bindata_as_file", BinDataAsFile, METH_VARARGS, "bindata_as_file(node) -> path"},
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
  // Globals and locals are the same dictionary, so that functions defined by the preamble or the
  // common code land where other functions and the formulas look names up.
  context_.SetGlobalVars(globals);
  context_.SetLocalVars(globals);
  Py_DECREF(globals);
  // The helpers are bound to this run through a capsule as their self.
  binding_ = PyCapsule_New(this, "rwfexec", nullptr);
  PyObject* module = PyModule_New("rwfexec");
  for (PyMethodDef* m = kMethods; m->ml_name != nullptr; ++m) {
    PyObject* f = PyCFunction_New(m, binding_);
    // PyModule_AddObject takes over the reference to f, so there is no Py_DECREF for it here.
    PyModule_AddObject(module, m->ml_name, f);
  }
  nodeValueType_ = PyType_FromSpec(&kNodeValueSpec);
  if (nodeValueType_ == nullptr) pyRaiseError();
  // Must come before the preamble, whose first assignments read rwfexec.param and the other
  // helpers.
  pyDictSetItemString(globals, "rwfexec", module);
  Py_DECREF(module);
  PyGILState_Release(gil);
  // Runs ahead of the common code, so a report may call case or mod there, or replace them with
  // its own definitions.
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
  // Takes the helpers' names out of the globals while the object their capsule points at still
  // exists. Nothing may escape, as an exception leaving a destructor ends the program.
  try {
    context_.ExecString(kEndOfRun);
  } catch (const Exception&) {
    // Some helpers may be gone already; the context goes anyway.
  }
  PyGILState_STATE gil = PyGILState_Ensure();
  Py_XDECREF(binding_);
  Py_XDECREF(nodeValueType_);
  PyGILState_Release(gil);
}

Variant tRWFCalcCtx::Calc(const std::string& Text, PyObject** Compiled) {
  if (Compiled == nullptr) return context_.EvalStringAsVar(os::OemToAnsi(Text));
  // Text counts only while the slot is empty; once filled, the stored code runs whatever Text
  // says. A caller that changes a formula has to empty its slot with ReleaseCompiled first.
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
  // __pagetitle__ tries the report's own getpagetitle and falls back on any error, including the
  // function not being defined. For page 7 the fallback is "Страница   7", the number padded to
  // three places.
  return os::AnsiToOem(context_.EvalStringAsStr(Format("__pagetitle__(%d)", Page)));
}

void ReleaseCompiled(PyObject*& Compiled) {
  // Once the engine is gone the object must not be touched, so the slot is left as it is.
  if (Compiled == nullptr || !pyEngineExists()) return;
  PyGILState_STATE gil = PyGILState_Ensure();
  Py_DECREF(Compiled);
  PyGILState_Release(gil);
  // Emptied so that a second call does nothing and the next Calc compiles afresh.
  Compiled = nullptr;
}
