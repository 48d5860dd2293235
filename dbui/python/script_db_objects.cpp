// "tField" and "tRecord" of the module "MeridDB": a typed field and a typed
// record view as script objects.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/typed_record.h"
#include "dblayer/requests/ir_fields.h"
#include "dblayer/tables/database_base.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_modules.h"
#include "dbui/python/script_db_parts.h"
#include "descriptions/python/py_object.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/script_modules.h"

namespace {

// Read through the wrapped field; DataSize and TypeId refuse writing.
constexpr const char* kFieldAttrs[] = {"AsBoolean", "AsFloat",  "AsInteger", "AsString",
                                       "AsVariant", "Value",    "DataSize",  "Format",
                                       "Name",      "FullName", "TypeId"};

class tPyField : public TSPyObjectWrapper {
  KALO_CLASS(tPyField, TSPyObjectWrapper)
 public:
  explicit tPyField(PyObject* self) : TSPyObjectWrapper(self) {
    for (int16_t i = 0; i < static_cast<int16_t>(std::size(kFieldAttrs)); ++i) {
      Inspector()->AddAttr(kFieldAttrs[i], i, TAttrGetter::FromFunction<&GetProp>(this),
                           TAttrSetter::FromFunction<&SetProp>(this));
    }
  }
  // Only CreatePyField binds an object, always a field (a script's own
  // "tField()" binds none), so the wrapped object needs no type check.
  Records::tField* Field() const { return static_cast<Records::tField*>(WrappedObject()); }
  Records::tField* CheckedField() const {
    Records::tField* f = Field();
    if (f == nullptr) throw EError("Поле не задано.");
    return f;
  }

