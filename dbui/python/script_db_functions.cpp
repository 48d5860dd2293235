// The functions of the module "MeridDB" and its build: tables by name,
// positions, a record by key, the database's folder and the project number.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/records/typed_record.h"
#include "dblayer/requests/ir_fields.h"
#include "dblayer/requests/sel_dt_tm.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_codes.h"
#include "dbui/python/script_db_parts.h"
#include "dbui/python/script_value_buffer.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/python/py_object.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

TAKsTable* SelectionOf(PyObject* table) {
  auto* t = dynamic_cast<TAKsTable*>(PyTableOf(table));
  if (t == nullptr) throw EError("Таблица не задана.");
  return t;
}

PyObject* OpenTablePy(PyObject*, PyObject* args) {
  const char* name = nullptr;
  if (!PyArg_ParseTuple(args, "s:OpenTable", &name)) return nullptr;
  return Guarded("OpenTable:", [&]() -> PyObject* {
    const std::string text = ScriptText(name);
    tTable* table = MainDatabase()->GetSubTable(text);
    if (table == nullptr) throw EError(Format("Таблица не найдена: \"%s\".", text.c_str()));
    return CreatePyTable(table, true);
  });
}

PyObject* PosLogToPhysPy(PyObject*, PyObject* args) {
  PyObject* table = nullptr;
  int number = 0;
  if (!PyArg_ParseTuple(args, "O!i:PosLogToPhys", MeridDBTableType(), &table, &number)) {
    return nullptr;
  }
  return Guarded("PosLogToPhys:",
                 [&] { return PyLong_FromLong(posLogToPhys(SelectionOf(table), number)); });
}

PyObject* PosPhysToLogPy(PyObject*, PyObject* args) {
  PyObject* table = nullptr;
  int number = 0;
  if (!PyArg_ParseTuple(args, "O!i:PosPhysToLog", MeridDBTableType(), &table, &number)) {
    return nullptr;
  }
  return Guarded("PosPhysToLog:",
                 [&] { return PyLong_FromLong(posPhysToLog(SelectionOf(table), number)); });
}

PyObject* GetRecByKeyPy(PyObject*, PyObject* args) {
  const char* subName = nullptr;
  const char* keyName = nullptr;
  PyObject* value = nullptr;
  if (!PyArg_ParseTuple(args, "ssO:GetRecByKey", &subName, &keyName, &value)) return nullptr;
  return Guarded("GetRecByKey:", [&]() -> PyObject* {
    const std::string table = ScriptText(subName);
    const std::string field = ScriptText(keyName);
    tASubd* db = MainDatabase();
    TSubSchema* sub = db->Schema()->FindSubSchemaAddr(table);
    if (sub == nullptr) throw EError(Format("Подсхема \"%s\" не найдена.", table.c_str()));
    const int n = sub->FindField(field);
    if (n < 1) {
      throw EError(
          Format("Поле \"%s\" не найдено в подсхеме \"%s\".", field.c_str(), table.c_str()));
    }
    CheckScriptField(table, field);
    tpSchemaField* schemaField = sub->GetSchFieldFN(n - 1);
    const std::string key =
        GetValueBuffer(value, schemaField->GetFieldType(), schemaField->GetFieldLength());
    tSimTable* found = nullptr;
    const int32_t number = GetRecByKey(db, table, field, key.data(), found);
    if (number <= 0 || found == nullptr) {
      if (found != nullptr) found->Free();
      Py_RETURN_NONE;
    }
    Owned<Records::tRecord> view;
    try {
      view = CreateRecord(found->Record());
      view->set_Attr("PhNumber", Variant(number));
      // The one-record table lives as long as the view over it.
      InstallEventHandler(view.get(), kEvBeforeFree,
                          TComEventHandler::Bind<&TSBaseClass::CloseSelf>(found));
    } catch (...) {
      found->Free();
      throw;
    }
    return CreatePyRecord(view.release(), true);
  });
}

PyObject* GetDataBasePathPy(PyObject*, PyObject*) {
  return Guarded("GetDataBasePath:", [] {
    const std::string path = MainDatabase()->Schema()->GetDataBasePath();
    return PyUnicode_FromString(os::Cp1251ToUtf8(path).c_str());
  });
}

