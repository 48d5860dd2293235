#include "descriptions/python/py_object.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/python/py_engine.h"
#include "descriptions/python/py_registry.h"

namespace {

// A core object that tells when it dies.
class TGuest : public TSBaseClass {
  KALO_CLASS(TGuest, TSBaseClass)
 public:
  explicit TGuest(bool* freed = nullptr) : freed_(freed) {}
  ~TGuest() override {
    if (freed_ != nullptr) *freed_ = true;
  }

 private:
  bool* freed_;
};

// Offers the module "hotel" with a wrapper type, as a package would; counts
// its set-ups.
class THotelModule : public TSPyRegisteredModule {
  KALO_CLASS(THotelModule, TSPyRegisteredModule)
 public:
  void SetUpModule() override {
    ++setUps;
    module = pyCreateModule("hotel");
    type = pyCreateType(module, "Guest", MakeSPyObject<TSPyObjectWrapper>);
    error = pyCreateException(module, "HotelError");
  }
  void TearDownModule() override {
    Py_CLEAR(error);
    Py_CLEAR(type);
    Py_CLEAR(module);
  }
  PyObject* module = nullptr;
  PyTypeObject* type = nullptr;
  PyObject* error = nullptr;
  int setUps = 0;
};

THotelModule& TheHotel() {
  static THotelModule* hotel = nullptr;
  if (hotel == nullptr) {
    hotel = new THotelModule;
    RegisteredPyModules().Add(hotel);
    if (pyEngineExists()) {
      hotel->SetUpModule();
    } else {
      pyCreateEngine();
    }
  }
  return *hotel;
}

// Runs `source` with the wrapper of `guest` bound to the name g and returns
// the value of `result`. `inspect` prepares the wrapper's inspector.
Variant RunOver(TSBaseClass* guest, const std::string& source,
                void (*inspect)(TPyObjectInspector*) = nullptr) {
  PyObject* wrapper = TSPyObjectWrapper::CreateWrapper(TheHotel().type, guest, false);
  if (inspect != nullptr) inspect(pySObjectOf(wrapper)->Inspector());
  PyObject* dict = PyDict_New();
  PyDict_SetItemString(dict, "g", wrapper);
  Py_DECREF(wrapper);
  TPEContext context;
  context.SetGlobalVars(dict);
  context.SetLocalVars(dict);
  Py_DECREF(dict);
  context.ExecString(source);
  return context.EvalStringAsVar("result");
}

TEST(PyObjects, PythonReadsAndSetsOurAttributes) {
  // Plain attribute syntax goes to the inspector's attributes.
  TGuest guest;
  EXPECT_EQ(RunOver(&guest, "g.Nights = g.Nights + 1\nresult = g.Name + ' ' + str(g.Nights)",
                    [](TPyObjectInspector* inspector) {
                      inspector->set_Attr("Name", Variant("Петров"));
                      inspector->set_Attr("Nights", Variant(3));
                    }),
            Variant("Петров 4"));
  // Only an existing attribute takes a write; another name goes to Python's
  // standard write, which our instances (having no dictionary) refuse.
  EXPECT_THROW(RunOver(&guest, "g.Other = 5"), EPythonError);
  EXPECT_TRUE(guest.get_Attr("Other").IsNull());

  // The methods reach the attributes of the wrapped object.
  guest.set_Attr("Nights", Variant(3));
  EXPECT_EQ(
      RunOver(&guest, "g.SetAttr('Room', 101)\nresult = g.GetAttr('Room') + g.GetAttr('Nights')"),
      Variant(104));
  EXPECT_EQ(guest.get_Attr("Room"), Variant(101));
  EXPECT_EQ(RunOver(&guest, "result = ','.join(g.GetAttrList())"), Variant("Nights,Room"));
  EXPECT_TRUE(RunOver(&guest, "result = g.GetAttr('Missing')").IsNull());
}

TEST(PyObjects, UnknownNamesAndBadArgumentsFailInPython) {
  TGuest guest;
  struct Case {
    const char* source;
    const char* pythonClass;
    const char* text;
  } cases[] = {
      {"result = g.Missing", "AttributeError",
       "AttributeError: 'hotel.Guest' object has no attribute 'Missing'"},
      {"result = g.GetAttr('a', 'b')", "TypeError",
       "TypeError: () takes exactly 1 argument (2 given)"},
      {"result = g.SetAttr('a')", "TypeError",
       "TypeError: function takes exactly 2 arguments (1 given)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      RunOver(&guest, c.source);
      ADD_FAILURE();
    } catch (const EPythonError& e) {
      EXPECT_EQ(e.PythonClass(), c.pythonClass);
      EXPECT_NE(e.Message().find(std::string(c.text) + "\r\n"), std::string::npos) << e.Message();
    }
  }
}

TEST(PyObjects, WrapperOwnershipFollowsThePythonInstance) {
  EXPECT_EQ(TSPyObjectWrapper::CreateWrapper(TheHotel().type, nullptr, true), nullptr);

  bool freed = false;
  PyObject* owner = TSPyObjectWrapper::CreateWrapper(TheHotel().type, new TGuest(&freed), true);
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(freed);
  Py_DECREF(owner);
  EXPECT_TRUE(freed);

  // Not owned: the object outlives the instance; an object freed first
  // leaves the instance with no provider rather than a dangling one.
  bool kept = false;
  auto* guest = new TGuest(&kept);
  PyObject* viewer = TSPyObjectWrapper::CreateWrapper(TheHotel().type, guest, false);
  guest->Free();
  EXPECT_TRUE(kept);
  PyObject* list = PyObject_CallMethod(viewer, "GetAttrList", nullptr);
  EXPECT_EQ(list, Py_None);
  Py_XDECREF(list);
  Py_DECREF(viewer);
}

TEST(PyObjects, ACoreObjectFindsItsPythonObject) {
  TGuest guest;
  EXPECT_EQ(TPyObjectInspector::GetPyObject(&guest), nullptr);
  PyObject* wrapper = TSPyObjectWrapper::CreateWrapper(TheHotel().type, &guest, false);
  pySObjectOf(wrapper)->Inspector()->Attach(&guest);
  EXPECT_EQ(TPyObjectInspector::GetPyObject(&guest), wrapper);
  Py_DECREF(wrapper);  // the inspector dies, and its handler with it
  EXPECT_EQ(TPyObjectInspector::GetPyObject(&guest), nullptr);
}

TEST(PyObjects, AnObjectRaisesItsModulesErrors) {
  TGuest guest;
  PyObject* wrapper = TSPyObjectWrapper::CreateWrapper(TheHotel().type, &guest, false);
  pySObjectOf(wrapper)->RaiseException("HotelError", "Номер занят");
  pySObjectOf(wrapper)->RaiseException("HotelError", "second");  // the first stands
  Py_DECREF(wrapper);
  try {
    pyRaiseError();
    FAIL();
  } catch (const EPythonError& e) {
    EXPECT_EQ(e.PythonClass(), "Exception");
    EXPECT_NE(e.Message().find("\r\nHotelError: Номер занят"), std::string::npos);
  }
}

// Records the order in which registrations are set up and torn down.
std::vector<std::string> journal;

class TJournalModule : public TSPyRegisteredModule {
  KALO_CLASS(TJournalModule, TSPyRegisteredModule)
 public:
  explicit TJournalModule(std::string name) : name_(std::move(name)) {}
  void SetUpModule() override { journal.push_back("+" + name_); }
  void TearDownModule() override { journal.push_back("-" + name_); }