 private:
  static Variant GetProp(void* self, int16_t index) {
    Records::tField* f = static_cast<tPyField*>(self)->CheckedField();
    switch (index) {
      case 0:
        return Variant(f->GetAsBoolean());
      case 1:
        return Variant(f->GetAsFloat());
      case 2:
        return Variant(f->GetAsInteger());
      case 3: {
        std::string text = f->GetAsString();
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return Variant(text);
      }
      case 4:
      case 5:
        return f->GetAsVariant();
      default:
        return f->get_Attr(kFieldAttrs[index]);
    }
  }
  static void SetProp(void* self, int16_t index, const Variant& value) {
    Records::tField* f = static_cast<tPyField*>(self)->CheckedField();
    switch (index) {
      case 0:
        return f->SetAsBoolean(value.ToBoolean());
      case 1:
        return f->SetAsFloat(value.ToDouble());
      case 2:
        return f->SetAsInteger(value.ToInteger());
      case 3:
        return f->SetAsString(value.ToString());
      case 4:
      case 5:
        return f->SetAsVariant(value);
      case 6:
      case 10:
        throw EError(Format(_SReadOnlyProperty, kFieldAttrs[index]));
      default:
        f->set_Attr(kFieldAttrs[index], value);
    }
  }
};

// The raw bytes cross as bytes, which the attribute bridge cannot give.
PyObject* GetAsBinary(PyObject* self, void*) {
  return Guarded("tPyField.AsBinary:", [self]() -> PyObject* {
    const std::string bytes =
        static_cast<tPyField*>(pySObjectOf(self))->CheckedField()->GetAsBinary();
    return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
  });
}

int SetAsBinary(PyObject* self, PyObject* value, void*) {
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (value == nullptr || PyBytes_AsStringAndSize(value, &data, &size) != 0) {
    if (PyErr_Occurred() == nullptr) PyErr_SetString(PyExc_TypeError, "AsBinary: bytes expected");
    return -1;
  }
  PyObject* done = Guarded("tPyField.AsBinary:", [&]() -> PyObject* {
    static_cast<tPyField*>(pySObjectOf(self))
        ->CheckedField()
        ->SetAsBinary(std::string(data, static_cast<size_t>(size)));
    Py_RETURN_NONE;
  });
  if (done == nullptr) return -1;
  Py_DECREF(done);
  return 0;
}

// Clear and IsNull report through the module's PyFieldException.
template <class Work>
PyObject* FieldCall(PyObject* self, const char* Method, Work work) {
  auto* host = static_cast<tPyField*>(pySObjectOf(self));
  try {
    return work(host->CheckedField());
  } catch (const Exception& e) {
    host->RaiseException(
        "PyFieldException",
        Format("%s.%s: %s", std::string(host->ClassName()).c_str(), Method, e.Message().c_str()));
    return nullptr;
  }
}

PyObject* FieldClear(PyObject* self, PyObject*) {
  return FieldCall(self, "Clear", [](Records::tField* f) -> PyObject* {
    f->Clear();
    Py_RETURN_NONE;
  });
}

PyObject* FieldIsNull(PyObject* self, PyObject*) {
  return FieldCall(self, "IsNull",
                   [](Records::tField* f) -> PyObject* { return PyBool_FromLong(f->IsNull()); });
}

PyMethodDef kFieldMethods[] = {{"Clear", FieldClear, METH_NOARGS, "PyField.Clear()"},
                               {"IsNull", FieldIsNull, METH_NOARGS, "PyField.IsNull --> Boolean"},
                               {nullptr, nullptr, 0, nullptr}};

PyGetSetDef kFieldGetSet[] = {{"AsBinary", GetAsBinary, SetAsBinary, nullptr, nullptr},
                              {nullptr, nullptr, nullptr, nullptr, nullptr}};

constexpr const char* kRecordAttrs[] = {"Name", "FullName", "PhNumber"};

class tPyRecord : public TSPyObjectWrapper {
  KALO_CLASS(tPyRecord, TSPyObjectWrapper)
 public:
  explicit tPyRecord(PyObject* self) : TSPyObjectWrapper(self) {
    for (int16_t i = 0; i < 3; ++i) {
      Inspector()->AddAttr(kRecordAttrs[i], i, TAttrGetter::FromFunction<&GetProp>(this),
                           TAttrSetter::FromFunction<&SetProp>(this));
    }
  }
  // Bound only by CreatePyRecord (see Field above).
  Records::tRecord* Record() const { return static_cast<Records::tRecord*>(WrappedObject()); }
  Records::tRecord* CheckedRecord() const {
    Records::tRecord* r = Record();
    if (r == nullptr) throw EError("Запись не задана.");
    return r;
  }
  // The field's script object: the one it has (one more reference), else a
  // new one that does not own it.
  static PyObject* GetPyField(Records::tField* field) {
    if (PyObject* known = TPyObjectInspector::GetPyObject(field)) {
      Py_INCREF(known);
      return known;
    }
    PyObject* made = CreatePyField(field, false);
    if (made != nullptr) pySObjectOf(made)->Inspector()->Attach(field);
    return made;
  }
  // Refuses a closed field of the table that the view mirrors.
  void CheckField(const std::string& name) const {
    if (tIARecord* source = GetSourceRecord(CheckedRecord())) {
      CheckScriptField(source->DataFName(), name);
    }
  }

