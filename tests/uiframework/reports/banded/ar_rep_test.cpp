// The banded model: splitting, frames, the vertical merge, nested bands,
// deleting, the typed views and the chain of change notifications.
#include "uiframework/reports/banded/ar_rep.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bands of a report by name, in list order.
std::vector<std::string> Names(const TARBandList& list) {
  // The list may be a report or a band, and for a report the bands shown inline count as its own
  // entries.
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.BandCount(); ++i) names.push_back(list.GetItems(i)->Name());
  return names;
}

TEST(ARRep, SplitKeepsTheOddPixelLeft) {
  TARBand band;
  // A new band has four cells of width 100. Splitting the one of 101 gives 51 and 50, so no pixel
  // is lost, and the cell after the split is number 2.
  TARCell* cell = band.GetCell(1);
  cell->SetWidth(101);
  cell->SetValue("x");
  band.Split(cell);
  ASSERT_EQ(band.CellCount(), 5);
  EXPECT_EQ(band.GetCell(1)->Width(), 51);
  EXPECT_EQ(band.GetCell(2)->Width(), 50);
  EXPECT_EQ(band.GetCell(2)->Value(), "x");
  // Positions add up the bare cell widths: 100 + 51 = 151 on the left and 151 + 50 = 201 on the
  // right. Width also counts one for the line of each of the five cells, so the two must not be
  // mixed.
  EXPECT_EQ(band.GetLefts(2), 151);
  EXPECT_EQ(band.GetRights(2), 201);
  EXPECT_EQ(band.Width(), 3 * 100 + 51 + 50 + 5);  // each cell and its line
  // An index past the last cell is no error: the position reads 0 and the cell is null.
  EXPECT_EQ(band.GetLefts(9), 0);
  EXPECT_EQ(band.GetCell(9), nullptr);
}

TEST(ARRep, FramesBySideStyleColourAndWidth) {
  TARCell cell;
  // All four sides are given width 2 first, so the later zeros come from the style taking lines
  // away and not from widths that were never set.
  for (int side = 0; side < 4; ++side) cell.SetFrameWidths(TFrameStyles(side), 2);
  cell.SetFrameStyle(FrameSide(frLeft) | FrameSide(frTop));
  auto widths = [&] {
    std::vector<int32_t> w;
    for (int side = 0; side < 4; ++side) w.push_back(cell.GetFrameWidths(TFrameStyles(side)));
    return w;
  };
  // Taking the line from a side also takes its width, which reads 0 from then on.
  EXPECT_EQ(widths(), (std::vector<int32_t>{2, 0, 2, 0}));
  EXPECT_EQ(cell.FrameWidth(), 1);  // the sides differ
  cell.SetFrameStyle(kAllFrameSides);
  // The two sides that get their line back start at width 1; the earlier 2 is forgotten. Left and
  // top never lost their line and keep 2.
  EXPECT_EQ(widths(), (std::vector<int32_t>{2, 1, 2, 1}));
  cell.SetFrameWidth(3);
  EXPECT_EQ(cell.FrameWidth(), 3);
  cell.SetFrameStyle(FrameSide(frRight));
  cell.SetFrameWidth(4);  // only the side with a line takes it
  EXPECT_EQ(widths(), (std::vector<int32_t>{0, 4, 0, 0}));

  EXPECT_EQ(cell.FrameColor(), kARBlack);
  cell.SetFrameColors(frTop, 0x0000FF);
  // With one side coloured differently there is no common colour, and the getter gives 0x1FFFFFFF,
  // which none of the sides was set to. Setting the common colour writes every side and makes them
  // agree again.
  EXPECT_EQ(cell.FrameColor(), 0x1FFFFFFF);
  cell.SetFrameColor(0x00FF00);
  EXPECT_EQ(cell.GetFrameColors(frTop), 0x00FF00);
  EXPECT_EQ(cell.FrameColor(), 0x00FF00);
}

// Three bands whose middle cells line up: the cells of bands 1 and 2 are
// Shared and continue the cell of band 0.
struct MergedReport : ::testing::Test {
  TARRep rep;
  void SetUp() override {
    // Shared alone does not merge cells: it offers a cell for merging with the one above, and the
    // widths still have to fit.
    for (int32_t b = 1; b <= 2; ++b) rep.GetCell(b, 1)->SetShared(true);
    // The heights all differ (25 by default, then 30 and 40), so a wrong sum shows which band was
    // counted or missed.
    rep.GetBand(1)->SetHeight(30);
    rep.GetBand(2)->SetHeight(40);
  }
};

