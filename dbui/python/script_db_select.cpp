// The selection methods of "tTable": narrowing by a field's value or range
// or code hierarchy, joining with another table's selection, carrying a
// selection across a link, sorting, looking a record up by several values,
// aggregates, distinct records, the complement, copies and the read-ahead
// view. A mode with sm_New works on a copy and answers it.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/code_table.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/selection_utils.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_parts.h"
#include "dbui/python/script_value_buffer.h"
#include "descriptions/python/py_object.h"
#include "descriptions/schema/schema_def.h"
#include "platform/rtl/format.h"

namespace {

constexpr int kSmNew = 256;
constexpr int kFcParent = 128;

TTabSelect1* SelectionOf(PyObject* self) {
  auto* t = dynamic_cast<TTabSelect1*>(PyTableOf(self));
  if (t == nullptr) throw EError("Таблица не задана.");
  return t;
}

// A script value's text form (a str crosses in code page 1251).
std::string TextOf(PyObject* item) { return pyObjectToVariant(item).ToString(); }

void CheckTableField(tTable* table, const std::string& name) {
  CheckScriptField(table->Record()->DataFName(), name);
}

// The operation of a mode, and the table it works on: the table itself, or
// (with sm_New) a copy that the caller answers.
struct tModeTarget {
  lOperation Operation = opNot;
  TTabSelect1* Table = nullptr;
  Owned<TTabSelect1> Copy;
};

tModeTarget DecodeMode(PyObject* self, int mode) {
  tModeTarget target;
  const int rest = mode & ~kSmNew;
  target.Operation = rest == 1 ? opAnd : rest == 2 ? opOr : rest == 3 ? opXor : opNot;
  target.Table = SelectionOf(self);
  if ((mode & kSmNew) != 0) {
    TAKsTable* copy = TableCopy(target.Table);
    target.Copy.reset(dynamic_cast<TTabSelect1*>(copy));
    if (target.Copy == nullptr) {
      if (copy != nullptr) copy->Free();
      throw EError("Копия таблицы не является выборкой.");
    }
    target.Table = target.Copy.get();
  }
  return target;
}

// The copy as a new table object, or None.
PyObject* Answer(tModeTarget& target) {
  if (target.Copy == nullptr) Py_RETURN_NONE;
  return CreatePyTable(target.Copy.release(), true);
}

// The value buffer of a script value for field KeyName of the table.
std::string KeyBuffer(TTabSelect1* table, const std::string& name, PyObject* value) {
  const int16_t n = table->GetExistFieldFN(name);
  return GetValueBuffer(value, table->Record()->FieldType(n), table->Record()->FieldLen(n));
}

void SelectHierarchy(TTabSelect1* table, lOperation op, int kind, bool withNode,
                     const std::string& name, const std::string& key) {
  const auto* code = reinterpret_cast<const uint8_t*>(key.data());
  if (kind == 0) {
    GetHeirs(table, table->GetExistFieldFN(name), op, withNode, code);
    return;
  }
  const std::string tableName = table->Record()->DataFName();
  const std::string words =
      std::string(kind == 1 ? "потомки листы" : "прямые потомки") + (withNode ? " с предком" : "");
  const std::string suffix = Format("\r\nтип запроса: <%s>, таблица: \"%s\", имя поля: \"%s\".",
                                    words.c_str(), tableName.c_str(), name.c_str());
  auto* codes = dynamic_cast<tCode*>(table);
  TSubSchema* sub = MainDatabase()->Schema()->FindSubSchemaAddr(tableName);
  if (codes == nullptr || sub == nullptr || !IsCodeSub(sub)) {
    throw EError("Таблица должна быть кодификатором для выполнения запроса указанного типа." +
                 suffix);
  }
  if (codes->GetExistFieldFN(name) != codes->CodeNumber()) {
    throw EError("Запрос не может быть выполнен для данного поля." + suffix);
  }
  codes->Subordinate(op, static_cast<uint8_t>(kind + (withNode ? kSubWithNode : 0)), code);
}

PyObject* SelectPy(PyObject* self, PyObject* args) {
  int mode = 0;
  int operation = 0;
  const char* keyName = nullptr;
  PyObject* low = nullptr;
  PyObject* high = nullptr;
  if (!PyArg_ParseTuple(args, "iisO|O:PyTable.Select", &mode, &operation, &keyName, &low, &high)) {
    return nullptr;
  }
  return Guarded("PyTable.Select:", [&]() -> PyObject* {
    const std::string name = ScriptText(keyName);
    const bool withNode = (operation & kFcParent) != 0;
    const int code = operation & ~kFcParent;
    if (code < 1 || code > 15) {
      throw EError(Format("Недопустимый код условия отбора для поля: %d.", code));
    }
    CheckTableField(SelectionOf(self), name);
    tModeTarget target = DecodeMode(self, mode);
    TTabSelect1* t = target.Table;
    const std::string first = KeyBuffer(t, name, low);
    if (code <= 8) {
      static constexpr Select kSingle[] = {ftEqual, ftNotEqual,  ftGreat,    ftGreatEqual,
                                           ftLess,  ftLessEqual, ftWildCard, ftWildCase};
      t->KeySelect(target.Operation, kSingle[code - 1], name, first.data());
    } else if (code <= 12) {
      if (high == nullptr) throw EError("Не задана правая граница диапазона.");
      static constexpr Range kRange[] = {ftBetween, ftOutside, ftInside, ftOutWard};
      const std::string second = KeyBuffer(t, name, high);
      t->KeyRange(target.Operation, kRange[code - 9], name, first.data(), second.data());
    } else {
      // 13 all descendants (0), 14 direct children (2), 15 leaf descendants (1).
      static constexpr int kKind[] = {0, 2, 1};
      SelectHierarchy(t, target.Operation, kKind[code - 13], withNode, name, first);
    }
    return Answer(target);
  });
}

PyObject* LogicOperPy(PyObject* self, PyObject* args) {
  int mode = 0;
  PyObject* other = nullptr;
  if (!PyArg_ParseTuple(args, "iO!:PyTable.LogocOper", &mode, MeridDBTableType(), &other)) {
    return nullptr;
  }
  return Guarded("PyTable.LogocOper:", [&]() -> PyObject* {
    tModeTarget target = DecodeMode(self, mode);
    target.Table->LogicOper(target.Operation, SelectionOf(other));
    return Answer(target);
  });
}

PyObject* TransferPy(PyObject* self, PyObject* args) {
  int mode = 0;
  const char* keyName = nullptr;
  const char* projKeyName = "";
  PyObject* other = nullptr;
  if (!PyArg_ParseTuple(args, "isO!:PyTable.Transfer", &mode, &keyName, MeridDBTableType(),
                        &other)) {
    PyErr_Clear();
    if (!PyArg_ParseTuple(args, "issO!:PyTable.Transfer", &mode, &keyName, &projKeyName,
                          MeridDBTableType(), &other)) {
      return nullptr;
    }
  }
  return Guarded("PyTable.Transfer:", [&]() -> PyObject* {
    const std::string own = ScriptText(keyName);
    std::string proj = ScriptText(projKeyName);
    if (proj.empty()) proj = own;
    TTabSelect1* from = SelectionOf(other);
    CheckTableField(SelectionOf(self), own);
    CheckTableField(from, proj);
    tModeTarget target = DecodeMode(self, mode);
    target.Table->TransferPrim(target.Operation, proj, own, from);
    return Answer(target);
  });
}

PyObject* SortPy(PyObject* self, PyObject* args) {
  PyObject* list = nullptr;
  if (!PyArg_ParseTuple(args, "O:PyTable.Sort", &list)) return nullptr;
  return Guarded("PyTable.Sort:", [&]() -> PyObject* {
    if (!PyList_Check(list)) throw EError("Парамтр должен быть списком.");
    TTabSelect1* t = SelectionOf(self);
    std::vector<std::pair<std::string, SortType>> keys;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
      PyObject* item = PyList_GET_ITEM(list, i);
      const int index = static_cast<int>(i);
      if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) < 2) {
        throw EError(Format("Элемент #%d параметров сортировки должен быть тьюплом", index));
      }
      const std::string name = TextOf(PyTuple_GET_ITEM(item, 0));
      const long order =
          PyLong_Check(PyTuple_GET_ITEM(item, 1)) ? PyLong_AsLong(PyTuple_GET_ITEM(item, 1)) : 0;
      if (order != 1 && order != 2) {
        throw EError(
            Format("Элемент #%d параметров сортировки: режим сортировки задан неверно.", index));
      }
      CheckTableField(t, name);
      keys.emplace_back(name, order == 1 ? stAscend : stDescend);
    }
    if (keys.empty()) Py_RETURN_NONE;
    for (const auto& [name, order] : keys) t->SetSortField(name, order);
    t->Sort();
    Py_RETURN_NONE;
  });
}

