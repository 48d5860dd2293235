// The module "MeridStream": the type "TStream" over a stream, with
// read-only Size, Mode and Position and the methods that read, write,
// move and cut it.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "core/streams/stream_routines.h"
#include "descriptions/python/py_engine.h"
#include "descriptions/python/py_object.h"
#include "platform/classes/stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/script_module_parts.h"
#include "uiframework/shell/script_modules.h"

namespace {

PyTypeObject* gStreamType = nullptr;
constexpr const char* kStreamProps[] = {"Size", "Mode", "Position"};

class TPyStream : public TSPyObjectWrapper {
  KALO_CLASS(TPyStream, TSPyObjectWrapper)
 public:
  explicit TPyStream(PyObject* self) : TSPyObjectWrapper(self) {
    for (int16_t i = 0; i < 3; ++i) {
      Inspector()->AddAttr(kStreamProps[i], i, TAttrGetter::FromFunction<&Get>(this),
                           TAttrSetter::FromFunction<&Set>(this));
    }
  }
  TStream* Stream() const { return dynamic_cast<TStream*>(WrappedObject()); }

 private:
  static Variant Get(void* self, int16_t index) {
    TStream* s = static_cast<TPyStream*>(self)->Stream();
    if (s == nullptr) return Variant::MakeNull();
    if (index == 0) return Variant(static_cast<int64_t>(s->GetSize()));
    if (index == 1) return Variant(0);
    return Variant(static_cast<int64_t>(s->Position()));
  }
  static void Set(void* self, int16_t index, const Variant&) {
    static_cast<TPyStream*>(self)->RaiseException("PyStreamException",
                                                  Format(_SReadOnlyProperty, kStreamProps[index]));
  }
};

// Runs Work on the stream behind self; a failure raises PyStreamException
// "<class>.<Method>: <text>".
template <class Work>
PyObject* StreamCall(PyObject* self, const char* Method, Work work) {
  auto* host = static_cast<TPyStream*>(pySObjectOf(self));
  try {
    TStream* s = host->Stream();
    if (s == nullptr) throw EError("поток не задан");
    return work(s);
  } catch (const Exception& e) {
    return RaiseModuleError(
        PyType_GetModule(Py_TYPE(self)), "PyStreamException",
        Format("%s.%s: %s", std::string(host->ClassName()).c_str(), Method, e.Message().c_str()));
  }
}

PyObject* FlushPy(PyObject* self, PyObject*) {
  return StreamCall(self, "Flush", [](TStream* s) -> PyObject* {
    Flush(s);
    Py_RETURN_NONE;
  });
}

PyObject* ReadPy(PyObject* self, PyObject* args) {
  long long count = 0;
  if (!PyArg_ParseTuple(args, "|L:Read", &count)) return nullptr;
  return StreamCall(self, "Read", [count](TStream* s) -> PyObject* {
    const int64_t left = std::max<int64_t>(0, s->GetSize() - s->Position());
    const int64_t want = count > 0 ? std::min<int64_t>(count, left) : left;
    if (want > INT32_MAX) throw EError("слишком большой объём чтения");
    std::string bytes(static_cast<size_t>(want), '\0');
    const int32_t got = s->Read(bytes.data(), static_cast<int32_t>(want));
    return PyBytes_FromStringAndSize(bytes.data(), std::max(got, 0));
  });
}

PyObject* ResetPy(PyObject* self, PyObject*) {
  return StreamCall(self, "Reset", [](TStream* s) -> PyObject* {
    s->SetPosition(0);
    Py_RETURN_NONE;
  });
}

PyObject* SeekPy(PyObject* self, PyObject* args) {
  long long position = 0;
  if (!PyArg_ParseTuple(args, "L:Seek", &position)) return nullptr;
  return StreamCall(self, "Seek", [position](TStream* s) -> PyObject* {
    s->SetPosition(position);
    Py_RETURN_NONE;
  });
}

PyObject* TruncatePy(PyObject* self, PyObject*) {
  return StreamCall(self, "Truncate", [](TStream* s) -> PyObject* {
    s->SetSize(s->Position());
    Py_RETURN_NONE;
  });
}

PyObject* WritePy(PyObject* self, PyObject* args) {
  PyObject* data = nullptr;
  if (!PyArg_ParseTuple(args, "O:Write", &data)) return nullptr;
  std::string bytes;
  if (PyBytes_Check(data)) {
    bytes.assign(PyBytes_AS_STRING(data), static_cast<size_t>(PyBytes_GET_SIZE(data)));
  } else if (PyUnicode_Check(data)) {
    // Text goes in the system's code page.
    PyObject* encoded = PyUnicode_AsEncodedString(data, "cp1251", "strict");
    if (encoded == nullptr) return nullptr;
    bytes.assign(PyBytes_AS_STRING(encoded), static_cast<size_t>(PyBytes_GET_SIZE(encoded)));
    Py_DECREF(encoded);
  } else {
    PyErr_SetString(PyExc_TypeError, "Write: str or bytes expected");
    return nullptr;
  }
  return StreamCall(self, "Write", [&bytes](TStream* s) -> PyObject* {
    s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    Py_RETURN_NONE;
  });
}

PyMethodDef kStreamMethods[] = {{"Flush", FlushPy, METH_NOARGS, "PyStream.Flush()"},
                                {"Read", ReadPy, METH_VARARGS, "PyStream.Read(int) --> string"},
                                {"Reset", ResetPy, METH_NOARGS, "PyStream.Reset()"},
                                {"Seek", SeekPy, METH_VARARGS, "PyStream.Seek(int)"},
                                {"Truncate", TruncatePy, METH_NOARGS, "PyStream.Truncate()"},
                                {"Write", WritePy, METH_VARARGS, "PyStream.Write(string)"},
                                {nullptr, nullptr, 0, nullptr}};

}  // namespace

void BuildMeridStream(PyObject* Module) {
  Py_DECREF(pyCreateException(Module, "PyStreamException"));
  gStreamType = pyCreateType(Module, "TStream", MakeSPyObject<TPyStream>);
  pyAddTypeMethods(gStreamType, kStreamMethods);
}

void ForgetMeridStreamTypes() { Py_CLEAR(gStreamType); }

PyObject* CreatePyStream(TStream* Stream, bool Owns) {
  RegisterScriptModules();
  pyCreateEngine();
  return TSPyObjectWrapper::CreateWrapper(gStreamType, Stream, Owns);
}