TEST_F(MergedReport, SharedCellsFindTheirTopAndBottom) {
  TARCell* top = rep.GetCell(0, 1);
  TARCell* third = rep.GetCell(2, 1);
  // The search climbs from the third cell through the shared second one and stops at the first
  // cell that is not shared.
  EXPECT_EQ(third->GetTopCell(), top);
  EXPECT_EQ(third->GetTopBand(), rep.GetBand(0));
  EXPECT_EQ(top->GetBottomBand(), rep.GetBand(2));
  EXPECT_EQ(top->GetBottomCell(), third);
  // The merged cell reaches down through all three bands, so the height needed is 95. Band 3 has
  // nothing that continues it and keeps its own 25.
  EXPECT_EQ(rep.MaxHeight(rep.GetBand(0)), 25 + 30 + 40);
  EXPECT_EQ(rep.MaxHeight(rep.GetBand(3)), 25);
  // GetInUse is true for a cell that is covered by one above it. The top cell of the merge is
  // therefore not in use, nor is a cell outside it.
  EXPECT_TRUE(third->GetInUse());
  EXPECT_TRUE(rep.GetCell(1, 1)->GetInUse());
  EXPECT_FALSE(top->GetInUse());
  EXPECT_FALSE(rep.GetCell(2, 0)->GetInUse());
  // Band 2 starts below bands 0 and 1, at 25 + 30 = 55. An index past the end gives 0, the same
  // value as the first band, so 0 does not prove that a band exists.
  EXPECT_EQ(rep.GetTops(2), 55);
  EXPECT_EQ(rep.GetTops(9), 0);
}

TEST_F(MergedReport, ASharedCellOfAnotherWidthIsNotCovered) {
  TARCell* second = rep.GetCell(1, 1);
  // Both cells start at 100, but this one now ends at 190 and the one below at 200. The second
  // cell stays Shared and still becomes the top of its own merge.
  rep.GetCell(0, 1)->SetWidth(90);
  EXPECT_FALSE(second->GetInUse());
  EXPECT_EQ(second->GetTopCell(), second);
  EXPECT_EQ(rep.MaxHeight(rep.GetBand(0)), 25);
  // The third still continues the second.
  EXPECT_EQ(rep.GetCell(2, 1)->GetTopCell(), second);
}

TEST(ARRep, ExpandingShowsChildrenInlineAndCollapsingHidesThem) {
  TARRep rep;
  auto* parent = rep.GetBand(1);
  for (const char* name : {"c1", "c2"}) {
    // release() gives up the ownership, because the band belongs to its parent once it has been
    // added.
    auto* child = MakeOwned<TARBand>().release();
    child->SetName(name);
    child->SetHeight(10);
    parent->Add(child);
  }
  EXPECT_TRUE(parent->Expandable());
  // Adding children does not change the report while the parent is collapsed; they enter its list
  // only with SetExpanded.
  EXPECT_EQ(rep.BandCount(), 4);
  parent->SetExpanded(true);
  EXPECT_EQ(Names(rep),
            (std::vector<std::string>{"Band 0", "Band 1", "c1", "c2", "Band 2", "Band 3"}));
  // Bands 0 and 1 take 50, so c1 starts at 50, c2 at 60 and Band 2 at 70.
  EXPECT_EQ(rep.GetTops(2), 50);
  EXPECT_EQ(rep.GetTops(3), 60);
  EXPECT_EQ(rep.GetTops(4), 70);  // shifted by the children's heights
  // Being listed in the report does not change the owner, which is how a change or a deletion
  // finds its way to the parent.
  EXPECT_EQ(rep.GetBand(2)->Owner(), parent);
  // A child shown inline changes height: the report's tops follow.
  rep.GetBand(2)->SetHeight(15);
  // The child grows from 10 to 15 and Band 2 moves from 70 to 75, so the tops are brought up to
  // date without collapsing and expanding again.
  EXPECT_EQ(rep.GetTops(4), 75);
  parent->SetExpanded(false);
  EXPECT_EQ(Names(rep), (std::vector<std::string>{"Band 0", "Band 1", "Band 2", "Band 3"}));
  EXPECT_EQ(rep.GetTops(2), 50);
}