PyObject* LookupPy(PyObject* self, PyObject* args) {
  PyObject* names = nullptr;
  PyObject* values = nullptr;
  if (!PyArg_ParseTuple(args, "OO:PyTable.Lookup", &names, &values)) return nullptr;
  return Guarded("PyTable.Lookup:", [&]() -> PyObject* {
    for (const auto& [list, what] :
         {std::pair{names, "Список имён полей"}, std::pair{values, "Список значений"}}) {
      if (!PyList_Check(list)) throw EError(Format("%s - неверный тип параметра.", what));
    }
    if (PyList_GET_SIZE(names) != PyList_GET_SIZE(values)) {
      throw EError("Количество элементов в списке имён полей и значений должно совпадать.");
    }
    auto* table = dynamic_cast<TKsTable*>(SelectionOf(self));
    if (table == nullptr) throw EError("Таблица не является таблицей БД.");
    Owned<TAKsTable> copy(TableCopy(table));
    auto* found = dynamic_cast<TTabSelect1*>(copy.get());
    if (found == nullptr) throw EError("Копия таблицы не является выборкой.");
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(names) && found->tItemNum() > 0; ++i) {
      PyObject* name = PyList_GET_ITEM(names, i);
      if (!PyUnicode_Check(name)) {
        throw EError(Format("Имя поля #%d должнно быть строкой.", static_cast<int>(i)));
      }
      const std::string field = TextOf(name);
      CheckTableField(table, field);
      const std::string key = KeyBuffer(found, field, PyList_GET_ITEM(values, i));
      found->KeySelect(opAnd, ftEqual, field, key.data());
    }
    if (found->tItemNum() == 0) Py_RETURN_FALSE;
    table->phItemGet(posLogToPhys(found, 1));
    Py_RETURN_TRUE;
  });
}

