// The editable banded grid: widths and heights dragged and stepped on the
// snap grid, Alt handing size over to the neighbour, the gutter edge, band
// titles selecting whole bands, and deleting the selected cells.
#include "uiframework/forms/reports/banded/ar_edit_rep.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "platform/classes/component_text.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"

namespace {

// Drives the editable banded grid through its mouse and key handlers and checks the report model
// behind it. A move with no button held picks the drag mode from the pointer's place, a press
// starts the action, and a move with the button held applies it, so the drag tests hover before
// they press. Both snap steps are set to 8 here, which the expected sizes depend on. Most tests
// call the handlers directly, while one also sends Qt events to the widget. The last test stores a
// grid inside a form and reads it back.
struct AREdit : WidgetsTest {
  TAREditRep grid;
  int resizedCells = 0;
  void SetUp() override {
    grid.SetWidth(700);
    grid.SetHeight(200);
    grid.GridX = 8;
    grid.GridY = 8;
    grid.OnResizeCell = TARResizeCellEvent::Bind<&AREdit::Resized>(this);
  }
  void Resized(TObject*, int32_t, int32_t) { ++resizedCells; }
  // Drags the right edge of cell (0, Cell) by Dx with the modifiers held.
  void DragRightEdge(int32_t Cell, int32_t Dx, TShiftState Shift) {
    const TRect r = grid.CellRect(0, Cell);
    // One pixel inside the right edge, since Right itself is already outside the cell.
    const int32_t x = r.Right - 1, y = r.Top + 5;
    grid.EditMouseMove(0, x, y, false);
    // A failed ASSERT leaves only this helper; the calling test goes on and reports its own
    // mismatches.
    ASSERT_EQ(grid.DragMode(), TAREditRep::dmWidth);
    grid.EditMouseDown(mbLeft, Shift, x, y);
    // The width changes by the distance from the press point, so starting one pixel inside the
    // edge does not alter the result.
    grid.EditMouseMove(Shift, x + Dx, y, true);
    grid.EditMouseUp();
  }
  int32_t Width(int32_t Cell) { return grid.Rep()->GetCell(0, Cell)->Width(); }
};

TEST_F(AREdit, DraggedWidthsSnapToTheGrid) {
  // The starting gutter, which later tests count on: x = 20 falls on the band titles and x = 103
  // on the gutter's edge.
  EXPECT_EQ(grid.Gutter(), 100);
  grid.Rep()->GetCell(0, 0)->SetWidth(30);
  DragRightEdge(0, 5, 0);
  EXPECT_EQ(Width(0), 32);  // 35 snapped to 8
  grid.Rep()->GetCell(0, 0)->SetWidth(30);
  DragRightEdge(0, 5, ssShift);
  EXPECT_EQ(Width(0), 35);  // one-pixel steps
  // One event for each of the two drags; setting a width directly on the cell raises none.
  EXPECT_EQ(resizedCells, 2);
}

TEST_F(AREdit, AltHandsTheWidthOverToTheNeighbour) {
  // Taken before the drag: 110 + 90 equals 100 + 100, so the neighbour's right edge must not move.
  const int32_t right = grid.Rep()->GetBand(0)->GetRights(1);
  DragRightEdge(0, 10, ssShift | ssAlt);
  EXPECT_EQ(Width(0), 110);
  EXPECT_EQ(Width(1), 90);
  EXPECT_EQ(grid.Rep()->GetBand(0)->GetRights(1), right);
  // Taking 10 from a width of 5 would leave -5, so the whole drag is refused and neither cell
  // changes.
  grid.Rep()->GetCell(0, 1)->SetWidth(5);
  DragRightEdge(0, 10, ssShift | ssAlt);  // the neighbour is too narrow
  EXPECT_EQ(Width(0), 110);
  EXPECT_EQ(Width(1), 5);
}

TEST_F(AREdit, CtrlArrowsStepTheCurrentCellAndBand) {
  // A plain Ctrl step is the grid step of 8 and Shift makes it 1. With Alt the neighbour changes
  // by the opposite amount: 40 + 8 = 48 leaves it 100 - 8 = 92. In the first case 8 - 8 would be
  // 0, so the width stays at 8.
  struct Case {
    int32_t width;
    uint16_t key;
    TShiftState shift;
    int32_t want, wantRight;
  } cases[] = {
      {8, VK_LEFT, ssCtrl, 8, 100},  // one step stays one step
      {40, VK_LEFT, ssCtrl, 32, 100},         {40, VK_RIGHT, ssCtrl, 48, 100},
      {40, VK_LEFT, ssCtrl | ssAlt, 32, 108},  // the neighbour takes it
      {40, VK_RIGHT, ssCtrl | ssAlt, 48, 92}, {40, VK_RIGHT, ssCtrl | ssShift, 41, 100},
  };
  for (const Case& c : cases) {
    // Both widths are set again for each case, as the Alt cases change the neighbour too.
    grid.Rep()->GetCell(0, 0)->SetWidth(c.width);
    grid.Rep()->GetCell(0, 1)->SetWidth(100);
    // 0 means the grid used the key up; a key it leaves alone comes back unchanged.
    EXPECT_EQ(grid.GridKeyDown(c.key, c.shift), 0);
    EXPECT_EQ(Width(0), c.want) << c.width << " " << c.key;
    EXPECT_EQ(Width(1), c.wantRight) << c.width << " " << c.key;
  }
  // The current band is still 0, so Ctrl+Down makes that band taller.
  EXPECT_EQ(grid.GridKeyDown(VK_DOWN, ssCtrl), 0);
  EXPECT_EQ(grid.Rep()->GetBand(0)->Height(), 32);  // 25 + 8 snapped
}

TEST_F(AREdit, WithoutHeightEditingTheBandEdgeIsNoHandle) {
  grid.DisableHeightEdit = true;
  while (grid.GetBandCount() < 20) grid.NewBand();
  // Twenty bands of 25 pixels need 500, more than the grid's height of 200, so there is room to
  // scroll.
  grid.UpdateScrolls();
  const TRect r = grid.CellRect(0, 0);
  grid.EditMouseMove(0, r.Left + 20, r.Bottom - 1, false);
  EXPECT_EQ(grid.DragMode(), TAREditRep::dmSelect);
  EXPECT_EQ(grid.GridKeyDown(VK_DOWN, ssCtrl), VK_DOWN);  // the grid scrolls instead
  EXPECT_EQ(grid.TopY(), 10);
  EXPECT_EQ(grid.Rep()->GetBand(0)->Height(), 25);
  grid.DisableHeightEdit = false;
  // r was measured at scroll position 0, so its coordinates meet the edge of band 0 again only
  // after scrolling back.
  grid.SetTopY(0);
  grid.EditMouseMove(0, r.Left + 20, r.Bottom - 1, false);
  EXPECT_EQ(grid.DragMode(), TAREditRep::dmHeight);
  grid.EditMouseDown(mbLeft, 0, r.Left + 20, r.Bottom - 1);
  // From Bottom - 1 to Bottom + 20 is 21 pixels, and 25 + 21 gives the 46 that is then snapped.
  grid.EditMouseMove(0, r.Left + 20, r.Bottom + 20, true);
  EXPECT_EQ(grid.Rep()->GetBand(0)->Height(), 48);  // 46 snapped to 8
}

TEST_F(AREdit, TheGutterEdgeDragsTheGutter) {
  // Three pixels to the right of the gutter's edge still takes hold of it. The drag counts from
  // here, so moving to 140 adds 37.
  grid.EditMouseMove(0, 103, 10, false);
  EXPECT_EQ(grid.DragMode(), TAREditRep::dmWidth);
  grid.EditMouseDown(mbLeft, 0, 103, 10);
  grid.EditMouseMove(0, 140, 10, true);
  EXPECT_EQ(grid.Gutter(), 136);  // 100 + 37 snapped to 8
}

TEST_F(AREdit, BandTitlesSelectWholeBands) {
  grid.EditMouseMove(0, 20, 30, false);
  // Bands are 25 pixels high: y = 30 falls in band 1, y = 80 in band 3 and y = 10 in band 0.
  grid.EditMouseDown(mbLeft, 0, 20, 30);  // band 1
  EXPECT_TRUE(grid.Rep()->GetBand(1)->Selected());
  EXPECT_EQ(grid.GetCurrBandIdx(), 1);
  EXPECT_EQ(grid.GetSelCount(), 0);            // flags only
  grid.EditMouseDown(mbLeft, ssCtrl, 20, 80);  // band 3 added
  EXPECT_TRUE(grid.Rep()->GetBand(1)->Selected());
  EXPECT_TRUE(grid.Rep()->GetBand(3)->Selected());
  grid.EditMouseDown(mbLeft, 0, 20, 80);  // without Ctrl: the others cleared first
  EXPECT_FALSE(grid.Rep()->GetBand(1)->Selected());
  EXPECT_TRUE(grid.Rep()->GetBand(3)->Selected());
  grid.EditMouseDown(mbLeft, ssCtrl, 20, 80);  // toggled off
  EXPECT_FALSE(grid.Rep()->GetBand(3)->Selected());
  // The range runs from band 3, the last one pressed, even though its own flag has just been
  // cleared.
  grid.EditMouseDown(mbLeft, ssShift, 20, 10);  // bands 0 to 3
  for (int b = 0; b < 4; ++b) EXPECT_TRUE(grid.Rep()->GetBand(b)->Selected()) << b;

  // Through the widget: a press on a cell selects it.
  const TRect cell = grid.CellRect(2, 2);
  const QPointF at(cell.Left + 20, cell.Top + 5);
  // The hover comes first here as well, so that the press finds the drag mode for the inside of a
  // cell and not the one left from the titles.
  QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(grid.Widget(), &move);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(grid.Widget(), &press);
  EXPECT_EQ(grid.GetCurrBandIdx(), 2);
  EXPECT_EQ(grid.GetCurrCellIdx(), 2);
  EXPECT_EQ(grid.GetSelCount(), 1);
}

TEST_F(AREdit, DeletingSelectedCells) {
  TARBand* band = grid.Rep()->GetBand(0);
  while (band->CellCount() > 3) band->DeleteCell(3);
  // Selects every cell the band has left, the case in which deletion must put a new cell in place.
  for (int c = 0; c < 3; ++c) grid.SelAdd(0, c);
  TARBand* lone = grid.Rep()->GetBand(1);
  while (lone->CellCount() > 1) lone->DeleteCell(1);
  lone->GetCell(0)->SetValue("lone");
  grid.SetCurrBandIdx(1);
  grid.SelAdd(1, 0);
  // An ordinary deletion beside the two special cases: band 2 goes from four cells to three.
  grid.SelAdd(2, 1);
  grid.DeleteSelCells();
  ASSERT_EQ(band->CellCount(), 1);
  EXPECT_EQ(band->GetCell(0)->Value(), "Cell");  // a fresh cell
  EXPECT_EQ(lone->CellCount(), 1);               // the only cell stays
  EXPECT_EQ(lone->GetCell(0)->Value(), "lone");
  EXPECT_EQ(grid.Rep()->GetBand(2)->CellCount(), 3);
  // The lone cell of band 1 survives the deletion but does not stay selected.
  EXPECT_EQ(grid.GetSelCount(), 0);
}

TEST_F(AREdit, TheFrameTakesOneRowOfAMergedCell) {
  // Sharing joins this cell to the one above, so CellRect covers both 25-pixel bands while
  // FrameCellRect ends with the first.
  grid.Rep()->GetCell(1, 1)->SetShared(true);
  const TRect merged = grid.CellRect(0, 1), row = grid.FrameCellRect(0, 1);
  EXPECT_EQ(merged.Bottom, 50);
  EXPECT_EQ(row.Bottom, 25);
  EXPECT_EQ(row.Left, merged.Left);
}

}  // namespace

