// The design surface: bands added below the others and as children, objects
// deleted with their event, the events of selection, cursor and scrolling
// as the mouse drives them, moving a cell into another band, the insertion
// rectangle of a drag, the cell editor on one view, and the surface drawn.
#include "dbui/forms/designer/report_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/reportpack/frx_engine.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/window_shot.h"

namespace {

// Every event of the surface as a line: its id and, for positions, the
// numbers it carried.
struct EventTap {
  std::vector<std::string>* Log;
  std::string Id;
};

void Record(void* data, TComEvent& event) {
  auto* tap = static_cast<EventTap*>(data);
  std::string line = tap->Id;
  if (tap->Id == kEvDesignerCursorPos) {
    auto* p = static_cast<tEvent_DesignerPoint*>(event.Data);
    line += " " + std::to_string(p->X) + "," + std::to_string(p->Y);
  } else if (tap->Id == kEvDesignerSelectionBounds) {
    auto* b = static_cast<tEvent_DesignerBounds*>(event.Data);
    line += " " + std::to_string(b->Left) + "," + std::to_string(b->Top);
  }
  tap->Log->push_back(line);
}

int gEdited = 0;
bool EditCell(TfrxView*) {
  ++gEdited;
  return true;
}

class ReportDesignerTest : public WidgetsTest {
 protected:
  void SetUp() override {
    report_ = new TfrxReport(nullptr);
    page_ = new TfrxReportPage(report_);
    page_->SetName("Page1");
    form_.SetBounds(0, 0, 900, 700);
    surface_ = new tReportDesigner(&form_);
    surface_->SetParent(&form_);
    // The surface is handed the addresses of both lists and the test keeps the lists themselves.
    // Assigning selection_ in a test therefore changes what the surface works on next, without a
    // mouse click and without a selection event.
    surface_->SetObjects(&objects_);
    surface_->SetSelectedObjects(&selection_);
    // An origin of 10,10 leaves a strip of workspace above and to the left of the paper, which the
    // drawing test samples at pixel 5,5.
    surface_->SetOrigin(10, 10);
    surface_->SetPage(page_);
    surface_->SetPageDimensions(794, 1123, TRect{38, 38, 38, 38});
    surface_->SetShowBandCaptions(true);
    surface_->EnableUpdates();
    Reload();
    for (std::string_view id :
         {kEvDesignerSelectionChanged, kEvDesignerSelectionBounds, kEvDesignerCursorPos,
          kEvDesignerScrolled, kEvDesignerObjectsDeleted}) {
      // The handlers go in after the surface is set up, so log_ starts without any event of the
      // set-up itself. All the taps write into one log, which keeps the order of events across
      // different ids.
      taps_.push_back({&log_, std::string(id)});
      InstallEventHandler(surface_, id, ProcToEventHandler(&taps_.back(), Record));
    }
  }
  void TearDown() override {
    // The surface goes first because it still points at the page and the objects that are freed
    // with the report.
    FreeObject(surface_);
    FreeObject(report_);
  }
  void Reload() {
    objects_ = page_->AllObjects();
    // The report and the page must stay the last two entries, in this order: Memo() inserts before
    // them by counting from the end.
    objects_.push_back(report_);
    objects_.push_back(page_);
    selection_ = {page_};
  }
  TfrxMemoView* Memo(TfrxComponent* parent, double left, double top) {
    auto* memo = new TfrxMemoView(parent);
    memo->CreateUniqueName();
    memo->SetLeft(left);
    memo->SetTop(top);
    memo->SetWidth(100);
    memo->SetHeight(18);
    // The memo is made directly and not through the surface, so it has to be entered in the design
    // list by hand. Two steps back from the end puts it after the other objects and before the
    // report and the page.
    objects_.insert(objects_.end() - 2, memo);
    return memo;
  }
  QPoint Inside(TfrxComponent* object) { return surface_->ScreenRect(object).center().toPoint(); }

