// Edit controls shown read-only and editable again: the Tab order and the
// colour come back exactly as they were.
#include "uiframework/forms/input/read_only_look.h"

#include <gtest/gtest.h>

#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"

namespace {

class ReadOnlyLookTest : public WidgetsTest {};

TEST_F(ReadOnlyLookTest, TabStopsLeaveAndComeBackOnlyWhereTheyWereTaken) {
  TForm form;
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* inner = new TEdit(&form);
  inner->SetParent(panel);
  auto* noStop = new TEdit(&form);
  noStop->SetParent(panel);
  noStop->SetTabStop(false);
  panel->SetTabStop(true);

  ChangeTabStop(panel, true);
  EXPECT_FALSE(panel->TabStop());
  EXPECT_FALSE(inner->TabStop());
  EXPECT_FALSE(noStop->TabStop());
  EXPECT_FALSE(inner->get_Attr(kTabStopTakenAttr).IsNull());
  EXPECT_TRUE(noStop->get_Attr(kTabStopTakenAttr).IsNull());

  // Read-only twice: nothing more is taken, the marks stay.
  ChangeTabStop(panel, true);
  ChangeTabStop(panel, false);
  EXPECT_TRUE(panel->TabStop());
  EXPECT_TRUE(inner->TabStop());
  EXPECT_FALSE(noStop->TabStop());
  EXPECT_FALSE(inner->get_Attr(kTabStopTakenAttr).IsNull());

  ChangeTabStop(nullptr, true);
}

TEST_F(ReadOnlyLookTest, ColourIsRememberedOnceAndGivenBack) {
  TForm form;
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetColor(clRed);
  TReadOnlyColour look;

  look.Apply(edit, true);
  EXPECT_EQ(edit->Color(), clBtnFace);
  look.Apply(edit, true);  // the button face is not taken for the real colour
  look.Apply(edit, false);
  EXPECT_EQ(edit->Color(), clRed);

  // Editable without having been read-only: the colour set meanwhile stays.
  edit->SetColor(clGreen);
  look.Apply(edit, false);
  EXPECT_EQ(edit->Color(), clGreen);
}

}  // namespace
