#include "platform/classes/toolkit_classes.h"
#include "widgets_fixture.h"

class WidgetClassesTest : public WidgetsTest {};

// The class library's controls that stored forms name are made by name once
// the visual layer runs; these are the ones still to come.
TEST_F(WidgetClassesTest, TheClassLibraryListIsThereExceptTheseControls) {
  std::vector<std::string> missing;
  for (const TToolkitClass& c : MissingToolkitClasses())
    if (std::string(c.Pack) == "vcl_registration") missing.push_back(c.Name);
  std::string all;
  for (auto& m : missing) all += m + " ";
  EXPECT_EQ(all, "TActionMainMenuBar TActionManager TActionToolBar ");
}
