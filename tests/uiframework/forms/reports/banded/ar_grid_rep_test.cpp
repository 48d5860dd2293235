// The banded grid: its geometry, scrolling and painting, the current cell
// and selection moved by keys, merging, bands deleted through the control,
// and a designer-like grid rendered to a PNG.
#include "uiframework/forms/reports/banded/ar_grid_rep.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>

#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"

namespace {

struct Recorder {
  std::vector<std::pair<int32_t, int32_t>> selected;
  int shown = 0, hscrolls = 0;
  char first = 1;
  TARGridRep* grid = nullptr;
  void Select(TObject*, int32_t b, int32_t c) { selected.emplace_back(b, c); }
  void Show(TObject*, char f) {
    ++shown;
    first = f;
  }
  void HScrolled(TObject*) {
    ++hscrolls;
    grid->HScroll(sbLineDown);  // a request inside another: ignored
  }
};

struct ARGrid : WidgetsTest {
  TARGridRep grid;
  Recorder rec;
  void SetUp() override {
    rec.grid = &grid;
    grid.SetWidth(500);
    grid.SetHeight(200);
    grid.OnSelectCell = TARSelectCellEvent::Bind<&Recorder::Select>(&rec);
    grid.OnShowEditor = TARShowEditorEvent::Bind<&Recorder::Show>(&rec);
  }
  // Bands enough to scroll: ten of 25 pixels.
  void TenBands() {
    while (grid.GetBandCount() < 10) grid.NewBand();
    grid.UpdateScrolls();
  }
  std::pair<int32_t, int32_t> Current() { return {grid.GetCurrBandIdx(), grid.GetCurrCellIdx()}; }
};

TEST_F(ARGrid, CellAndBandRectangles) {
  grid.SetGutter(100);
  grid.Rep()->GetCell(0, 0)->SetWidth(50);
  TRect r = grid.CellRect(0, 0);
  EXPECT_EQ(r.Left, 101);
  EXPECT_EQ(r.Right, 151);
  EXPECT_EQ(grid.CellRect(0, 1).Left, 151);
  EXPECT_EQ(grid.CellRect(9, 0).Right, 0);  // out of range: empty
  EXPECT_EQ(grid.CellRect(0, 9).Right, 0);

  TenBands();
  grid.SetFixedBands(1);
  grid.SetTopY(30);
  ASSERT_EQ(grid.TopY(), 30);
  EXPECT_EQ(grid.CellRect(0, 0).Top, 0);  // the fixed band stays
  EXPECT_EQ(grid.CellRect(1, 0).Top, 25 - 30);
  EXPECT_EQ(grid.CellClipRect(1, 0).Top, 25);  // cut at the fixed band's bottom
  EXPECT_EQ(grid.BandRect(2).Top, 50 - 30);
  EXPECT_EQ(grid.BandClipRect(1).Top, 25);

  // A merged cell covers its bands.
  grid.SetTopY(0);
  grid.Rep()->GetCell(3, 1)->SetShared(true);
  EXPECT_EQ(grid.CellRect(2, 1).Bottom, 100);
  EXPECT_EQ(grid.CellRect(3, 1).Top, 50);
}

TEST_F(ARGrid, FixedBandsAndOffsetsStayInRange) {
  while (grid.GetBandCount() > 3) grid.DeleteBand(3);
  grid.SetFixedBands(5);
  EXPECT_EQ(grid.FixedBands(), 2);
  grid.SetFixedBands(-1);
  EXPECT_EQ(grid.FixedBands(), 0);
  grid.SetGutter(-4);
  EXPECT_EQ(grid.Gutter(), 0);

  grid.SetWidth(300);
  grid.SetGutter(50);
  grid.UpdateScrolls();
  grid.SetLeftX(100000);
  const int32_t page = grid.ClientW() - 50;
  EXPECT_EQ(grid.LeftX(), 400 - page);
  EXPECT_EQ(grid.HorzBar()->value(), grid.LeftX());
  grid.SetLeftX(-5);
  EXPECT_EQ(grid.LeftX(), 0);
}

TEST_F(ARGrid, PointsFindTheirCell) {
  grid.SetGutter(40);
  TenBands();
  struct Case {
    int32_t x, y, cell, band;
  } cases[] = {
      {40 + 100, 10, 0, 0},                     // on the edge of two cells: the left one
      {40 + 101, 10, 1, 0},   {10, 30, -1, 1},  // the gutter: the band only
      {40 + 50, 25, 0, 0},                      // on the edge of two bands: the upper one
      {40 + 450, 10, -1, -1},                   // right of every cell
  };
  for (const Case& c : cases) {
    int32_t cell = 7, band = 7;
    grid.MouseToCell(c.x, c.y, cell, band);
    EXPECT_EQ(cell, c.cell) << c.x << "," << c.y;
    EXPECT_EQ(band, c.band) << c.x << "," << c.y;
  }
  grid.SetFixedBands(1);
  grid.SetTopY(30);
  int32_t cell = 0, band = 0;
  grid.MouseToCell(45, 10, cell, band);  // the fixed band at its own top
  EXPECT_EQ(band, 0);
  grid.MouseToCell(45, 30, cell, band);  // 30 + 30 on the scrolled bands
  EXPECT_EQ(band, 2);
}

TEST_F(ARGrid, AScrollRequestInsideAnotherIsIgnored) {
  grid.SetWidth(200);
  grid.UpdateScrolls();
  grid.OnHScroll = TNotifyEvent::Bind<&Recorder::HScrolled>(&rec);
  grid.HScroll(sbLineDown);
  EXPECT_EQ(grid.LeftX(), 10);
  EXPECT_EQ(rec.hscrolls, 1);
  grid.OnHScroll = TNotifyEvent();
  grid.HScroll(sbLineUp);
  EXPECT_EQ(grid.LeftX(), 0);
}

TEST_F(ARGrid, KeysMoveTheCurrentCellAndTheSelection) {
  EXPECT_EQ(Current(), std::make_pair(0, 0));
  grid.SetCurrCellIdx(3);
  rec.selected.clear();
  EXPECT_EQ(grid.GridKeyDown(VK_RIGHT, 0), VK_RIGHT);  // the last cell: nothing
  EXPECT_TRUE(rec.selected.empty());
  EXPECT_EQ(Current(), std::make_pair(0, 3));

  EXPECT_EQ(grid.GridKeyDown(VK_DOWN, 0), 0);
  EXPECT_EQ(Current(), std::make_pair(1, 3));
  EXPECT_EQ(grid.GetSelCount(), 1);
  EXPECT_EQ(grid.GridKeyDown(VK_DOWN, ssShift), 0);
  EXPECT_EQ(grid.GetSelCount(), 2);
  EXPECT_TRUE(grid.Rep()->GetCell(1, 3)->Selected());
  EXPECT_TRUE(grid.Rep()->GetCell(2, 3)->Selected());
  // Back onto a selected cell with Shift: it leaves the selection.
  EXPECT_EQ(grid.GridKeyDown(VK_UP, ssShift), 0);
  EXPECT_FALSE(grid.Rep()->GetCell(1, 3)->Selected());
  EXPECT_EQ(grid.GetSelCount(), 1);
  EXPECT_EQ(rec.selected.back(), std::make_pair(1, 3));
  EXPECT_TRUE(grid.GetCurrCell()->Focused());
  EXPECT_FALSE(grid.Rep()->GetCell(0, 3)->Focused());

  grid.GridKeyDown(VK_HOME, 0);
  EXPECT_EQ(Current(), std::make_pair(1, 0));
  grid.GridKeyDown(VK_END, ssCtrl);
  EXPECT_EQ(Current(), std::make_pair(3, 3));
  grid.GridKeyDown(VK_HOME, ssCtrl);
  EXPECT_EQ(Current(), std::make_pair(0, 0));

  // Through the widget, as the keyboard delivers it; OnKeyDown comes once a
  // handled key, also when it moved nothing.
  struct KeyCounter {
    int count = 0;
    void Down(TObject*, uint16_t&, TShiftState) { ++count; }
  } keys;
  grid.SetOnKeyDown(TKeyEvent::Bind<&KeyCounter::Down>(&keys));
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(grid.Widget(), &right);
  EXPECT_EQ(Current(), std::make_pair(0, 1));
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
  QApplication::sendEvent(grid.Widget(), &home);
  QApplication::sendEvent(grid.Widget(), &home);  // already there
  EXPECT_EQ(keys.count, 3);
}

TEST_F(ARGrid, PagesMoveTheViewAndTheCurrentBand) {
  grid.SetHeight(120);
  TenBands();
  const int32_t page = grid.ClientH();
  EXPECT_EQ(grid.GridKeyDown(VK_NEXT, 0), 0);
  EXPECT_EQ(grid.TopY(), page);
  // The band now where the current one was on screen (or below it).
  EXPECT_EQ(grid.GetCurrBandIdx(), (page + 24) / 25);
  EXPECT_EQ(grid.GridKeyDown(VK_PRIOR, 0), 0);
  EXPECT_EQ(grid.TopY(), 0);
  EXPECT_EQ(grid.GetCurrBandIdx(), 0);
  grid.GridKeyDown(VK_NEXT, ssCtrl);  // the band that reaches the bottom
  EXPECT_EQ(grid.GetCurrBandIdx(), page / 25);
  EXPECT_EQ(grid.GetCurrCellIdx(), 3);
  const int32_t top = grid.TopY();
  grid.GridKeyDown(VK_DOWN, ssCtrl);  // only the view moves
  EXPECT_EQ(grid.TopY(), top + 10);
  EXPECT_EQ(grid.GetCurrBandIdx(), page / 25);
}

TEST_F(ARGrid, EnterOpensTheEditorOnlyWhenEditingIsOn) {
  EXPECT_EQ(grid.GridKeyDown(VK_RETURN, 0), VK_RETURN);  // not consumed
  EXPECT_EQ(rec.shown, 0);
  grid.Options = roEditing;
  EXPECT_EQ(grid.GridKeyDown(VK_RETURN, 0), 0);
  EXPECT_EQ(grid.GridKeyDown(VK_F1 + 1, 0), 0);
  EXPECT_EQ(rec.shown, 2);
  EXPECT_EQ(rec.first, 0);  // no first character: the text is kept
  struct Refuser {
    void Can(TObject*, int32_t, int32_t, bool& can) { can = false; }
  } refuser;
  grid.OnCanEdit = TARCanEditEvent::Bind<&Refuser::Can>(&refuser);
  EXPECT_FALSE(grid.ShowEditor('x'));
}

TEST_F(ARGrid, MergingJoinsAdjacentSelectedCells) {
  TARBand* band = grid.Rep()->GetBand(0);
  const char* values[] = {"A", "B", "C"};
  for (int c = 0; c < 3; ++c) {
    band->GetCell(c)->SetValue(values[c]);
    band->GetCell(c)->SetWidth(10 * (c + 1));
    grid.SelAdd(0, c);
  }
  EXPECT_TRUE(grid.MergeSelectedCells());
  ASSERT_EQ(band->CellCount(), 2);
  EXPECT_EQ(band->GetCell(0)->Value(), "ABC");
  EXPECT_EQ(band->GetCell(0)->Width(), 60);
  EXPECT_EQ(grid.GetSelCount(), 1);
  EXPECT_FALSE(grid.MergeSelectedCells());  // one selected cell alone
}

TEST_F(ARGrid, DeletingTheCurrentLastBand) {
  grid.SetCurrBandIdx(3);
  grid.SelAdd(3, 0);
  grid.DeleteBand(3);
  EXPECT_EQ(grid.GetCurrBandIdx(), 2);
  EXPECT_EQ(grid.GetSelCount(), 0);
  EXPECT_TRUE(grid.GetCurrCell()->Focused());
  grid.DeleteBand(7);  // out of range: nothing
  EXPECT_EQ(grid.GetBandCount(), 3);
  grid.DeleteBands();
  EXPECT_EQ(grid.GetBandCount(), 0);
  EXPECT_EQ(grid.GetCurrCell(), nullptr);
  EXPECT_EQ(grid.GridKeyDown(VK_DOWN, 0), VK_DOWN);
}

TEST_F(ARGrid, ATemplateSetOnTheGridReplacesItsBands) {
  TARRep other;
  other.DeleteAll();
  other.NewBand()->SetName("only");
  grid.SetTemplate(other.GetARTemplate());
  ASSERT_EQ(grid.GetBandCount(), 1);
  EXPECT_EQ(grid.Rep()->GetBand(0)->Name(), "only");
}

// A grid as the report designer shows one: a gutter of band titles, a
// fixed head band, a title merged over two bands, a selection and the
// focused cell's frame.
TEST_F(ARGrid, ADesignerLikeGridRendersToAPicture) {
  grid.SetWidth(560);
  grid.SetHeight(170);
  grid.SetGutter(90);
  while (grid.GetBandCount() < 8) grid.NewBand();
  grid.SetFixedBands(1);
  TARRep* rep = grid.Rep();
  rep->GetBand(0)->SetName("Шапка");
  rep->GetCell(0, 0)->SetValue("Гостиница");
  rep->GetCell(0, 0)->SetFontStyle(kARBold);
  rep->GetCell(1, 2)->SetValue("Итого");
  rep->GetCell(2, 2)->SetShared(true);
  rep->GetCell(2, 2)->SetValue("");
  grid.SetCurrBandIdx(3);
  grid.SetCurrCellIdx(1);
  grid.SelAdd(4, 0);
  grid.SelAdd(4, 1);
  grid.SetTopY(20);
  grid.UpdateScrolls();
  QImage image(grid.Widget()->size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  grid.Widget()->render(&image);
  TempDir dir;
  ASSERT_TRUE(image.save(QString::fromStdString(dir / "designer_grid.png"), "PNG"));
  // The gutter is button face, the fixed band's text stays at the top, the
  // selected cells are in the highlight colour.
  EXPECT_TRUE(Inked(image, QRect(91, 2, 100, 20)));
  const TRect selected = grid.CellClipRect(4, 0);
  EXPECT_EQ(QColor(image.pixel(selected.Left + 5, selected.Bottom - 3)), ToQColor(clHighlight));
  EXPECT_NE(QColor(image.pixel(45, 40)), QColor(Qt::magenta));  // painted everywhere
  EXPECT_NE(QColor(image.pixel(555, 165)), QColor(Qt::magenta));
  EXPECT_EQ(grid.TopY(), 20);
}

}  // namespace
