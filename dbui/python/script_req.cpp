// The module "MeridReq": scripts build request trees over the open database
// (roots, logical nodes with transfer paths, conditions on a field, matches
// by a group of field pairs) and narrow "MeridDB" tables with them.
//
// A path is a list: the start table's name, then tuples (LinkField, Table)
// or (LinkField, TargetField, Table), each leaving the previous table by
// LinkField and reaching Table at TargetField (LinkField when omitted).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <memory>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/requests/grproj_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/tables/database_base.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_codes.h"
#include "dbui/python/script_db_parts.h"
#include "descriptions/python/py_object.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"

namespace {

PyTypeObject* gRequestType = nullptr;

class tPyRequest : public TSPyObjectWrapper {
  KALO_CLASS(tPyRequest, TSPyObjectWrapper)
 public:
  explicit tPyRequest(PyObject* self) : TSPyObjectWrapper(self) {
    Inspector()->AddAttr("CloseLink", 0, TAttrGetter::FromFunction<&GetCloseLink>(this),
                         TAttrSetter::FromFunction<&SetCloseLink>(this));
  }
  // A request that belongs to a tree is freed by its tree.
  ~tPyRequest() override {
    tRequest* r = Request();
    if (r != nullptr && r->Parent() != nullptr) SetWrappedObject(r, false);
  }
  tRequest* Request() const { return dynamic_cast<tRequest*>(WrappedObject()); }

