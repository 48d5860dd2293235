// The module "MeridApp": message boxes, the file dialog and progress
// windows for scripts, and the type "TProgress" over a progress object.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "descriptions/python/py_engine.h"
#include "descriptions/python/py_object.h"
#include "lib/progress/progress.h"
#include "platform/os/codepage.h"
#include "uiframework/shell/open_save_dialog.h"
#include "uiframework/shell/script_module_parts.h"
#include "uiframework/shell/script_modules.h"

namespace {

constexpr char kInterrupted[] = "Операция прервана пользователем";
PyTypeObject* gProgressType = nullptr;

enum TProgressProp : int16_t {
  ppCurrent,
  ppRatio,
  ppText,
  ppMin,
  ppMax,
  ppVisible,
  ppAllowCancel,
  ppShowRatio
};
constexpr const char* kProgressProps[] = {"Current", "Ratio",   "Text",        "Min",
                                          "Max",     "Visible", "AllowCancel", "ShowRatio"};

// A script object over a progress: its properties are attributes of the
// inspector; writing Current, Ratio or Text updates the progress, and a
// cancel there raises ProgressInterrupt in the script.
class TPyProgress : public TSPyObjectWrapper {
  KALO_CLASS(TPyProgress, TSPyObjectWrapper)
 public:
  explicit TPyProgress(PyObject* self) : TSPyObjectWrapper(self) {
    for (int16_t i = ppCurrent; i <= ppShowRatio; ++i) {
      Inspector()->AddAttr(kProgressProps[i], i, TAttrGetter::FromFunction<&Get>(this),
                           TAttrSetter::FromFunction<&Set>(this));
    }
  }
  tProgress* Progress() const { return dynamic_cast<tProgress*>(WrappedObject()); }
  // Raises ProgressInterrupt unless Done; false when raised.
  bool Check(bool Done) {
    if (!Done) RaiseException("ProgressInterrupt", kInterrupted);
    return Done;
  }

