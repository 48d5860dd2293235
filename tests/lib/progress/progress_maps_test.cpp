/*
 * Checks the two views that can be laid over a progress: one maps a sub-task's range into a part
 * of the whole, the other puts a prefix before the texts. Views nest, are freed innermost first,
 * and any left over go with the progress. Results are read from the display, since that is where
 * the mapping shows.
 */
#include "lib/progress/progress_maps.h"

#include <gtest/gtest.h>

#include "core/core_unit.h"
#include "lib/lib_unit.h"
#include "tests/lib/progress/progress_display.h"

namespace progress_test {
namespace {

class ProgressMapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCore();
    StartLib(false);
    display.reset(new TDisplay);
    progress.reset(new tProgress);
    display->Attach(progress.get());
  }
  void TearDown() override {
    // The progress goes before the display it reports to, and both go before the library and the
    // core stop.
    progress.reset();
    display.reset();
    StopLib();
    StopCore();
  }

  Owned<TDisplay> display;
  Owned<tProgress> progress;
};

TEST_F(ProgressMapsTest, NestedMapsShowTheSubTaskInsideItsPart) {
  progress->SetCurrent(20);
  // The sub-task gets a fresh range of 0 to 100 at 0, whatever was set before.
  tFixProgressBar* outer = FixProgressBar(progress.get(), 0.2f, 0.6f);
  EXPECT_EQ(progress->Min(), 0);
  EXPECT_EQ(progress->Max(), 100);
  EXPECT_EQ(progress->Current(), 0);
  progress->SetCurrent(50);
  // Half of the part from 0.2 to 0.6: 0.2 + 0.5 * 0.4 = 0.4.
  EXPECT_FLOAT_EQ(display->ratios.back(), 0.4f);

  progress->SetMax(200);  // the sub-task's own range stays its own business
  progress->SetCurrent(100);
  tFixProgressBar* inner = FixProgressBar(progress.get(), 0.5f, 1.0f);
  progress->SetCurrent(50);
  // The inner part starts at half of the outer range, so 50 of 100 is 0.75 of the outer task, or
  // 0.5 of the whole.
  EXPECT_FLOAT_EQ(display->ratios.back(), 0.2f + 0.4f * 0.75f);

  // Freeing the inner map puts the outer range back at its mapped ratio.
  FreeObject(inner);
  EXPECT_EQ(progress->Max(), 200);
  // 0.75 of the outer range of 200.
  EXPECT_EQ(progress->Current(), 150);
  EXPECT_FLOAT_EQ(display->ratios.back(), 0.2f + 0.4f * 0.75f);

  progress->SetMax(100);
  progress->SetCurrent(100);
  FreeObject(outer);
  EXPECT_EQ(progress->Current(), 60);
  EXPECT_FLOAT_EQ(display->ratios.back(), 0.6f);
}

TEST_F(ProgressMapsTest, ViewsDieWithTheirProgress) {
  FixProgressBar(progress.get(), 0.0f, 0.5f);
  FixStatusText(progress.get(), "p: ");
  progress.reset();  // the sanitizer reports a leak or a double free
}

TEST_F(ProgressMapsTest, PrefixGoesInFrontOfEveryText) {
  progress->SetText("before");
  tFixStatusText* fix = FixStatusText(progress.get(), "Шаг 1: ");
  // Adding the prefix empties the text, so "before" is gone and does not return when the prefix is
  // freed.
  EXPECT_EQ(display->texts.back(), "Шаг 1: ");
  progress->SetText("чтение");
  EXPECT_EQ(display->texts.back(), "Шаг 1: чтение");
  EXPECT_EQ(progress->Text(), "чтение");
  tFixStatusText* inner = FixStatusText(progress.get(), "a/");
  progress->SetText("b");
  EXPECT_EQ(display->texts.back(), "Шаг 1: a/b");
  FreeObject(inner);
  FreeObject(fix);
  EXPECT_EQ(display->texts.back(), "");
  EXPECT_EQ(progress->Text(), "");
}

}  // namespace
}  // namespace progress_test