TEST(ARRep, DeletingBandsShownInlineLeavesNoDanglingEntry) {
  TARRep rep;
  auto* parent = rep.GetBand(0);
  auto* child = MakeOwned<TARBand>().release();
  child->SetName("child");
  parent->Add(child);
  auto* grandChild = MakeOwned<TARBand>().release();
  grandChild->SetName("grand");
  child->Add(grandChild);
  // The child is expanded before its parent, so the parent has to bring in two levels at once.
  child->Expand();
  parent->Expand();
  ASSERT_EQ(Names(rep),
            (std::vector<std::string>{"Band 0", "child", "grand", "Band 1", "Band 2", "Band 3"}));
  // Deleting the inline child goes to its owner, which shows the rest.
  rep.DeleteBand(1);
  EXPECT_EQ(Names(rep), (std::vector<std::string>{"Band 0", "Band 1", "Band 2", "Band 3"}));
  // The child is gone from its parent too, not just from the report; otherwise the next expansion
  // would show a freed band.
  EXPECT_EQ(parent->BandCount(), 0);
  // An expanded band deleted from the report takes its inline bands along.
  auto* again = MakeOwned<TARBand>().release();
  again->SetName("again");
  parent->Add(again);
  rep.DeleteBand(0);
  EXPECT_EQ(Names(rep), (std::vector<std::string>{"Band 1", "Band 2", "Band 3"}));
  // Band 1 has moved up to the first place and starts at 0, so the tops follow a deletion as well.
  EXPECT_EQ(rep.GetTops(0), 0);
  rep.GetBand(0)->Add(MakeOwned<TARBand>().release());
  rep.GetBand(0)->Expand();
  // The first band is expanded at this point, so the list holds a child that is owned by another
  // entry of the same list.
  rep.DeleteAll();
  EXPECT_EQ(rep.BandCount(), 0);
  // GetBand brings an index into range if there are bands, but in an empty report there is nothing
  // to fall back on and it gives null.
  EXPECT_EQ(rep.GetBand(0), nullptr);
}

TEST(ARRep, DeletingTheOnlyCellLeavesAFreshOne) {
  TARBand band;
  // DeleteCells may leave a band without cells, while DeleteCell on the last one puts a new
  // default cell in its place. The value "Cell" in place of "only" shows that the old one was
  // replaced.
  band.DeleteCells();
  EXPECT_EQ(band.CellCount(), 0);
  band.NewCell()->SetValue("only");
  band.DeleteCell(0);
  ASSERT_EQ(band.CellCount(), 1);
  EXPECT_EQ(band.GetCell(0)->Value(), "Cell");
  EXPECT_EQ(band.GetCell(0)->Width(), 100);
  EXPECT_EQ(band.GetCell(0)->Band(), &band);
}

TEST(ARRep, NewReportAndDefaults) {
  TARRep rep;
  ASSERT_EQ(rep.BandCount(), 4);
  EXPECT_EQ(rep.GetBand(3)->Name(), "Band 3");
  EXPECT_EQ(rep.GetCell(2, 3)->Value(), "Cell(2,3)");
  // Indexes outside the range are moved to the nearest band: -5 gives the first and 99 the last. A
  // caller cannot find the end of the list by waiting for null.
  EXPECT_EQ(rep.GetBand(-5), rep.GetBand(0));
  EXPECT_EQ(rep.GetBand(99), rep.GetBand(3));
  const TARCell& c = *rep.GetCell(0, 0);
  EXPECT_EQ(c.FontName(), "ARIAL");
  EXPECT_EQ(c.HAlign(), ahCenter);
  EXPECT_TRUE(c.WordWrap() && c.AutoStretch() && c.LinkPictureToFile());
  EXPECT_FALSE(c.Tile() || c.IsRTF() || c.Shared());
  EXPECT_EQ(c.Color(), kARWhite);
}

TEST(ARRep, MoneyUsesItsOwnSeparator) {
  // The separators are global, so they are saved here and restored at the end for the tests that
  // follow.
  const char savedMoney = ARMoneySeparator, savedDecimal = ARDecimalSeparator;
  TARCell cell;
  ARMoneySeparator = ',';
  cell.SetM(125000);  // 12.5
  EXPECT_EQ(cell.Value(), "12,50");
  // The money text keeps its comma while the decimal separator changes, and M must read 125000
  // both times. Reading it with the decimal separator would fail for the point.
  for (char decimal : {'.', ','}) {
    ARDecimalSeparator = decimal;
    EXPECT_EQ(cell.M(), 125000) << decimal;
  }
  ARDecimalSeparator = '.';
  cell.SetF(2.5);
  EXPECT_EQ(cell.Value(), "2.50");
  EXPECT_DOUBLE_EQ(cell.F(), 2.5);
  cell.SetValue("abc");
  // Text that is no number raises an error in each of the three getters; it is not read as zero.
  EXPECT_THROW(cell.M(), EConvertError);
  EXPECT_THROW(cell.I(), EConvertError);
  EXPECT_THROW(cell.D(), EConvertError);
  cell.SetI(-7);
  EXPECT_EQ(cell.I(), -7);
  cell.SetC(12345);
  EXPECT_EQ(cell.C(), 12345);
  ARMoneySeparator = savedMoney;
  ARDecimalSeparator = savedDecimal;
}