 private:
  std::string name_;
};

TEST(PyObjects, AReloadSetsModulesUpAgainWithTheSearchPathOfHandlers) {
  const int setUps = TheHotel().setUps;
  auto addFolder = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TEvent_PreparePythonEngine*>(event.Data)->SearchPath += ";/srv/scripts";
    PassEvent(event);
  });
  InstallAppEventHandler(kEvPreparePythonEngine, addFolder);
  pyReLoadEngine();
  RemoveAppEventHandler(kEvPreparePythonEngine, addFolder);
  EXPECT_EQ(TheHotel().setUps, setUps + 1);
  TGuest guest;
  guest.set_Attr("Nights", Variant(2));
  EXPECT_EQ(RunOver(&guest, "result = g.GetAttr('Nights')"), Variant(2));
  TPEContext context;
  EXPECT_EQ(context.EvalStringAsVar("'/srv/scripts' in __import__('sys').path"), Variant(true));
  EXPECT_EQ(context.EvalStringAsStr("__import__('textwrap').dedent(' y')"), "y");
}

TEST(PyObjects, RegistrationsRunInOrderOfAdding) {
  TSPyRegisteredModules list;
  list.Add(new TJournalModule("a"));
  list.Add(new TJournalModule("b"));
  journal.clear();
  list.Initialize();
  list.Finalize();
  EXPECT_EQ(journal, (std::vector<std::string>{"+a", "+b", "-a", "-b"}));
  EXPECT_EQ(list.GetCount(), 2);
}

}  // namespace