namespace {

// The designer's grid as its stored form keeps it, and back.
TEST_F(AREdit, TheGridIsStoredWithItsSettingsAndItsReport) {
  TForm form;
  form.SetName("Designer");
  auto* stored = new TAREditRep(&form);
  stored->SetName("AREditRep1");
  stored->SetParent(&form);
  stored->GridX = 8;
  stored->GridY = 18;
  // A new grid has a gutter of 100, so a 0 lost in storing would show in the copy.
  stored->SetGutter(0);
  stored->DisableHeightEdit = true;
  stored->SetFocusedCellStyle(fcsRedAnt);
  stored->Rep()->GetBand(2)->SetName("Итог");
  TMemoryStream binary;
  WriteComponentToStream(&binary, &form);
  // Writing leaves the position at the end of the stream, so it goes back to the start before the
  // conversion reads it.
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(binary, text);
  const std::string form_text(static_cast<const char*>(text.Memory()),
                              static_cast<size_t>(text.Size()));
  EXPECT_NE(form_text.find("ARTemplate.Strings"), std::string::npos);
  EXPECT_NE(form_text.find("FocusedCellStyle = fcsRedAnt"), std::string::npos);

  // The conversion to text has read the stream through, so it is rewound once more for the form.
  binary.SetPosition(0);
  TForm copy;
  ReadComponentFromStream(&binary, &copy);
  // Reading creates the grid inside the empty form, and its stored name is the way to find it.
  auto* read = As<TAREditRep>(copy.FindComponent("AREditRep1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GridY, 18);
  EXPECT_EQ(read->Gutter(), 0);
  EXPECT_TRUE(read->DisableHeightEdit);
  EXPECT_EQ(read->FocusedCellStyle(), fcsRedAnt);
  // The stored bands must replace those a new grid starts with; adding to them would give more
  // than four. GetBand(2) below also relies on this count.
  ASSERT_EQ(read->GetBandCount(), 4);
  EXPECT_EQ(read->Rep()->GetBand(2)->Name(), "Итог");
}

}  // namespace