TEST(ARRep, VarNamesSplitAtBrackets) {
  TARCell cell;
  // The text falls into three parts: the words up to the first bracket, SUM, and the words after
  // it. The last bracket is never closed, so X adds no entry.
  cell.SetValue("Итого: [SUM] руб. [X");
  TAIStringList* list = cell.CreateVarNameList();
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Get(1), "SUM");
  // The object slot holds the number 1 cast to a pointer, not an object, so it must not be
  // dereferenced.
  EXPECT_EQ(list->GetObject(1), reinterpret_cast<TObject*>(1));
  EXPECT_EQ(list->Get(2), " руб. ");
}

// Changes of a cell reach the report once per outermost update, with the
// band and the cell; changes inside an update of a list on the way do not.
TEST(ARRep, CellChangesTravelUpToTheReport) {
  TARRep rep;
  std::vector<std::pair<TARBand*, TARCell*>> seen;
  struct Listener {
    std::vector<std::pair<TARBand*, TARCell*>>* seen;
    void Cell(TARBand* b, TARCell* c) { seen->emplace_back(b, c); }
  } listener{&seen};
  // The report hands on both the band and the cell, so one listener serves all cells of the
  // report.
  rep.OnCellChange = TARCellChangeEvent::Bind<&Listener::Cell>(&listener);
  TARCell* cell = rep.GetCell(1, 2);
  cell->SetValue("new");
  cell->SetValue("new");  // unchanged: nothing
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, rep.GetBand(1));
  EXPECT_EQ(seen[0].second, cell);
  // Two changes inside one update are reported once, at the outermost EndUpdate, so the count goes
  // from 1 to 2 and not to 3.
  cell->BeginUpdate();
  cell->SetWidth(10);
  cell->SetColor(0xFF);
  cell->EndUpdate();
  EXPECT_EQ(seen.size(), 2u);
  // The band is in an update here, not the cell. The cell's notice stops at the band and is not
  // made up for by EndUpdate, so a listener has to refresh on its own after such a change.
  rep.GetBand(1)->BeginUpdate();
  cell->SetWidth(11);
  rep.GetBand(1)->EndUpdate();
  EXPECT_EQ(seen.size(), 2u);
}

TEST(ARRep, AssignCopiesWhatACellShows) {
  TARCell a, b;
  a.SetFrameColors(frLeft, 0xFF);
  a.SetFontStyle(kARBold);
  a.SetValue("v");
  a.SetShared(true);
  // Selected is set on the source so that the test can see it left behind: selection belongs to
  // the cell on screen, not to what it shows.
  a.SetSelected(true);
  a.SetUserVar("U");
  TARPicture picture;
  picture.LoadFromBytes("BMxx");
  a.SetPicture(&picture);
  b.Assign(&a);
  EXPECT_EQ(b.GetFrameColors(frLeft), 0xFF);
  EXPECT_EQ(b.FontStyle(), kARBold);
  EXPECT_EQ(b.Value(), "v");
  EXPECT_TRUE(b.Shared());
  EXPECT_FALSE(b.Selected());
  EXPECT_EQ(b.UserVar(), "U");
  ASSERT_NE(b.Picture(), nullptr);
  EXPECT_EQ(b.Picture()->Data(), "BMxx");
}

TEST(ARRep, MarkedBandsHoldAnArrowBitmap) {
  TARBand band;
  EXPECT_FALSE(band.Marked());
  band.SetMarked(true);
  EXPECT_TRUE(band.Marked());
  // The mark exists as a graphic after SetMarked(true), so it is read only between the two calls.
  EXPECT_EQ(band.Mark()->Kind(), TARGraphicKind::Bitmap);
  band.SetMarked(false);
  EXPECT_FALSE(band.Marked());
}

}  // namespace
