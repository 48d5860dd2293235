#include "platform/classes/toolkit_classes.h"
#include "widgets_fixture.h"

class WidgetClassesTest : public WidgetsTest {};

// Once the visual layer runs, every class of the class library's list that
// stored forms name is made by name.
TEST_F(WidgetClassesTest, EveryClassOfTheClassLibraryListIsMadeByName) {
  std::string missing;
  for (const TToolkitClass& c : MissingToolkitClasses())
    if (std::string(c.Pack) == "vcl_registration") missing += std::string(c.Name) + " ";
  EXPECT_EQ(missing, "");
  for (const TToolkitClass& c : ToolkitClasses()) {
    if (std::string(c.Pack) != "vcl_registration") continue;
    SCOPED_TRACE(c.Name);
    Owned<TObject> made(GetClass(c.Name)->CreateInstance());
    EXPECT_TRUE(made->ClassType()->InheritsFrom(TComponent::StaticClass()));
  }
}