  TForm form_;
  TfrxReport* report_ = nullptr;
  TfrxReportPage* page_ = nullptr;
  tReportDesigner* surface_ = nullptr;
  tDesignObjects objects_, selection_;
  // Each handler keeps a pointer to its tap, and a deque leaves its elements in place when more
  // are pushed at the back. A vector could move them and leave the earlier handlers with dangling
  // pointers.
  std::deque<EventTap> taps_;
  std::vector<std::string> log_;
};

TEST_F(ReportDesignerTest, BandsFollowEachOtherAndChildrenLinkToTheSelectedBand) {
  TfrxBand* title = surface_->AddBand(page_, TfrxReportTitle::StaticClass());
  EXPECT_EQ(title->Top(), std::lround(tReportDesigner::kBandGap + 4));
  EXPECT_DOUBLE_EQ(title->Height(), 6 * kFrxPixelsPerMm);
  EXPECT_FALSE(title->Vertical());
  EXPECT_EQ(title->Name(), "ReportTitle1");
  EXPECT_EQ(selection_, tDesignObjects{title});
  TfrxBand* master = surface_->AddBand(page_, TfrxMasterData::StaticClass());
  // Rounding happens twice: the bottom of the title is rounded to a whole pixel first, then the
  // gap and 4 are added and the sum is rounded again. Rounding the plain sum once could differ by
  // a pixel.
  EXPECT_EQ(master->Top(), std::lround(std::lround(title->Top() + title->Height()) +
                                       tReportDesigner::kBandGap + 4));
  // AddBand has just left the master band selected, and that selection decides which band the
  // child is linked to.
  auto* child = As<TfrxChild>(surface_->AddBand(page_, TfrxChild::StaticClass()));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(master->Child(), child);
  EXPECT_EQ(selection_, tDesignObjects{child});
  selection_ = {master};
  // The master band already has its child from the step above, so a second one is refused with an
  // error and not put in the place of the first.
  EXPECT_EQ(ErrorText([&] { surface_->AddBand(page_, TfrxChild::StaticClass()); }),
            _SAddBandHasChild);
  EXPECT_EQ(page_->Objects().size(), 3u) << "the refused child is freed";
  // This page has no report and is not the one given to SetPage, so the band is refused.
  TfrxReportPage other(nullptr);
  EXPECT_EQ(ErrorText([&] { surface_->AddBand(&other, TfrxPageHeader::StaticClass()); }),
            _SAddBandNoPage);
  // Three bands were added, which makes three events. The two refused calls raise none, and
  // neither does the direct assignment to selection_.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), std::string(kEvDesignerSelectionChanged)), 3);
}

TEST_F(ReportDesignerTest, DeletingFreesTheSelectionWithWhatLiesInsideAndTellsOnce) {
  TfrxBand* band = surface_->AddBand(page_, TfrxMasterData::StaticClass());
  Memo(band, 0, 0);
  TfrxMemoView* kept = Memo(page_, 300, 500);
  // AddBand selected the new band, so the selection is emptied by hand to reach the case of
  // nothing to delete.
  selection_.clear();
  log_.clear();
  surface_->DeleteObjects();
  EXPECT_TRUE(log_.empty()) << "nothing selected: no event";
  // The report and the page are put into the selection on purpose: they must survive the deletion
  // and stay in the design list, while the band goes together with the memo inside it.
  selection_ = {band, report_, page_};
  surface_->DeleteObjects();
  // Two objects disappear, the band and its memo, yet one call raises one event.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), std::string(kEvDesignerObjectsDeleted)), 1);
  EXPECT_EQ(objects_, (tDesignObjects{kept, report_, page_}));
  EXPECT_EQ(selection_, tDesignObjects{page_});
  EXPECT_EQ(page_->Objects().size(), 1u);
}

TEST_F(ReportDesignerTest, MouseSelectsMovesIntoAnotherBandAndReportsPositions) {
  TfrxBand* first = surface_->AddBand(page_, TfrxReportTitle::StaticClass());
  TfrxBand* second = surface_->AddBand(page_, TfrxMasterData::StaticClass());
  second->SetHeight(60);
  TfrxMemoView* memo = Memo(first, 20, 2);
  log_.clear();
  QPoint at = Inside(memo);
  surface_->MouseDown(mbLeft, 0, at.x(), at.y());
  EXPECT_EQ(selection_, tDesignObjects{memo});
  EXPECT_EQ(log_, std::vector<std::string>{std::string(kEvDesignerSelectionChanged)});
  log_.clear();
  // The offset from band to band plus 10 moves the cell's top from 2 below the first band's top to
  // 12 below the second's. With a height of 18 it ends at 30, well inside the 60 set above, so the
  // second band is clearly the target.
  int dy = int(second->Top() - first->Top()) + 10;
  surface_->MouseMove(0, at.x() + 4, at.y() + dy);
  surface_->MouseUp(mbLeft, 0, at.x() + 4, at.y() + dy);
  EXPECT_EQ(memo->Parent(), second);
  // The cell started at 20 and the mouse went 4 to the right. Left is relative to the band, and
  // its value carries over unchanged to the new parent.
  EXPECT_DOUBLE_EQ(memo->Left(), 24);
  EXPECT_DOUBLE_EQ(memo->AbsTop(), first->Top() + 2 + dy);
  // While a cell is dragged both positions are the cell's.
  std::string pos = std::to_string(24) + "," + std::to_string(std::lround(first->Top() + 2 + dy));
  // The move and the release together leave exactly these two lines, the bounds before the cursor.
  EXPECT_EQ(log_, (std::vector<std::string>{std::string(kEvDesignerSelectionBounds) + " " + pos,
                                            std::string(kEvDesignerCursorPos) + " " + pos}));
  // A click on the empty paper selects the page and a plain move reports
  // the cursor alone, in pixels from the printable corner.
  log_.clear();
  QPointF empty = surface_->ToScreen(400, 900);
  surface_->MouseDown(mbLeft, 0, int(empty.x()), int(empty.y()));
  surface_->MouseUp(mbLeft, 0, int(empty.x()), int(empty.y()));
  EXPECT_EQ(selection_, tDesignObjects{page_});
  surface_->MouseMove(0, int(empty.x()), int(empty.y()));
  EXPECT_EQ(log_.back(), std::string(kEvDesignerCursorPos) + " 400,900");
  // Alt held: the move is ignored.
  log_.clear();
  surface_->MouseMove(ssAlt, 5, 5);
  EXPECT_TRUE(log_.empty());
  surface_->Scrolled();
  EXPECT_EQ(log_, std::vector<std::string>{std::string(kEvDesignerScrolled)});
}

TEST_F(ReportDesignerTest, RubberBandSelectsTheViewsItTouches) {
  TfrxBand* band = surface_->AddBand(page_, TfrxMasterData::StaticClass());
  band->SetHeight(100);
  TfrxMemoView* a = Memo(band, 10, 10);
  TfrxMemoView* b = Memo(band, 200, 10);
  Memo(band, 500, 10);
  // The memos start at 10,10 within the band, so a point at 5,5 hits the band and none of them.
  QPointF from = surface_->ToScreen(5, band->Top() + 5);
  QPointF to = surface_->ToScreen(250, band->Top() + 15);
  // The rubber band starts on the band's free space, which selects no view.
  surface_->MouseDown(mbLeft, 0, int(from.x()), int(from.y()));
  EXPECT_EQ(selection_, tDesignObjects{band});
  // The selection is reset by hand, so that the band picked by the first press cannot pass for a
  // result of the drag below.
  selection_ = {page_};
  surface_->MouseUp(mbLeft, 0, int(from.x()), int(from.y()));
  QPointF paper = surface_->ToScreen(5, band->Top() + band->Height() + 20);
  surface_->MouseDown(mbLeft, 0, int(paper.x()), int(paper.y()));
  // The drag runs upwards, from 20 below the band to 15 below its top, so the rectangle has to
  // work with its end above its start. It spans 5 to 250 across: the first memo (10 to 110) lies
  // within that width, the second (200 to 300) is only partly covered and still counts, and the
  // third starts at 500.
  surface_->MouseMove(0, int(to.x()), int(to.y()));
  surface_->MouseUp(mbLeft, 0, int(to.x()), int(to.y()));
  EXPECT_EQ(selection_, (tDesignObjects{a, b}));
}

TEST_F(ReportDesignerTest, SelectNextWalksTheDesignedOrderAndWraps) {
  TfrxBand* band = surface_->AddBand(page_, TfrxMasterData::StaticClass());
  TfrxMemoView* memo = Memo(band, 0, 0);
  selection_ = {band};
  surface_->SelectNext();
  EXPECT_EQ(selection_, tDesignObjects{memo});
  // After the memo the walk returns to the band. The report and the page, which end the design
  // list, are not visited.
  surface_->SelectNext();
  EXPECT_EQ(selection_, tDesignObjects{band});
}

TEST_F(ReportDesignerTest, SimulatedMovePicksUpTheSelection) {
  TfrxBand* band = surface_->AddBand(page_, TfrxMasterData::StaticClass());
  band->SetHeight(100);
  TfrxMemoView* memo = Memo(band, 10, 10);
  selection_ = {memo};
  surface_->SimulateMove();
  EXPECT_TRUE(surface_->Pressed());
  QRectF r = surface_->ScreenRect(memo);
  // The simulated press holds the cell at a point 20,20 inside its corner. Moving to 20 + 30 from
  // its left edge is thus a shift of 30, and 10 becomes 40.
  surface_->MouseMove(0, int(r.left()) + 20 + 30, int(r.top()) + 20);
  EXPECT_DOUBLE_EQ(memo->Left(), 40);
  surface_->MouseUp(mbLeft, 0, 0, 0);
  EXPECT_FALSE(surface_->Pressed());
}

TEST_F(ReportDesignerTest, DragShowsTheInsertionRectangleAndLeavingClearsIt) {
  surface_->AddBand(page_, TfrxMasterData::StaticClass());
  surface_->DragOver(&form_, 200, 200, dsDragMove);
  EXPECT_EQ(surface_->InsertionClass(), nullptr) << "nobody accepted the drag";
  // Acceptance comes from a handler and not from the surface: it sets Accept in the event's data
  // and then passes the event on.
  auto accept = ProcToEventHandler([](void*, TComEvent& e) {
    static_cast<TEvent_Control_DragOver*>(e.Data)->Accept = true;
    PassEvent(e);
  });
  InstallEventHandler(surface_, kEvControlDragOver, accept);
  EXPECT_TRUE(surface_->DragOver(&form_, 200, 200, dsDragMove));
  EXPECT_EQ(surface_->InsertionClass(), TfrxView::StaticClass());
  EXPECT_DOUBLE_EQ(surface_->InsertWidth(), 96);
  EXPECT_DOUBLE_EQ(surface_->InsertHeight(), 20);
  QPointF model = surface_->ToModel(200, 200);
  // The left edge snaps to the nearest multiple of 4. A model position of 151, for example, gives
  // 37.75, rounds to 38 and lands on 152.
  EXPECT_DOUBLE_EQ(surface_->InsertLeft(), std::round(model.x() / 4) * 4);
  WindowShot(&form_, "report_designer_insertion.png");
  // Leaving has to undo the whole drag, so both the rectangle and the pressed state are checked.
  surface_->DragOver(&form_, 200, 200, dsDragLeave);
  EXPECT_EQ(surface_->InsertionClass(), nullptr);
  EXPECT_FALSE(surface_->Pressed());
  RemoveEventHandler(surface_, kEvControlDragOver, accept);
}

TEST_F(ReportDesignerTest, DropPlacesTheCellInItsBandAndOpensTheEditorOnOneView) {
  TfrxBand* band = surface_->AddBand(page_, TfrxMasterData::StaticClass());
  TCellEditorProc previous = SetCellEditorProc(EditCell);
  gEdited = 0;
  // The window's own handler made the cell on the page at the rectangle.
  TfrxMemoView* memo = Memo(page_, 40, band->Top() + 2);
  selection_ = {memo};
  surface_->DragDrop(&form_, 60, 60);
  EXPECT_EQ(memo->Parent(), band);
  // The cell keeps its place on the paper while its parent changes: a top of band->Top() + 2 on
  // the page becomes 2 within the band.
  EXPECT_DOUBLE_EQ(memo->Top(), 2);
  EXPECT_EQ(gEdited, 1);
  selection_ = {memo, band};
  surface_->EditObject();
  auto* sub = new TfrxSubreport(band);
  selection_ = {sub};
  surface_->EditObject();
  EXPECT_EQ(gEdited, 1) << "neither two objects nor a sub-report open the editor";
  // The editor procedure is shared by the whole program, so the earlier one is put back. The
  // checks above are EXPECTs, which do not end the test, so a failed one does not skip this line.
  SetCellEditorProc(previous);
}

TEST_F(ReportDesignerTest, SurfaceDrawsBandsCellsAndHandles) {
  TfrxBand* title = surface_->AddBand(page_, TfrxReportTitle::StaticClass());
  TfrxBand* master = surface_->AddBand(page_, TfrxMasterData::StaticClass());
  TfrxMemoView* head = Memo(title, 0, 2);
  head->SetText("Список гостей");
  head->Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
  // The frame is sampled at 150 across, which lies beyond the default width of 100 that Memo()
  // gives.
  head->SetWidth(300);
  TfrxMemoView* cell = Memo(master, 0, 2);
  cell->SetDataField("SURNAME");
  // Handles belong to the selected object, so the cell must be selected before the form is shown
  // and grabbed.
  selection_ = {cell};
  form_.Show();
  WindowShot(&form_, "report_designer_surface.png");
  QImage shot = form_.Widget()->grab().toImage();
  // Paper inside the grey workspace, the title's frame line in black.
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(0x80, 0x80, 0x80));
  QPointF frameTop = surface_->ToScreen(150, title->Top() + 2);
  EXPECT_EQ(shot.pixelColor(frameTop.toPoint()), QColor(Qt::black));
  QRectF r = surface_->ScreenRect(cell);
  EXPECT_EQ(shot.pixelColor(r.bottomRight().toPoint()), QColor(Qt::black)) << "a handle";
  form_.Hide();
}

}  // namespace