 private:
  static Variant GetProp(void* self, int16_t index) {
    return static_cast<tPyRecord*>(self)->CheckedRecord()->get_Attr(kRecordAttrs[index]);
  }
  static void SetProp(void* self, int16_t index, const Variant& value) {
    if (index == 2) return;  // the physical number is the lookup's, not the script's
    static_cast<tPyRecord*>(self)->CheckedRecord()->SetName(index == 0 ? 2 : 1, value.ToString());
  }
};

tPyRecord* RecordHost(PyObject* self) { return static_cast<tPyRecord*>(pySObjectOf(self)); }

PyObject* RecordFieldByName(PyObject* self, PyObject* args) {
  const char* name = nullptr;
  if (!PyArg_ParseTuple(args, "s", &name)) return nullptr;
  return Guarded("tPyRecord.FieldByName:", [&]() -> PyObject* {
    const std::string text = ScriptText(name);
    tPyRecord* host = RecordHost(self);
    host->CheckField(text);
    Records::tField* field = host->CheckedRecord()->FieldByName(text);
    if (field == nullptr) Py_RETURN_NONE;
    return tPyRecord::GetPyField(field);
  });
}

PyObject* RecordLen(PyObject* self, PyObject*) {
  return Guarded("tPyRecord.RecordLen:", [&]() -> PyObject* {
    Records::tRecord* r = RecordHost(self)->CheckedRecord();
    long total = 0;
    for (int32_t i = 0; i < r->GetFieldsCount(); ++i) {
      if (Records::tField* f = r->GetField(i)) total += f->GetDataSize();
    }
    return PyLong_FromLong(total);
  });
}

Py_ssize_t RecordSqLength(PyObject* self) {
  try {
    return RecordHost(self)->CheckedRecord()->GetFieldsCount();
  } catch (const Exception& e) {
    pyRaiseException("tPyRecord.SqLength:", &e);
    return -1;
  }
}

PyObject* RecordSqItem(PyObject* self, Py_ssize_t index) {
  return Guarded("tPyRecord.SqItem:", [&]() -> PyObject* {
    tPyRecord* host = RecordHost(self);
    Records::tRecord* r = host->CheckedRecord();
    const int32_t count = r->GetFieldsCount();
    if (count == 0) {
      PyErr_SetString(PyExc_IndexError, os::Cp1251ToUtf8("Запись не содержит полей.").c_str());
      return nullptr;
    }
    if (index < 0 || index >= count) {
      const std::string text =
          Format("Индекс поля %d вне границ (%d, %d).", static_cast<int>(index), 0, count - 1);
      PyErr_SetString(PyExc_IndexError, os::Cp1251ToUtf8(text).c_str());
      return nullptr;
    }
    Records::tField* field = r->GetField(static_cast<int32_t>(index));
    if (field == nullptr) throw EError(Format("Поле %d не создано.", static_cast<int>(index)));
    host->CheckField(field->get_Attr("Name").ToString());
    return tPyRecord::GetPyField(field);
  });
}

PyMethodDef kRecordMethods[] = {
    {"FieldByName", RecordFieldByName, METH_VARARGS, "PyRecord.FieldByName(Name) --> Field"},
    {"RecordLen", RecordLen, METH_NOARGS, "PyRecord.RecordLen() --> int"},
    {nullptr, nullptr, 0, nullptr}};

PyTypeObject* gFieldType = nullptr;
PyTypeObject* gRecordType = nullptr;

}  // namespace

PyTypeObject* MeridDBFieldType() { return gFieldType; }
PyTypeObject* MeridDBRecordType() { return gRecordType; }

void BuildMeridDBObjects(PyObject* Module) {
  gFieldType = pyCreateType(Module, "tField", MakeSPyObject<tPyField>);
  pyAddTypeMethods(gFieldType, kFieldMethods);
  pyAddTypeGetSets(gFieldType, kFieldGetSet);
  gRecordType = pyCreateType(Module, "tRecord", MakeSPyObject<tPyRecord>);
  pyAddTypeMethods(gRecordType, kRecordMethods);
  gRecordType->tp_as_sequence->sq_length = RecordSqLength;
  gRecordType->tp_as_sequence->sq_item = RecordSqItem;
}

void ForgetMeridDBObjects() {
  Py_CLEAR(gFieldType);
  Py_CLEAR(gRecordType);
}

PyObject* CreatePyField(Records::tField* Field, bool Owns) {
  RegisterDbScriptModules();
  pyCreateEngine();
  return TSPyObjectWrapper::CreateWrapper(MeridDBFieldType(), Field, Owns);
}

PyObject* CreatePyRecord(Records::tRecord* Record, bool Owns) {
  RegisterDbScriptModules();
  pyCreateEngine();
  return TSPyObjectWrapper::CreateWrapper(MeridDBRecordType(), Record, Owns);
}

Records::tRecord* PyRecordOf(PyObject* Object) {
  if (Object == nullptr || Py_TYPE(Object) != gRecordType) return nullptr;
  return static_cast<tPyRecord*>(pySObjectOf(Object))->Record();
}

tASubd* MainDatabase() {
  tASubd* db = GetMainSUBD();
  if (db == nullptr) throw EError("БД не открыта.");
  return db;
}

void CheckScriptField(const std::string& TableName, const std::string& FieldName) {
  if (tASubd* db = GetMainSUBD()) CheckSecretField(db->Schema(), TableName, FieldName);
}

std::string ScriptText(const char* Utf8) { return os::Utf8ToCp1251(Utf8); }
