// "tTable" of the module "MeridDB": a table with its selection, its current
// record as one script record object, and positioning.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/typed_record.h"
#include "dblayer/requests/ir_fields.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/table.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_modules.h"
#include "dbui/python/script_db_parts.h"
#include "descriptions/python/py_object.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/script_modules.h"

namespace {

constexpr const char* kTableAttrs[] = {"Count", "Name", "FullName"};

class tPyTable : public TSPyObjectWrapper {
  KALO_CLASS(tPyTable, TSPyObjectWrapper)
 public:
  explicit tPyTable(PyObject* self) : TSPyObjectWrapper(self) {
    for (int16_t i = 0; i < 3; ++i) {
      Inspector()->AddAttr(kTableAttrs[i], i, TAttrGetter::FromFunction<&GetProp>(this),
                           TAttrSetter::FromFunction<&SetProp>(this));
    }
  }
  // The record object goes before an owned table frees the record it shows.
  ~tPyTable() override { Py_CLEAR(rec_); }

  // Bound only by CreatePyTable, always a table.
  tTable* Table() const { return static_cast<tTable*>(WrappedObject()); }
  tTable* CheckedTable() const {
    tTable* t = Table();
    if (t == nullptr) throw EError("Таблица не задана.");
    return t;
  }
  // The script record of the current record: made once, remembered on the
  // in-memory record, handed out with one more reference.
  PyObject* GetRec() {
    tIARecord* record = CheckedTable()->Record();
    if (PyObject* known = TPyObjectInspector::GetPyObject(record)) {
      Py_INCREF(known);
      return known;
    }
    PyObject* made = CreatePyRecord(CreateRecord(record).release(), true);
    pySObjectOf(made)->Inspector()->Attach(record);
    Py_XDECREF(rec_);
    rec_ = made;
    Py_INCREF(made);
    return made;
  }

 private:
  static Variant GetProp(void* self, int16_t index) {
    tTable* t = static_cast<tPyTable*>(self)->CheckedTable();
    if (index == 0) return Variant(t->tItemNum());
    return Variant(index == 1 ? t->Record()->DataFName() : t->Record()->DataName());
  }
  static void SetProp(void*, int16_t index, const Variant&) {
    throw EError(Format(_SReadOnlyProperty, kTableAttrs[index]));
  }

  PyObject* rec_ = nullptr;
};

tPyTable* TableHost(PyObject* self) { return static_cast<tPyTable*>(pySObjectOf(self)); }

PyObject* GetRecAttr(PyObject* self, void*) {
  return Guarded("PyTable.Rec:", [self] { return TableHost(self)->GetRec(); });
}

PyObject* TableItemGet(PyObject* self, PyObject* args) {
  int index = 0;
  if (!PyArg_ParseTuple(args, "i:PyTable.ItemGet", &index)) return nullptr;
  return Guarded("PyTable.ItemGet:", [&]() -> PyObject* {
    TableHost(self)->CheckedTable()->ItemGet(index);
    Py_RETURN_NONE;
  });
}

PyObject* TablePhItemGet(PyObject* self, PyObject* args) {
  int number = 0;
  if (!PyArg_ParseTuple(args, "i:PyTable.PhItemGet", &number)) return nullptr;
  return Guarded("PyTable.PhItemGet:", [&]() -> PyObject* {
    auto* table = dynamic_cast<TKsTable*>(TableHost(self)->CheckedTable());
    if (table == nullptr) throw EError("Таблица не является таблицей БД.");
    table->phItemGet(number);
    Py_RETURN_NONE;
  });
}

Py_ssize_t TableSqLength(PyObject* self) {
  try {
    return TableHost(self)->CheckedTable()->tItemNum();
  } catch (const Exception& e) {
    pyRaiseException("tPyTable.SqLength:", &e);
    return -1;
  }
}

PyMethodDef kTableMethods[] = {
    {"ItemGet", TableItemGet, METH_VARARGS, "PyTable.ItemGet(Index) --> None"},
    {"PhItemGet", TablePhItemGet, METH_VARARGS, "PyTable.PhItemGet(PhysicalNumber) --> None"},
    {nullptr, nullptr, 0, nullptr}};

PyGetSetDef kTableGetSet[] = {{"Rec", GetRecAttr, nullptr, nullptr, nullptr},
                              {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyTypeObject* gTableType = nullptr;

}  // namespace

PyTypeObject* MeridDBTableType() { return gTableType; }

void BuildMeridDBTable(PyObject* Module) {
  gTableType = pyCreateType(Module, "tTable", MakeSPyObject<tPyTable>);
  pyAddTypeMethods(gTableType, kTableMethods);
  pyAddTypeGetSets(gTableType, kTableGetSet);
  gTableType->tp_as_sequence->sq_length = TableSqLength;
  AddSelectionMethods(gTableType);
}

void ForgetMeridDBTable() { Py_CLEAR(gTableType); }

PyObject* CreatePyTable(tTable* Table, bool Owns) {
  RegisterDbScriptModules();
  pyCreateEngine();
  return TSPyObjectWrapper::CreateWrapper(gTableType, Table, Owns);
}

tTable* PyTableOf(PyObject* Object) {
  if (Object == nullptr || Py_TYPE(Object) != gTableType) return nullptr;
  return TableHost(Object)->Table();
}