 private:
  static Variant Get(void* self, int16_t index) {
    tProgress* p = static_cast<TPyProgress*>(self)->Progress();
    if (p == nullptr) return Variant::MakeNull();
    switch (index) {
      case ppCurrent:
        return Variant(p->Current());
      case ppRatio:
        return Variant(static_cast<double>(p->GetRatio()));
      case ppText:
        return Variant(p->Text());
      case ppMin:
        return Variant(p->Min());
      case ppMax:
        return Variant(p->Max());
      default:
        return Variant(p->GetSwitch(index - ppVisible + 1));
    }
  }
  static void Set(void* self, int16_t index, const Variant& value) {
    auto* host = static_cast<TPyProgress*>(self);
    tProgress* p = host->Progress();
    if (p == nullptr) return;
    bool done = true;
    try {
      switch (index) {
        case ppCurrent:
          done = p->UpdateCurrent(value.ToInteger());
          break;
        case ppRatio:
          done = p->UpdateRatio(static_cast<float>(value.ToDouble()));
          break;
        case ppText:
          done = p->UpdateText(value.ToString());
          break;
        case ppMin:
          p->SetMin(value.ToInteger());
          break;
        case ppMax:
          p->SetMax(value.ToInteger());
          break;
        default:
          p->SetSwitch(index - ppVisible + 1, value.ToBoolean());
      }
    } catch (const EAbort&) {
      done = false;
    }
    host->Check(done);
  }
};

// Runs Update on the progress behind self and answers None, or raises.
template <class Update>
PyObject* ProgressCall(PyObject* self, Update update) {
  auto* host = dynamic_cast<TPyProgress*>(pySObjectOf(self));
  tProgress* p = host != nullptr ? host->Progress() : nullptr;
  if (p == nullptr) Py_RETURN_NONE;
  bool done = false;
  try {
    done = update(p);
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    return RaisePrefixed("TProgress:", e);
  }
  if (!host->Check(done)) return nullptr;
  Py_RETURN_NONE;
}

PyObject* UpdateCurrentPy(PyObject* self, PyObject* args) {
  int current = 0;
  if (!PyArg_ParseTuple(args, "i:UpdateCurrent", &current)) return nullptr;
  return ProgressCall(self, [&](tProgress* p) { return p->UpdateCurrent(current); });
}

PyObject* UpdateRatioPy(PyObject* self, PyObject* args) {
  float ratio = 0;
  if (!PyArg_ParseTuple(args, "f:UpdateRatio", &ratio)) return nullptr;
  return ProgressCall(self, [&](tProgress* p) { return p->UpdateRatio(ratio); });
}

PyObject* UpdatePy(PyObject* self, PyObject*) {
  return ProgressCall(self, [](tProgress* p) { return p->Update(); });
}

PyMethodDef kProgressMethods[] = {
    {"UpdateCurrent", UpdateCurrentPy, METH_VARARGS, "Progress.UpdateCurrent(ACurrent)"},
    {"UpdateRatio", UpdateRatioPy, METH_VARARGS, "TProgress.UpdateRatio(ARatio)"},
    {"Update", UpdatePy, METH_NOARGS, "TProgress.Update"},
    {nullptr, nullptr, 0, nullptr}};

PyObject* MessageDlgPy(PyObject*, PyObject* args) {
  const char* text = nullptr;
  const char* flags = nullptr;
  if (!PyArg_ParseTuple(args, "ss:MessageDlg", &text, &flags)) return nullptr;
  int kind = 0, buttons = 0;
  for (const char* c = flags; *c != 0; ++c) {
    switch (*c) {
      case '!':
        kind = kMbKindError;
        break;
      case '?':
        kind = kMbKindConfirmation;
        break;
      case 'I':
        kind = kMbKindInformation;
        break;
      case 'W':
        kind = kMbKindWarning;
        break;
      case 'y':
        buttons |= kMbYes;
        break;
      case 'n':
        buttons |= kMbNo;
        break;
      case 'o':
        buttons |= kMbOk;
        break;
      case 'c':
        buttons |= kMbCancel;
        break;
      default:
        break;
    }
  }
  try {
    std::string message = os::Utf8ToCp1251(text);
    for (char& c : message) {
      if (c == '\n') c = '\r';
    }
    switch (MessageBox(os::AnsiToOem(message), kind | buttons)) {
      case kMbResultOk:
        return PyUnicode_FromString("OK");
      case kMbResultCancel:
        return PyUnicode_FromString("Cancel");
      case kMbResultYes:
        return PyUnicode_FromString("Yes");
      case kMbResultNo:
        return PyUnicode_FromString("No");
      default:
        Py_RETURN_NONE;
    }
  } catch (const Exception& e) {
    return RaisePrefixed("MeridApp.MessageDlg:", e);
  }
}

// True when the dictionary's Key is there; Value gets its truth.
bool DictFlag(PyObject* dict, const char* key, bool& value) {
  PyObject* item = PyDict_GetItemString(dict, key);
  if (item == nullptr) return false;
  value = PyObject_IsTrue(item) == 1;
  return true;
}

PyObject* CreateProgressWindowPy(PyObject*, PyObject* args) {
  tStandardProgressParams params;
  StandardProgressParams(params);
  const Py_ssize_t n = PyTuple_Size(args);
  if (n > 1 || (n == 1 && !PyDict_Check(PyTuple_GetItem(args, 0)))) {
    PyErr_SetString(PyExc_TypeError,
                    os::Cp1251ToUtf8("CreateProgressWindow: Недопустимый параметр").c_str());
    return nullptr;
  }
  if (n == 1) {
    PyObject* dict = PyTuple_GetItem(args, 0);
    if (PyObject* title = PyDict_GetItemString(dict, "Title")) {
      if (PyUnicode_Check(title)) params.Caption = os::Utf8ToCp1251(PyUnicode_AsUTF8(title));
    }
    DictFlag(dict, "ProgressBarMarquee", params.Marquee);
    DictFlag(dict, "ProgressBar", params.ShowBar);
    DictFlag(dict, "CancelButton", params.ShowCancel);
  }
  try {
    Owned<tProgress> progress = CreateProgressWindow(params);
    if (progress == nullptr) Py_RETURN_NONE;
    return CreatePyProgress(progress.release(), true);
  } catch (const Exception& e) {
    return RaisePrefixed("MeridApp.CreateProgressWindow:", e);
  }
}

PyObject* ChooseFileNamePy(PyObject*, PyObject* args) {
  const char* options = nullptr;
  int open = 1;
  if (!PyArg_ParseTuple(args, "s|i:ChooseFileName", &options, &open)) {
    PyErr_Clear();
    PyErr_SetString(PyExc_TypeError,
                    os::Cp1251ToUtf8("ChooseFileName: Недопустимый параметр").c_str());
    return nullptr;
  }
  try {
    TOpenSaveDialog dialog;
    dialog.Save = open <= 0;
    SetupOpenSaveDialog(dialog, os::Utf8ToCp1251(options));
    const std::string chosen = ExecuteOpenSaveDialog(dialog) ? dialog.FileName : std::string();
    return PyUnicode_FromString(os::Cp1251ToUtf8(chosen).c_str());
  } catch (const Exception& e) {
    return RaisePrefixed("MeridApp.ChooseFileName:", e);
  }
}

PyMethodDef kFunctions[] = {
    {"MessageDlg", MessageDlgPy, METH_VARARGS, "MessageDlg(Text, Flags) -> answer"},
    {"CreateProgressWindow", CreateProgressWindowPy, METH_VARARGS,
     "CreateProgressWindow([Params]) -> TProgress"},
    {"ChooseFileName", ChooseFileNamePy, METH_VARARGS, "ChooseFileName(Name, Open=1) -> str"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

void BuildMeridApp(PyObject* Module) {
  if (PyModule_AddFunctions(Module, kFunctions) != 0) pyRaiseError();
  for (const char* name : {"ProgressInterrupt", "PyProgressException", "UserInterrupt"}) {
    Py_DECREF(pyCreateException(Module, name));
  }
  gProgressType = pyCreateType(Module, "TProgress", MakeSPyObject<TPyProgress>);
  pyAddTypeMethods(gProgressType, kProgressMethods);
}

void ForgetMeridAppTypes() { Py_CLEAR(gProgressType); }

PyObject* CreatePyProgress(tProgress* Progress, bool Owns) {
  RegisterScriptModules();
  pyCreateEngine();
  return TSPyObjectWrapper::CreateWrapper(gProgressType, Progress, Owns);
}

tProgress* GetProgressInstance(PyObject* Object) {
  auto* host = dynamic_cast<TPyProgress*>(pySObjectOf(Object));
  return host != nullptr ? host->Progress() : nullptr;
}
