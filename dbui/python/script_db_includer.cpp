// "tTableIncluder" of the module "MeridDB": a script gathers physical record
// numbers of one table and then takes them as a table selection.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/sort_scan.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/ks_table.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_modules.h"
#include "dbui/python/script_db_parts.h"
#include "descriptions/python/py_object.h"
#include "descriptions/schema/schema_def.h"
#include "platform/rtl/format.h"

namespace {

// The collector with the table handler it was made for and the result set
// it fills. An empty table over the handler keeps the handler open while
// numbers are gathered (the database frees handlers without tables).
class tScriptIncluder : public TSBaseClass {
  KALO_CLASS(tScriptIncluder, TSBaseClass)
 public:
  explicit tScriptIncluder(const std::string& name) {
    tASubd* db = MainDatabase();
    if (db->Schema()->FindSubSchemaAddr(name) != nullptr) {
      handler_ = dynamic_cast<TKsHandler*>(db->SubSchemaOpen(name.substr(0, 8)));
    }
    if (handler_ == nullptr) throw EError(Format("Таблица не найдена: \"%s\".", name.c_str()));
    keepOpen_.reset(handler_->GetEmptyTable());
    // A set with its snapshot taken now, so the table made over it reads
    // the gathered records.
    result_ = NewEmptySet(handler_->GetHandle());
    collector_ = MakeOwned<tMabIncluder>(&result_);
  }
  // The collector goes first: it flushes into the result set, which is then
  // freed unless a table took it.
  ~tScriptIncluder() override {
    collector_.reset();
    ksClearResults(result_);
  }

  void Include(int32_t number) { CheckedCollector()->Include(number); }

  // A new table over the gathered numbers; the result set is the table's
  // from now on, so the includer takes no more numbers.
  tTable* TakeTable() {
    CheckedCollector()->Flush();
    collector_.reset();
    tTable* table = handler_->GetTablePrimitive(result_);
    keepOpen_.reset();
    return table;
  }

 private:
  tMabIncluder* CheckedCollector() {
    if (collector_ == nullptr) throw EError("Номера записей уже переданы таблице.");
    return collector_.get();
  }

  TKsHandler* handler_ = nullptr;
  Owned<tTable> keepOpen_;
  tKsResult result_ = nullptr;
  Owned<tMabIncluder> collector_;
};

class tPyTableIncluder : public TSPyObjectWrapper {
  KALO_CLASS(tPyTableIncluder, TSPyObjectWrapper)
 public:
  using TSPyObjectWrapper::TSPyObjectWrapper;
  tScriptIncluder* Includer() const {
    auto* includer = dynamic_cast<tScriptIncluder*>(WrappedObject());
    if (includer == nullptr) throw EError("Набор номеров не задан.");
    return includer;
  }
};

tScriptIncluder* IncluderOf(PyObject* self) {
  return static_cast<tPyTableIncluder*>(pySObjectOf(self))->Includer();
}

PyObject* IncluderInclude(PyObject* self, PyObject* args) {
  int number = 0;
  if (!PyArg_ParseTuple(args, "i:PyTableIncluder.Include", &number)) return nullptr;
  return Guarded("PyTableIncluder.Include:", [&]() -> PyObject* {
    IncluderOf(self)->Include(number);
    Py_RETURN_NONE;
  });
}

PyObject* IncluderGetTable(PyObject* self, PyObject*) {
  return Guarded("PyTableIncluder.GetTable:", [&] {
    Owned<tTable> table(IncluderOf(self)->TakeTable());
    PyObject* made = CreatePyTable(table.get(), true);
    table.release();
    return made;
  });
}

PyMethodDef kIncluderMethods[] = {
    {"Include", IncluderInclude, METH_VARARGS, "tPyTableIncluder.Include(PhysNum) --> None"},
    {"GetTable", IncluderGetTable, METH_NOARGS, "tPyTableIncluder.GetTable() --> Table"},
    {nullptr, nullptr, 0, nullptr}};

PyTypeObject* gIncluderType = nullptr;

}  // namespace

void BuildMeridDBIncluder(PyObject* Module) {
  gIncluderType = pyCreateType(Module, "tTableIncluder", MakeSPyObject<tPyTableIncluder>);
  pyAddTypeMethods(gIncluderType, kIncluderMethods);
}

void ForgetMeridDBIncluder() { Py_CLEAR(gIncluderType); }

PyObject* CreatePyTableIncluder(const std::string& SubName) {
  RegisterDbScriptModules();
  pyCreateEngine();
  Owned<tScriptIncluder> includer = MakeOwned<tScriptIncluder>(SubName);
  PyObject* made = TSPyObjectWrapper::CreateWrapper(gIncluderType, includer.get(), true);
  includer.release();
  return made;
}
