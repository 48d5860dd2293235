/*
 * Checks where PlaceFormAtMainFormCorner puts a form, both with no main form set and with one
 * registered in Application().
 */
#include "app/common/form_helpers.h"

#include <gtest/gtest.h>

#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"

namespace {

using FormCorner = WidgetsTest;

TEST_F(FormCorner, ThirtyTwoPixelsInFromTheMainFormsLowerRight) {
  TForm main, small;
  main.SetBounds(100, 50, 800, 600);
  small.SetBounds(0, 0, 200, 100);
  PlaceFormAtMainFormCorner(&small);  // no main form yet: left alone
  EXPECT_EQ(small.Left(), 0);
  EXPECT_EQ(small.Top(), 0);
  Application()->SetMainForm(&main);
  PlaceFormAtMainFormCorner(&small);
  // main is a local, so it is unregistered before it goes out of scope.
  Application()->SetMainForm(nullptr);
  EXPECT_EQ(small.Left(), 100 + 800 - 200 - 32);
  EXPECT_EQ(small.Top(), 50 + 600 - 100 - 32);
}

}  // namespace
