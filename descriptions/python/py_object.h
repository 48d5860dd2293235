// Our objects as Python objects: attribute reads and writes of Python code go
// to the named attributes of an inspector, so that any handler installed on
// it can serve them; by default the inspector passes them to the core object
// that the Python object exposes (its provider).
#pragma once

#include <string>
#include <string_view>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"

typedef struct _object PyObject;
typedef struct _typeobject PyTypeObject;
struct PyMethodDef;
struct PyGetSetDef;
class TSPyObject;
class TSafeRef;
class TStringItemsArray;

// Asks a core object for its Python object; answered by the handler that
// TPyObjectInspector::Attach installs.
inline constexpr std::string_view kEvGetPyObject = "9DEYUXNSJ";
struct TEvent_GetPyObject {
  PyObject* Object = nullptr;
};

class TPyObjectInspector : public TSBaseClass {
  KALO_CLASS(TPyObjectInspector, TSBaseClass)
 public:
  explicit TPyObjectInspector(TSPyObject* owner) : owner_(owner) {}
  TSPyObject* Owner() const { return owner_; }

  // Lets `core` answer kEvGetPyObject with this inspector's Python object
  // (while the inspector lives).
  void Attach(TSBaseClass* core);
  // The Python object of `core` (borrowed), nil when none answers.
  static PyObject* GetPyObject(TObject* core);

 private:
  void hnd_GetPyObject(TComEvent& event);
  TSPyObject* owner_;
};

// The C++ side of one Python instance; lives as long as the instance.
class TSPyObject : public TObject {
  KALO_CLASS(TSPyObject, TObject)
 public:
  explicit TSPyObject(PyObject* self);
  ~TSPyObject() override;

  PyObject* Self() const { return self_; }
  TPyObjectInspector* Inspector() const { return inspector_; }

  // The attributes that GetAttrList, GetAttr and SetAttr expose: those of
  // the provider (nil here).
  virtual TSBaseClass* attrProvider() { return nullptr; }
  // A new list (the caller owns it), nil without provider.
  virtual TStringItemsArray* attrGetList();
  virtual Variant attrGet(std::string_view name);
  virtual void attrSet(std::string_view name, const Variant& value);

  // Sets the error `errorName` of the type's module with `text`, unless an
  // error is pending or the type has no module.
  void RaiseException(const char* errorName, const std::string& text);

 private:
  PyObject* self_;
  TPyObjectInspector* inspector_;
};

// A Python object over a core object; the reference may own it.
class TSPyObjectWrapper : public TSPyObject {
  KALO_CLASS(TSPyObjectWrapper, TSPyObject)
 public:
  using TSPyObject::TSPyObject;
  ~TSPyObjectWrapper() override;

  TSBaseClass* attrProvider() override;
  // An owned object is freed when the assignment fails.
  void SetWrappedObject(TSBaseClass* object, bool owns);
  TSBaseClass* WrappedObject() const;
  // Whether destroying the wrapper frees the object.
  bool OwnsWrappedObject() const;

  // A new instance of `type` (whose objects must be wrappers) over `object`;
  // nil, with no instance made, for a nil object.
  static PyObject* CreateWrapper(PyTypeObject* type, TSBaseClass* object, bool owns);

 private:
  TSafeRef* ref_ = nullptr;
};

// Makes the C++ side of a new instance of a type.
using TSPyObjectFactory = TSPyObject* (*)(PyObject* self);

template <class T>
TSPyObject* MakeSPyObject(PyObject* self) {
  return new T(self);
}

// The C++ side of a Python instance of one of our types; nil for any other
// object.
TSPyObject* pySObjectOf(PyObject* object);

// A new error class "module.name" derived from Exception, added to `module`
// (a new reference). Python 3 has only class errors, so the older string
// errors are classes too.
PyObject* pyCreateException(PyObject* module, const char* name);

// A new module of that name (a new reference).
PyObject* pyCreateModule(const char* name);
// Makes `module` importable by its name (an entry of sys.modules), and
// takes it out again.
void pyPublishModule(PyObject* module);
void pyUnpublishModule(const char* name);
// Adds the methods (a list ended by an empty entry, which must outlive the
// type) to the type's own.
void pyAddTypeMethods(PyTypeObject* type, PyMethodDef* methods);
// The same for attribute getters and setters (reads that the attribute
// bridge cannot serve, such as bytes or script objects).
void pyAddTypeGetSets(PyTypeObject* type, PyGetSetDef* getSets);
// A new type of `module` whose instances get their C++ side from `factory`
// (a new reference; the module holds one too).
PyTypeObject* pyCreateType(PyObject* module, const char* name, TSPyObjectFactory factory);
