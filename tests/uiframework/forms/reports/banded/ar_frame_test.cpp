// The moving cell frame: registration by style, the shared animator's
// life, focus, the repaint of a cell the frame left, the UI-thread rule,
// and a grid with the red frame rendered to a PNG.
#include "uiframework/forms/reports/banded/ar_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <thread>

#include "platform/rtl/exception.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/reports/banded/ar_grid_rep.h"

namespace {

struct ChangeCounter {
  int count = 0;
  TARCell* watched = nullptr;
  void Changed(TARBand*, TARCell* cell) { count += cell == watched; }
};

struct ARFrame : WidgetsTest {
  void Focus(TARGridRep& grid) {
    grid.SetWidth(400);
    grid.SetHeight(150);
    grid.Widget()->show();
    QApplication::setActiveWindow(grid.Widget());
    grid.SetFocus();
    QApplication::processEvents();
  }
};

TEST_F(ARFrame, TheAnimatorRunsWhileAGridUsesAMovingStyle) {
  ASSERT_FALSE(ARFrameRunning());
  {
    TARGridRep a, b;
    a.SetFocusedCellStyle(fcsRedAnt);
    b.SetFocusedCellStyle(fcsRedAnt);
    EXPECT_EQ(ARFrameGridCount(), 2);
    a.SetFocusedCellStyle(fcsBlackAnt);  // between the moving styles: still once
    EXPECT_EQ(ARFrameGridCount(), 2);
    a.SetFocusedCellStyle(fcsRect);
    EXPECT_TRUE(ARFrameRunning());
    b.SetFocusedCellStyle(fcsRect);
    EXPECT_FALSE(ARFrameRunning());
    b.SetFocusedCellStyle(fcsRedAnt);
    EXPECT_TRUE(ARFrameRunning());
  }
  // A grid that goes leaves the animator.
  EXPECT_FALSE(ARFrameRunning());
  EXPECT_EQ(ARFrameGridCount(), 0);
}

TEST_F(ARFrame, OnlyAFocusedGridIsFramedAndAMovedFrameRepaintsOnce) {
  TARGridRep grid;
  grid.SetFocusedCellStyle(fcsRedAnt);
  grid.SetWidth(400);
  grid.SetHeight(150);
  grid.Widget()->show();
  ARFrameShowFrame();
  EXPECT_EQ(grid.FrameBand, -1);  // no focus: no frame
  Focus(grid);
  ASSERT_TRUE(grid.Focused());
  ARFrameShowFrame();
  EXPECT_EQ(grid.FrameBand, 0);
  EXPECT_EQ(grid.FrameCell, 0);
  EXPECT_EQ(ARFramePhase() / 8, 1);  // the red pattern next

  ChangeCounter counter;
  counter.watched = grid.Rep()->GetCell(0, 0);
  grid.SetCurrCellIdx(2);
  grid.Rep()->OnCellChange = TARCellChangeEvent::Bind<&ChangeCounter::Changed>(&counter);
  ARFrameShowFrame();
  EXPECT_EQ(counter.count, 1);  // the cell the frame left
  EXPECT_EQ(grid.FrameCell, 2);
  ARFrameShowFrame();
  EXPECT_EQ(counter.count, 1);
  grid.Rep()->OnCellChange = TARCellChangeEvent();
}

TEST_F(ARFrame, StepsRunOnTheUIThreadOnly) {
  bool refused = false;
  std::thread other([&] {
    try {
      ARFrameShowFrame();
    } catch (const Exception&) {
      refused = true;
    }
  });
  other.join();
  EXPECT_TRUE(refused);
}

TEST_F(ARFrame, AGridWithTheRedFrameRendersToAPicture) {
  TARGridRep grid;
  grid.SetGutter(70);
  grid.SetFocusedCellStyle(fcsRedAnt);
  Focus(grid);
  grid.SetCurrBandIdx(1);
  grid.SetCurrCellIdx(1);
  for (int i = 0; i < 3; ++i) ARFrameShowFrame();  // a red phase next
  ASSERT_GE(ARFramePhase(), 8);
  QImage image(grid.Widget()->size(), QImage::Format_RGB32);
  grid.Widget()->render(&image);
  TempDir dir;
  ASSERT_TRUE(image.save(QString::fromStdString(dir / "red_frame.png"), "PNG"));
  const TRect r = grid.CellRect(1, 1);
  int red = 0;
  for (int x = r.Left; x < r.Right; ++x) red += QColor(image.pixel(x, r.Top)) == QColor(Qt::red);
  EXPECT_GT(red, (r.Right - r.Left) / 4);
  EXPECT_NE(QColor(image.pixel(r.Left + 50, r.Top + 12)), QColor(Qt::red));  // the inside
}

}  // namespace
