// The undo ring of text snapshots.
#include "uiframework/reports/banded/ar_undo.h"

#include <gtest/gtest.h>

namespace {

TEST(ARUndo, SnapshotsGoBackAndForth) {
  TUndo ring(10);
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_EQ(ring.GetUndo(), "");
  ring.Add("A");
  ring.Add("B");
  EXPECT_EQ(ring.GetUndo(), "A");
  EXPECT_TRUE(ring.CanRedo());
  EXPECT_EQ(ring.GetRedo(), "B");
  EXPECT_FALSE(ring.CanRedo());
  EXPECT_EQ(ring.GetRedo(), "");
  ring.GetUndo();
  ring.Add("C");  // nothing left to redo after an Add
  EXPECT_FALSE(ring.CanRedo());
  ring.Clear();
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_EQ(ring.Position(), 0);
}

TEST(ARUndo, AFullRingOverwritesItsOldestSlot) {
  TUndo ring(3);
  ring.Add("A");
  ring.Add("B");
  ring.Add("C");
  EXPECT_EQ(ring.GetUndo(), "B");
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_EQ(ring.GetRedo(), "C");
  TUndo one(0);  // taken as one slot
  one.Add("x");
  EXPECT_FALSE(one.CanUndo());
}

}  // namespace
