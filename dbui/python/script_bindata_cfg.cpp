// The modules "MeridBinData" (the binary data of a record as a stream) and
// "MeridCfg" (the project parameters as a record view).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/records/typed_record.h"
#include "dblayer/requests/ir_fields.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_parts.h"
#include "platform/classes/stream.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/shell/script_modules.h"

namespace {

PyObject* GetBinDataStreamPy(PyObject*, PyObject* args) {
  PyObject* record = nullptr;
  if (!PyArg_ParseTuple(args, "O!:GetBinDataStream", MeridDBRecordType(), &record)) {
    return nullptr;
  }
  return Guarded("GetBinDataStream:", [&] {
    Records::tRecord* view = PyRecordOf(record);
    tIARecord* source = view != nullptr ? GetSourceRecord(view) : nullptr;
    if (source == nullptr) throw EError("Ошибка: утрачена исходная tIARecord.");
    return CreatePyStream(GetBinDataStream(source), true);
  });
}

PyObject* ProjectParamsPy(PyObject*, PyObject*) {
  return Guarded("ProjectParams:", [] {
    if (FConfigure == nullptr) throw EError("Параметры проекта не загружены.");
    return CreatePyRecord(CreateRecord(FConfigure).release(), true);
  });
}

PyMethodDef kBinDataFunctions[] = {
    {"GetBinDataStream", GetBinDataStreamPy, METH_VARARGS, "GetBinData(tPyRecord) --> tPyStream"},
    {nullptr, nullptr, 0, nullptr}};

PyMethodDef kCfgFunctions[] = {
    {"ProjectParams", ProjectParamsPy, METH_VARARGS, "ProjectParams() --> Record"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

void BuildMeridBinData(PyObject* Module) {
  if (PyModule_AddFunctions(Module, kBinDataFunctions) != 0) pyRaiseError();
}

void BuildMeridCfg(PyObject* Module) {
  if (PyModule_AddFunctions(Module, kCfgFunctions) != 0) pyRaiseError();
}