 private:
  static Variant GetCloseLink(void* self, int16_t) {
    return Variant(static_cast<tPyRequest*>(self)->OwnsWrappedObject());
  }
  static void SetCloseLink(void* self, int16_t, const Variant& value) {
    auto* host = static_cast<tPyRequest*>(self);
    host->SetWrappedObject(host->WrappedObject(), value.ToBoolean());
  }
};

tRequest* RequestOf(PyObject* object) {
  if (object == nullptr || Py_TYPE(object) != gRequestType) return nullptr;
  return static_cast<tPyRequest*>(pySObjectOf(object))->Request();
}

// The logical node behind a script object, nil when it is none.
tLogicReq* LogicOf(PyObject* object) { return dynamic_cast<tLogicReq*>(RequestOf(object)); }

PyObject* NewRequestObject(tRequest* request) {
  return TSPyObjectWrapper::CreateWrapper(gRequestType, request, true);
}

// A request made for the script until its script object holds it.
struct tRequestFree {
  void operator()(tRequest* r) const {
    if (r != nullptr && r->Parent() == nullptr) r->Free();
  }
};
using tNewRequest = std::unique_ptr<tRequest, tRequestFree>;

PyObject* Answer(tNewRequest request) {
  PyObject* made = NewRequestObject(request.get());
  request.release();
  return made;
}

struct tPathFree {
  void operator()(tTransferInfo* p) const { DisposeTransInfo(p); }
};
using tPath = std::unique_ptr<tTransferInfo, tPathFree>;

TSubSchema* TableDescr(const std::string& name) {
  TSubSchema* t = mdbapi::GetTableDescr(MainDatabase(), name);
  if (t == nullptr) throw EError(Format("Таблица не найдена: \"%s\".", name.c_str()));
  return t;
}

// A field of a table of a path: closed fields are refused first.
int16_t PathField(TSubSchema* table, const std::string& name) {
  CheckScriptField(table->GetName(), name);
  return FieldNumber(table, name);
}

std::string ItemText(PyObject* item) { return pyObjectToVariant(item).ToString(); }

// Reads a path list; Last gets its last table's name.
tPath ReadPath(PyObject* path, bool singleAllowed, std::string& Last) {
  if (!PyList_Check(path)) throw EError("Путь должен быть списком.");
  const Py_ssize_t count = PyList_GET_SIZE(path);
  if (count == 0) throw EError("Путь не может быть пустым.");
  if (!PyUnicode_Check(PyList_GET_ITEM(path, 0))) {
    throw EError("Первый элемент пути должен быть строкой.");
  }
  Last = ItemText(PyList_GET_ITEM(path, 0));
  if (count == 1) {
    if (!singleAllowed) throw EError("Путь не может содержать только 1 элемент.");
    return nullptr;
  }
  tPath info(NewTransInfo(static_cast<uint16_t>(count)));
  TSubSchema* previous = TableDescr(Last);
  info->Items[0].Table = previous;
  for (Py_ssize_t i = 1; i < count; ++i) {
    const int p = static_cast<int>(i + 1);
    PyObject* item = PyList_GET_ITEM(path, i);
    if (!PyTuple_Check(item)) {
      throw EError(Format("Элемент %d пути некорректен: элемент должен быть тьюплом.", p));
    }
    const Py_ssize_t size = PyTuple_GET_SIZE(item);
    if (size != 2 && size != 3) {
      throw EError(Format("Элемент %d пути некорректен: длина элемента - %d, должна быть 2 или 3.",
                          p, static_cast<int>(size)));
    }
    std::vector<std::string> parts;
    for (Py_ssize_t k = 0; k < size; ++k) {
      if (!PyUnicode_Check(PyTuple_GET_ITEM(item, k))) {
        throw EError(
            Format("Элемент %d пути некорректен: элемент должен содержать только строки, "
                   "%d-й поэлемент - не строка.",
                   p, static_cast<int>(k + 1)));
      }
      parts.push_back(ItemText(PyTuple_GET_ITEM(item, k)));
    }
    Last = parts.back();
    TSubSchema* next = TableDescr(Last);
    // The link leaves the previous table by LinkField and arrives at
    // TargetField of the next one.
    info->Items[static_cast<size_t>(i - 1)].DstField = PathField(previous, parts[0]);
    tTransferEntry& entry = info->Items[static_cast<size_t>(i)];
    entry.Table = next;
    entry.SrcField = PathField(next, size == 3 ? parts[1] : parts[0]);
    previous = next;
  }
  return info;
}

PyObject* CreateRootReqPy(PyObject*, PyObject* args) {
  const char* name = nullptr;
  int op = 0;
  if (!PyArg_ParseTuple(args, "si:CreateRootReq", &name, &op)) return nullptr;
  return Guarded("CreateRootReq:", [&] {
    const ReqLogicOp logic = ConvertReqLogicOper(op);
    return Answer(tNewRequest(NewRootReq(TableDescr(ScriptText(name)), logic)));
  });
}

PyObject* CreateLogicReqPy(PyObject*, PyObject* args) {
  PyObject* first = nullptr;
  PyObject* path = nullptr;
  int op = 0;
  if (!PyArg_ParseTuple(args, "i:CreateLogicReq", &op)) {
    PyErr_Clear();
    if (PyArg_ParseTuple(args, "Oi:CreateLogicReq", &first, &op)) {
      if (PyList_Check(first)) std::swap(first, path);
    } else {
      PyErr_Clear();
      if (!PyArg_ParseTuple(args, "OOi:CreateLogicReq", &first, &path, &op)) return nullptr;
    }
  }
  return Guarded("CreateLogicReq:", [&] {
    tLogicReq* parent = nullptr;
    if (first != nullptr) {
      parent = LogicOf(first);
      if (parent == nullptr) throw EError("Родитель должен быть логическим запросом.");
    }
    std::string last;
    tPath info = path != nullptr ? ReadPath(path, false, last) : nullptr;
    const ReqLogicOp logic = ConvertReqLogicOper(op);
    return Answer(tNewRequest(NewLogicReq(parent, info.release(), logic)));
  });
}

PyObject* CreateRequestPy(PyObject*, PyObject* args) {
  return Guarded("CreateRequest:", [&]() -> PyObject* {
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < 4) {
      throw EError(Format("Слишком мало параметров - %d, должно быть не меньше 4.",
                          static_cast<int>(count)));
    }
    Py_ssize_t n = 0;
    tLogicReq* owner = nullptr;
    if (!PyLong_Check(PyTuple_GET_ITEM(args, 0))) {
      owner = LogicOf(PyTuple_GET_ITEM(args, 0));
      if (owner == nullptr) {
        throw EError(
            "1-й параметр (владелец) задан некорректно: владелец должен быть "
            "логическим запросом.");
      }
      n = 1;
    }
    PyObject* condition = PyTuple_GET_ITEM(args, n);
    if (!PyLong_Check(condition)) {
      throw EError(
          Format("%d-й параметр (условие) задан некорректно: условие должно быть целым "
                 "числом.",
                 static_cast<int>(n + 1)));
    }
    const RequestType type =
        FieldConditionToRequestType(static_cast<int>(PyLong_AsLong(condition)));
    ++n;
    PyObject* table = PyTuple_GET_ITEM(args, n);
    std::string tableName;
    tPath path;
    if (PyUnicode_Check(table)) {
      tableName = ItemText(table);
    } else if (PyList_Check(table)) {
      path = ReadPath(table, true, tableName);
    } else {
      throw EError(
          Format("%d-й параметр (подсхема) задан некорректно: подсхема должна быть "
                 "строкой (имя подсхемы) или списком (путь к связанной подсхеме).",
                 static_cast<int>(n + 1)));
    }
    ++n;
    if (n >= count || !PyUnicode_Check(PyTuple_GET_ITEM(args, n))) {
      throw EError(
          Format("%d-й параметр (имя поля) задан некорректно: имя поля должно быть "
                 "строкой.",
                 static_cast<int>(n + 1)));
    }
    const std::string fieldName = ItemText(PyTuple_GET_ITEM(args, n));
    ++n;
    if (n >= count) throw EError("Некорректные параметры: не заданы границы.");
    CheckScriptField(tableName, fieldName);
    std::vector<tReqValue> bounds;
    for (; n < count; ++n)
      bounds.push_back(tReqValue::Var(pyObjectToVariant(PyTuple_GET_ITEM(args, n))));
    return Answer(
        tNewRequest(nNewRequestTrans(MainDatabase()->Schema(), owner, type, path.release(),
                                     tableName.substr(0, 255), fieldName.substr(0, 255), bounds)));
  });
}

