// Every visual class that the two UI libraries list for streams, in one
// table: made by name, written into a form and read back, handed a real
// press, release, double click and context-menu request where Qt delivers
// them (a viewport, an inner editor), the bus events checked, and freed
// (under the sanitizers).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/bus/bus.h"
#include "platform/classes/component_text.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/widget_classes.h"
#include "tests/support/mouse_input.h"

namespace {

Owned<TMemoryStream> Binary(TComponent* root) {
  auto out = MakeOwned<TMemoryStream>();
  WriteComponentToStream(out.get(), root);
  out->SetPosition(0);
  return out;
}

std::string Text(TComponent* root) {
  auto binary = Binary(root);
  auto text = MakeOwned<TMemoryStream>();
  ObjectBinaryToText(*binary, *text);
  return std::string(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
}

// Counts the mouse events that a control raises on the bus.
struct MouseLog {
  std::map<std::string, int> seen;
  void Down(TComEvent&) { ++seen["down"]; }
  void Up(TComEvent&) { ++seen["up"]; }
  void Double(TComEvent&) { ++seen["double"]; }
  void Context(TComEvent& event) {
    ++seen["context"];
    static_cast<TEvent_Control_ContextPopup*>(event.Data)->Handled = true;  // no menu
  }
  void Watch(TControl* c) {
    InstallEventHandler(c, kEvControlMouseDown, TComEventHandler::Bind<&MouseLog::Down>(this));
    InstallEventHandler(c, kEvControlMouseUp, TComEventHandler::Bind<&MouseLog::Up>(this));
    InstallEventHandler(c, kEvControlDblClick, TComEventHandler::Bind<&MouseLog::Double>(this));
    InstallEventHandler(c, kEvControlContextPopup,
                        TComEventHandler::Bind<&MouseLog::Context>(this));
  }
};

// Classes that take no mouse of their own, with the reason.
const std::map<std::string, const char*> kNoMouse{
    {"TBevel", "a drawn frame, transparent for the mouse"},
    {"TDBNavigator", "the press lands on one of its buttons, which act by themselves"},
    {"TDBFileInputControl", "the press lands on its edit or its button, which act by themselves"},
    {"TfrxPreview", "the view of its pages takes the mouse for scrolling and zoom"},
    {"tfrObjInspectorFrame", "the press lands on its grid, combo box or edit, which act by themselves"},
};

// Classes that live only inside another control of their kind.
const std::set<std::string> kNeedsHost{"TTabSheet", "TSTabSheet", "TToolButton"};

}  // namespace

class ListedClassesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

TEST_F(ListedClassesTest, EveryListedClassIsMadeStreamedClickedAndFreed) {
  ASSERT_GT(ListedWidgetClasses().size(), 70u);
  for (TClass cls : ListedWidgetClasses()) {
    SCOPED_TRACE(cls->name);
    ASSERT_EQ(GetClass(cls->name), cls);
    // Input controllers are named in stored forms but are no components.
    if (!cls->InheritsFrom(TComponent::StaticClass()) ||
        cls->InheritsFrom(TCustomForm::StaticClass()) || kNeedsHost.count(cls->name) != 0) {
      Owned<TObject> alone(cls->CreateInstance());
      continue;
    }
    auto form = MakeOwned<TForm>();
    form->SetName("Host");
    form->SetBounds(0, 0, 320, 240);
    auto* made = As<TComponent>(cls->CreateInstance());
    ASSERT_NE(made, nullptr);
    form->InsertComponent(made);
    made->SetName("Made");
    if (auto* c = As<TControl>(made)) {
      c->SetParent(form.get());
      c->SetBounds(20, 20, 200, 120);
    }

    std::string text = Text(form.get());
    auto copy = MakeOwned<TForm>();
    ReadComponentFromStream(Binary(form.get()).get(), copy.get());
    EXPECT_EQ(Text(copy.get()), text);

    auto* control = As<TControl>(copy->FindComponent("Made"));
    if (control != nullptr) {
      copy->Show();
      MouseLog log;
      log.Watch(control);
      DoubleClickAt(control->Widget(), Middle(control->Widget()));
      ContextMenuAt(control->Widget(), Middle(control->Widget()));
      std::map<std::string, int> expected{{"down", 2}, {"up", 2}, {"double", 1}, {"context", 1}};
      if (kNoMouse.count(cls->name) != 0) expected.clear();
      EXPECT_EQ(log.seen, expected)
          << "delivered to "
          << MouseTarget(control->Widget(), Middle(control->Widget()))->metaObject()->className();
    }
    copy.reset();
    form.reset();
  }
}