// Each code of FieldsSpec is a kind of technical moment by its number (0 the
// change, 1 "ДатаПост.", 2 "ДатаПриема"), as stored scripts pass them.
tisfSet TechnicalKinds(PyObject* spec) {
  PyObject* items = PySequence_Fast(spec, "");
  if (items == nullptr) {
    PyErr_Clear();
    throw EError("FieldsSpec должен быть последовательностью.");
  }
  std::vector<long> codes;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items); ++i) {
    codes.push_back(PyLong_AsLong(PySequence_Fast_GET_ITEM(items, i)));
  }
  Py_DECREF(items);
  PyErr_Clear();  // an item that is no integer reads as -1 and is refused below
  tisfSet kinds = 0;
  for (long code : codes) {
    if (code < 0 || code > 2) {
      throw EError(Format("Недопустимый вид технической даты: %d.", static_cast<int>(code)));
    }
    kinds |= tisfOf(static_cast<tisfType>(code));
  }
  return kinds;
}

PyObject* SelectByDateTimePy(PyObject*, PyObject* args) {
  PyObject* table = nullptr;
  int operation = 0;
  PyObject* spec = nullptr;
  int loDate = 0, loTime = 0, hiDate = 0, hiTime = 0;
  int recursive = 1;
  if (!PyArg_ParseTuple(args, "O!iOiiii|p:SelectByDateTime", MeridDBTableType(), &table, &operation,
                        &spec, &loDate, &loTime, &hiDate, &hiTime, &recursive)) {
    return nullptr;
  }
  return Guarded("SelectByDateTime:", [&]() -> PyObject* {
    auto* selection = dynamic_cast<tTabSelect*>(PyTableOf(table));
    if (selection == nullptr) throw EError("Таблица не задана.");
    SelectByDateTime(selection, FieldConditionToRequestType(operation), TechnicalKinds(spec),
                     static_cast<uint16_t>(loDate), loTime, static_cast<uint16_t>(hiDate), hiTime,
                     recursive != 0);
    Py_RETURN_NONE;
  });
}

PyObject* CreateTableIncluderPy(PyObject*, PyObject* args) {
  const char* subName = nullptr;
  if (!PyArg_ParseTuple(args, "s:CreateTableIncluder", &subName)) return nullptr;
  return Guarded("CreateTableIncluder:",
                 [&] { return CreatePyTableIncluder(ScriptText(subName)); });
}

PyObject* GetProjectIdPy(PyObject*, PyObject*) {
  return Guarded("GetProjectId:", [] { return PyLong_FromLong(GetProjectId()); });
}

PyMethodDef kFunctions[] = {
    {"OpenTable", OpenTablePy, METH_VARARGS, "OpenTable(Name) --> Table"},
    {"PosLogToPhys", PosLogToPhysPy, METH_VARARGS, "PosLogToPhys(LogNumber) --> PhysNumber"},
    {"PosPhysToLog", PosPhysToLogPy, METH_VARARGS, "PosPhysToLog(PhysNumber) --> LogNumber"},
    {"GetRecByKey", GetRecByKeyPy, METH_VARARGS, "GetRecByKey(SubName, KeyName, Value) --> Record"},
    {"GetDataBasePath", GetDataBasePathPy, METH_NOARGS, "GetDataBasePath() --> DataBasePath"},
    {"SelectByDateTime", SelectByDateTimePy, METH_VARARGS,
     "SelectByDateTime(Table, OperationType, FieldsSpec, LoDate, LoTime, HiDate, HiTime, "
     "[Recursive = True]) --> None"},
    {"CreateTableIncluder", CreateTableIncluderPy, METH_VARARGS,
     "CreateTableIncluder(SubName) - TableIncluder"},
    {"GetProjectId", GetProjectIdPy, METH_NOARGS, "GetProjectId() --> ProjectId"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

void BuildMeridDB(PyObject* Module) {
  if (PyModule_AddFunctions(Module, kFunctions) != 0) pyRaiseError();
  Py_DECREF(pyCreateException(Module, "PyFieldException"));
  BuildMeridDBObjects(Module);
  BuildMeridDBTable(Module);
  BuildMeridDBIncluder(Module);
}

void ForgetMeridDBTypes() {
  ForgetMeridDBIncluder();
  ForgetMeridDBTable();
  ForgetMeridDBObjects();
}