PyObject* CreateMultiFieldTransferReqPy(PyObject*, PyObject* args) {
  PyObject* first = nullptr;
  const char* from = nullptr;
  const char* to = nullptr;
  PyObject* pairs = nullptr;
  PyObject* extra = nullptr;
  if (!PyArg_ParseTuple(args, "ssO|O:CreateMultiFieldTransferReq", &from, &to, &pairs, &extra)) {
    PyErr_Clear();
    if (!PyArg_ParseTuple(args, "OssO|O:CreateMultiFieldTransferReq", &first, &from, &to, &pairs,
                          &extra)) {
      return nullptr;
    }
  }
  return Guarded("CreateMultiFieldTransferReq:", [&] {
    tLogicReq* owner = nullptr;
    if (first != nullptr) {
      owner = LogicOf(first);
      if (owner == nullptr) {
        throw EError("Владелец задан некорректно: владелец должен быть логическим запросом.");
      }
    }
    if (!PyList_Check(pairs)) {
      throw EError("Поля связи заданы некорректно: параметр должны быть списком.");
    }
    const std::string fromTable = ScriptText(from);
    const std::string toTable = ScriptText(to);
    std::vector<tFieldPair> fields;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(pairs); ++i) {
      PyObject* item = PyList_GET_ITEM(pairs, i);
      const std::string head =
          Format("Элемент списка полей N%d задан некорректно: ", static_cast<int>(i + 1));
      if (PyUnicode_Check(item)) {
        fields.push_back(FieldPair(ItemText(item), ItemText(item)));
      } else if (PyTuple_Check(item)) {
        if (PyTuple_GET_SIZE(item) != 2) {
          throw EError(head + Format("тьюпл должен содержать 2 элемента, содержит %d.",
                                     static_cast<int>(PyTuple_GET_SIZE(item))));
        }
        if (!PyUnicode_Check(PyTuple_GET_ITEM(item, 0)) ||
            !PyUnicode_Check(PyTuple_GET_ITEM(item, 1))) {
          throw EError(head + "элемент тьюпла не является строкой.");
        }
        fields.push_back(
            FieldPair(ItemText(PyTuple_GET_ITEM(item, 0)), ItemText(PyTuple_GET_ITEM(item, 1))));
      } else {
        throw EError(head);
      }
      CheckScriptField(fromTable, fields.back().Source);
      CheckScriptField(toTable, fields.back().Target);
    }
    tRequest* extraReq = nullptr;
    if (extra != nullptr) {
      extraReq = RequestOf(extra);
      if (extraReq == nullptr) {
        throw EError(
            "Дополнительное ограничение задано некорректно: дополнительное ограничение "
            "должно быть запросом.");
      }
      // The new request takes the restriction over.
      auto* holder = static_cast<tPyRequest*>(pySObjectOf(extra));
      holder->SetWrappedObject(extraReq, false);
    }
    return Answer(tNewRequest(CreateMutliFieldTransferReq(owner, MainDatabase()->Schema(),
                                                          fromTable, toTable, fields, extraReq)));
  });
}

PyObject* ExecRequestPy(PyObject*, PyObject* args) {
  PyObject* request = nullptr;
  PyObject* table = nullptr;
  if (!PyArg_ParseTuple(args, "OO:ExecRequest", &request, &table)) return nullptr;
  return Guarded("ExecRequest:", [&]() -> PyObject* {
    tRequest* r = RequestOf(request);
    if (r == nullptr) throw EError("Запрос задан некорректно: объект не является запросом.");
    tTable* t = PyTableOf(table);
    if (t == nullptr) throw EError("Таблица задана некорректно: объект не является таблицей.");
    ExecRequest(r, t, false);
    Py_RETURN_NONE;
  });
}

PyMethodDef kFunctions[] = {{"CreateRootReq", CreateRootReqPy, METH_VARARGS, "CreateRootReq"},
                            {"CreateLogicReq", CreateLogicReqPy, METH_VARARGS, "CreateLogicReq"},
                            {"CreateRequest", CreateRequestPy, METH_VARARGS, "CreateRequest"},
                            {"CreateMultiFieldTransferReq", CreateMultiFieldTransferReqPy,
                             METH_VARARGS, "CreateMultiFieldTransferReq"},
                            {"ExecRequest", ExecRequestPy, METH_VARARGS, "ExecRequest"},
                            {nullptr, nullptr, 0, nullptr}};

}  // namespace

void BuildMeridReq(PyObject* Module) {
  if (PyModule_AddFunctions(Module, kFunctions) != 0) pyRaiseError();
  gRequestType = pyCreateType(Module, "tRequest", MakeSPyObject<tPyRequest>);
}

void ForgetMeridReqTypes() { Py_CLEAR(gRequestType); }
