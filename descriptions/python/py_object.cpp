/*
 * Bridges Python instances of the types made here to C++ host objects. pyCreateType stores a host
 * factory in the type, Instance_New runs it for each instance, and Instance_Dealloc frees the host
 * with the instance. Attribute access in Python syntax asks the host's inspector first and falls
 * back to Python's generic lookup, while the GetAttr and SetAttr methods go straight to the host
 * and its provider. C++ exceptions caught in the slots and methods become pending Python errors,
 * and the helpers called from C++ turn failed Python calls into exceptions through pyRaiseError.
 */
#include "descriptions/python/py_object.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <structmember.h>

#include <memory>
#include <string>

#include "core/containers/items_array.h"
#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"
#include "descriptions/python/py_engine.h"
#include "platform/os/codepage.h"

namespace {

// The memory layout of an instance. pyCreateType passes its size to Python, and HostOf casts to
// it, so it may be applied only to objects of types made there.
struct PySObject {
  PyObject_HEAD TSPyObject* host;
};

// Serves both as the attribute name in the type and as the capsule's name. PyCapsule_GetPointer
// compares the names, and the capsule keeps this pointer without copying the text, so it has to be
// static.
constexpr const char* kFactoryKey = "__kalo_factory__";

TSPyObject* HostOf(PyObject* self) { return reinterpret_cast<PySObject*>(self)->host; }

// Reports `error` to Python with "<class>.<what>:" in front.
void ReportError(PyObject* self, const char* what, const Exception& error) {
  const std::string prefix = std::string(HostOf(self)->ClassName()) + "." + what + ":";
  pyRaiseException(prefix, &error);
}

// PyUnicode_AsUTF8 fails for a non-string and for text with lone surrogates; the pending error is
// then thrown as EPythonError. Callers therefore need a try block before returning to Python.
std::string NameOf(PyObject* name) {
  const char* utf8 = PyUnicode_AsUTF8(name);
  if (utf8 == nullptr) pyRaiseError();
  return os::Utf8ToCp1251(utf8);
}

PyObject* Instance_New(PyTypeObject* type, PyObject*, PyObject*) {
  // The lookup reads the type's own dictionary and yields a borrowed reference. One Instance_New
  // can thus serve all the types, each with its own factory.
  PyObject* capsule = PyDict_GetItemString(type->tp_dict, kFactoryKey);
  auto factory = reinterpret_cast<TSPyObjectFactory>(
      capsule != nullptr ? PyCapsule_GetPointer(capsule, kFactoryKey) : nullptr);
  if (factory == nullptr) {
    PyErr_SetString(PyExc_TypeError, "type has no object class");
    return nullptr;
  }
  // tp_alloc zero-fills the instance, so the host is nil until the factory returns. If the factory
  // throws, Py_DECREF runs Instance_Dealloc, which relies on that nil to skip Free.
  PyObject* self = type->tp_alloc(type, 0);
  if (self == nullptr) return nullptr;
  try {
    reinterpret_cast<PySObject*>(self)->host = factory(self);
  } catch (const Exception& e) {
    Py_DECREF(self);
    pyRaiseException("Create:", &e);
    return nullptr;
  }
  return self;
}

void Instance_Dealloc(PyObject* self) {
  // The type is fetched first because the instance is gone after tp_free. An instance of a heap
  // type holds a reference to its type, and it is given back last.
  PyTypeObject* type = Py_TYPE(self);
  if (TSPyObject* host = HostOf(self)) host->Free();
  type->tp_free(self);
  Py_DECREF(type);
}

PyObject* Instance_GetAttr(PyObject* self, PyObject* name) {
  try {
    const Variant value = HostOf(self)->Inspector()->get_Attr(NameOf(name));
    // Null hands the lookup to Python, which finds the type's methods, getters and standard
    // attributes. Without this step GetAttrList itself could not be reached as an attribute.
    if (value.IsNull()) return PyObject_GenericGetAttr(self, name);
    // A handler may have set a Python error while still returning a value. Returning an object
    // with an error pending breaks the interpreter's calling rules, so the value is dropped.
    if (PyErr_Occurred() != nullptr) return nullptr;
    return pyVariantToObject(value);
  } catch (const Exception& e) {
    ReportError(self, "GetAttr", e);
    return nullptr;
  }
}

int Instance_SetAttr(PyObject* self, PyObject* name, PyObject* value) {
  try {
    // Python passes a nil value for "del object.name"; deletions skip the inspector and go to the
    // generic code, as do names that SetExistentAttr does not accept.
    if (value != nullptr &&
        HostOf(self)->Inspector()->SetExistentAttr(NameOf(name), pyObjectToVariant(value))) {
      return PyErr_Occurred() != nullptr ? -1 : 0;
    }
    return PyObject_GenericSetAttr(self, name, value);
  } catch (const Exception& e) {
    ReportError(self, "SetAttr", e);
    return -1;
  }
}

PyObject* Method_GetAttrList(PyObject* self, PyObject*) {
  try {
    std::unique_ptr<TStringItemsArray, void (*)(TStringItemsArray*)> names(
        HostOf(self)->attrGetList(), [](TStringItemsArray* list) { FreeObject(list); });
    if (names == nullptr) Py_RETURN_NONE;
    PyObject* list = PyList_New(0);
    for (int i = 0; list != nullptr && i < names->Count(); ++i) {
      PyObject* item = pyVariantToObject(Variant(names->Str(i)));
      // PyList_Append takes its own reference, so the item is released on either outcome. A
      // failure clears the list, which ends the loop and returns nil with the error pending.
      if (item == nullptr || PyList_Append(list, item) != 0) Py_CLEAR(list);
      Py_XDECREF(item);
    }
    return list;
  } catch (const Exception& e) {
    ReportError(self, "GetAttrList", e);
    return nullptr;
  }
}

PyObject* Method_GetAttr(PyObject* self, PyObject* args) {
  const char* name = nullptr;
  if (!PyArg_ParseTuple(args, "s:", &name)) return nullptr;
  try {
    // Unlike attribute syntax, this does not pass through the inspector, and a Null result is
    // converted instead of sending the lookup to Python.
    return pyVariantToObject(HostOf(self)->attrGet(os::Utf8ToCp1251(name)));
  } catch (const Exception& e) {
    ReportError(self, "GetAttr", e);
    return nullptr;
  }
}

PyObject* Method_SetAttr(PyObject* self, PyObject* args) {
  const char* name = nullptr;
  PyObject* value = nullptr;
  if (!PyArg_ParseTuple(args, "sO", &name, &value)) return nullptr;
  try {
    HostOf(self)->attrSet(os::Utf8ToCp1251(name), pyObjectToVariant(value));
    Py_RETURN_NONE;
  } catch (const Exception& e) {
    ReportError(self, "SetAttr", e);
    return nullptr;
  }
}

PyMethodDef kMethods[] = {
    {"GetAttrList", Method_GetAttrList, METH_NOARGS, "GetAttrList -> list of object attributes"},
    {"GetAttr", Method_GetAttr, METH_VARARGS, "GetAttr(Name) -> attribute value"},
    {"SetAttr", Method_SetAttr, METH_VARARGS, "SetAttr(Name, Value) assign attrubute value"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

void TPyObjectInspector::Attach(TSBaseClass* core) {
  InstallEventHandler(core, kEvGetPyObject,
                      TComEventHandler::Bind<&TPyObjectInspector::hnd_GetPyObject>(this));
}

// Hands out the pointer without adding a reference, so a caller that keeps the object must take
// its own.
void TPyObjectInspector::hnd_GetPyObject(TComEvent& event) {
  static_cast<TEvent_GetPyObject*>(event.Data)->Object = owner_->Self();
  event.Handled = true;
}

PyObject* TPyObjectInspector::GetPyObject(TObject* core) {
  TEvent_GetPyObject data;
  SendEvent(core, kEvGetPyObject, &data);
  return data.Object;
}

// The instance owns this host, so `self` is kept uncounted; a counted reference would form a cycle
// and the instance would never be deallocated.
TSPyObject::TSPyObject(PyObject* self) : self_(self), inspector_(new TPyObjectInspector(this)) {}

TSPyObject::~TSPyObject() { inspector_->Free(); }

TStringItemsArray* TSPyObject::attrGetList() {
  TSBaseClass* provider = attrProvider();
  return provider != nullptr ? provider->GetAttrList() : nullptr;
}

Variant TSPyObject::attrGet(std::string_view name) {
  TSBaseClass* provider = attrProvider();
  return provider != nullptr ? provider->get_Attr(name) : Variant::MakeNull();
}

void TSPyObject::attrSet(std::string_view name, const Variant& value) {
  if (TSBaseClass* provider = attrProvider()) provider->set_Attr(name, value);
}

void TSPyObject::RaiseException(const char* errorName, const std::string& text) {
  if (PyErr_Occurred() != nullptr) return;
  PyObject* module = PyType_GetModule(Py_TYPE(self_));
  // PyType_GetModule sets a TypeError of its own when the type has no module; it is cleared so
  // that the caller does not see an unrelated error.
  if (module == nullptr) {
    PyErr_Clear();
    return;
  }
  PyObject* error = PyObject_GetAttrString(module, errorName);
  if (error == nullptr) return;  // the lookup's own AttributeError stands
  PyErr_SetString(error, os::Cp1251ToUtf8(text).c_str());
  Py_DECREF(error);
}

TSPyObjectWrapper::~TSPyObjectWrapper() {
  if (ref_ != nullptr) ref_->Free();
}

TSBaseClass* TSPyObjectWrapper::attrProvider() { return WrappedObject(); }

// Nil before the first assignment and whenever the reference is no longer assigned. The attribute
// methods then act as without a provider: no list, Null on reading, and writes ignored.
TSBaseClass* TSPyObjectWrapper::WrappedObject() const {
  return ref_ != nullptr && ref_->Assigned() ? ref_->InstanceAs<TSBaseClass>() : nullptr;
}

bool TSPyObjectWrapper::OwnsWrappedObject() const { return ref_ != nullptr && ref_->Owned(); }

void TSPyObjectWrapper::SetWrappedObject(TSBaseClass* object, bool owns) {
  try {
    if (ref_ == nullptr) ref_ = new TSafeRef;
    ref_->Assign(object, owns);
  } catch (const Exception&) {
    // The object could not be watched: an owned one would be lost otherwise.
    if (owns && object != nullptr) object->Free();
  }
}

PyObject* TSPyObjectWrapper::CreateWrapper(PyTypeObject* type, TSBaseClass* object, bool owns) {
  if (object == nullptr) return nullptr;
  // The call goes through Instance_New and hence the type's factory; the cast below checks that
  // this factory makes wrappers. Until SetWrappedObject is reached the object stays the caller's,
  // also when either check throws.
  PyObject* self = PyObject_CallNoArgs(reinterpret_cast<PyObject*>(type));
  if (self == nullptr) pyRaiseError();
  auto* wrapper = dynamic_cast<TSPyObjectWrapper*>(pySObjectOf(self));
  if (wrapper == nullptr) {
    Py_DECREF(self);
    throw EError("Объекты типа Python не являются обёртками.");
  }
  wrapper->SetWrappedObject(object, owns);
  return self;
}

TSPyObject* pySObjectOf(PyObject* object) {
  // Types made by pyCreateType are recognised by their shared attribute slot, so no list of types
  // is needed. They are created without the flag that permits subclassing, so no Python subclass
  // can replace the slot.
  if (object == nullptr || Py_TYPE(object)->tp_getattro != Instance_GetAttr) return nullptr;
  return HostOf(object);
}

PyObject* pyCreateException(PyObject* module, const char* name) {
  const std::string fullName = std::string(PyModule_GetName(module)) + "." + name;
  PyObject* error = PyErr_NewException(fullName.c_str(), nullptr, nullptr);
  // PyModule_AddObjectRef takes its own reference, so the one returned remains the caller's.
  if (error == nullptr || PyModule_AddObjectRef(module, name, error) != 0) {
    Py_XDECREF(error);
    pyRaiseError();
  }
  return error;
}

PyObject* pyCreateModule(const char* name) {
  PyObject* module = PyModule_New(name);
  if (module == nullptr) pyRaiseError();
  return module;
}

void pyPublishModule(PyObject* module) {
  if (PyDict_SetItemString(PyImport_GetModuleDict(), PyModule_GetName(module), module) != 0)
    pyRaiseError();
}

void pyUnpublishModule(const char* name) {
  // A name that is not in sys.modules raises KeyError; clearing it makes a repeated removal
  // harmless.
  if (PyDict_DelItemString(PyImport_GetModuleDict(), name) != 0) PyErr_Clear();
}

namespace {

// Sets a new descriptor (nil when making it failed) as the type's attribute.
void AddTypeDescriptor(PyTypeObject* type, const char* name, PyObject* descr) {
  // Setting the attribute through the type, not by writing to tp_dict, lets Python refresh its
  // method cache. The type takes its own reference, so ours is dropped on success and on failure.
  const int failed = descr == nullptr
                         ? -1
                         : PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), name, descr);
  Py_XDECREF(descr);
  if (failed != 0) pyRaiseError();
}

}  // namespace

void pyAddTypeMethods(PyTypeObject* type, PyMethodDef* methods) {
  for (PyMethodDef* m = methods; m->ml_name != nullptr; ++m) {
    AddTypeDescriptor(type, m->ml_name, PyDescr_NewMethod(type, m));
  }
}

void pyAddTypeGetSets(PyTypeObject* type, PyGetSetDef* getSets) {
  for (PyGetSetDef* g = getSets; g->name != nullptr; ++g) {
    AddTypeDescriptor(type, g->name, PyDescr_NewGetSet(type, g));
  }
}

PyTypeObject* pyCreateType(PyObject* module, const char* name, TSPyObjectFactory factory) {
  const std::string fullName = std::string(PyModule_GetName(module)) + "." + name;
  PyType_Slot slots[] = {{Py_tp_new, reinterpret_cast<void*>(Instance_New)},
                         {Py_tp_dealloc, reinterpret_cast<void*>(Instance_Dealloc)},
                         {Py_tp_getattro, reinterpret_cast<void*>(Instance_GetAttr)},
                         {Py_tp_setattro, reinterpret_cast<void*>(Instance_SetAttr)},
                         {Py_tp_methods, kMethods},
                         {0, nullptr}};
  PyType_Spec spec{fullName.c_str(), sizeof(PySObject), 0, Py_TPFLAGS_DEFAULT, slots};
  // Binding the type to the module is what lets TSPyObject::RaiseException find error classes
  // through PyType_GetModule.
  PyObject* type = PyType_FromModuleAndSpec(module, &spec, nullptr);
  if (type == nullptr) pyRaiseError();
  PyObject* capsule = PyCapsule_New(reinterpret_cast<void*>(factory), kFactoryKey, nullptr);
  if (capsule == nullptr || PyObject_SetAttrString(type, kFactoryKey, capsule) != 0 ||
      PyModule_AddObjectRef(module, name, type) != 0) {
    Py_XDECREF(capsule);
    Py_DECREF(type);
    pyRaiseError();
  }
  Py_DECREF(capsule);
  return reinterpret_cast<PyTypeObject*>(type);
}