PyObject* FunctionalPy(PyObject* self, PyObject* args) {
  int code = 0;
  const char* fieldName = nullptr;
  if (!PyArg_ParseTuple(args, "is:PyTable.Functional", &code, &fieldName)) return nullptr;
  return Guarded("PyTable.Functional:", [&]() -> PyObject* {
    if (code < fCount || code > fFirst) {
      throw EError(Format("Недопустимый код функционала: %d.", code));
    }
    const std::string name = ScriptText(fieldName);
    TTabSelect1* t = SelectionOf(self);
    CheckTableField(t, name);
    const int16_t n = t->GetExistFieldFN(name);
    const auto fun = static_cast<FunCalcType>(code);
    Owned<tMAB> set(mdbapi::DBTableToRel(t));
    std::string buffer(528, '\0');
    mdbapi::FieldFun(set.get(), n, fun, buffer.data());
    return AggregateResultToObject(buffer, mdbapi::FieldFunType(t->Record()->FieldType(n), fun),
                                   t->Record()->FieldLen(n));
  });
}

PyObject* DistinctSelectPy(PyObject* self, PyObject* args) {
  PyObject* list = nullptr;
  if (!PyArg_ParseTuple(args, "|O:PyTable.DistinctSelect", &list)) return nullptr;
  return Guarded("PyTable.DistinctSelect:", [&]() -> PyObject* {
    auto* t = dynamic_cast<tTabSelect*>(SelectionOf(self));
    if (t == nullptr) throw EError("Таблица не является таблицей БД.");
    std::string fields;
    if (list != nullptr && list != Py_None) {
      if (!PyList_Check(list)) throw EError("Параметр должен быть списком.");
      for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        const std::string name = TextOf(PyList_GET_ITEM(list, i));
        CheckTableField(t, name);
        fields += (i > 0 ? ";" : "") + name;
      }
    }
    DistinctSelect(t, fields.substr(0, 255));
    Py_RETURN_NONE;
  });
}

PyObject* ComplementPy(PyObject* self, PyObject*) {
  return Guarded("PyTable.Complement:", [&]() -> PyObject* {
    SelectionOf(self)->Complement();
    Py_RETURN_NONE;
  });
}

PyObject* CopyPy(PyObject* self, PyObject*) {
  return Guarded("PyTable.Copy:", [&]() -> PyObject* {
    return CreatePyTable(TableCopy(SelectionOf(self)), true);
  });
}

PyObject* BuildVirtualPy(PyObject* self, PyObject* args) {
  int pages = 0;
  int items = 0;
  if (!PyArg_ParseTuple(args, "ii:PyTable.BuildVirtual", &pages, &items)) return nullptr;
  return Guarded("PyTable.BuildVirtual:", [&]() -> PyObject* {
    SelectionOf(self)->BuildVirtual(static_cast<uint16_t>(pages), static_cast<uint16_t>(items));
    Py_RETURN_NONE;
  });
}

PyMethodDef kSelectionMethods[] = {
    {"Complement", ComplementPy, METH_NOARGS, "PyTable.Complement() --> None"},
    {"Copy", CopyPy, METH_NOARGS, "PyTable.Copy() --> PyTable"},
    {"Functional", FunctionalPy, METH_VARARGS, "PyTable.Functional(FuncCode, FieldName) --> Value"},
    {"LogicOper", LogicOperPy, METH_VARARGS, "PyTable.LogicOper(Mode, PyTable) --> PyTable | None"},
    {"Select", SelectPy, METH_VARARGS,
     "PyTable.Select(Mode, Operation, KeyName, LBound[, RBound]) --> PyTable | None"},
    {"Sort", SortPy, METH_VARARGS, "PyTable.Sort(CondList) --> None"},
    {"Transfer", TransferPy, METH_VARARGS,
     "PyTable.Transfer(Mode, KeyName, [ProjKeyName,] PyTable) --> PyTable | None"},
    {"Lookup", LookupPy, METH_VARARGS,
     "PyTable.Lookup(FieldNames, FieldValues) --> PyRecord | None"},
    {"BuildVirtual", BuildVirtualPy, METH_VARARGS,
     "PyTable.BuildVirtual(NumOfPage, ElemInPage) --> None"},
    {"DistinctSelect", DistinctSelectPy, METH_VARARGS,
     "PyTable.DistinctSelect([FieldNameList = None]) --> None"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

void AddSelectionMethods(PyTypeObject* Type) { pyAddTypeMethods(Type, kSelectionMethods); }
