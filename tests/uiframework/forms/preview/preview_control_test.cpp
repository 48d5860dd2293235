// The page preview control: pages made by a renderer (one that asks for a
// page again), the layout of slots, printing ranges on a recording printer,
// scrolling to rows, the default device; the control rendered to a PNG.
#include "uiframework/forms/preview/preview_control.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/os/codepage.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Draws Count pages, each a big digit of its number; page RetryAt raises
// ENeedRetryPage the first time it is drawn.
class DigitRenderer : public TJvCustomPreviewRenderer {
 public:
  DigitRenderer(int32_t Count, int32_t RetryAt)
      : TJvCustomPreviewRenderer(nullptr), count_(Count), retryAt_(RetryAt) {}
  std::vector<int32_t> Drawn;

 protected:
  void DoAddPage(TObject*, int32_t Index, TCanvas* Canvas, const QRect&, const QRect& PrintRect,
                 bool& More) override {
    if (Index == retryAt_ && !retried_) {
      retried_ = true;
      throw ENeedRetryPage();
    }
    Drawn.push_back(Index);
    QPainter& p = Canvas->Painter();
    // The top left corner tells the page to a recording printer.
    p.fillRect(QRect(0, 0, 8, 8), QColor(Index + 1, 0, 0));
    QFont font;
    font.setPixelSize(PrintRect.height() / 3);
    p.setFont(font);
    p.drawText(PrintRect, Qt::AlignCenter, QString::number(Index + 1));
    p.drawRect(PrintRect.adjusted(0, 0, -1, -1));
    More = Index + 1 < count_;
  }

 private:
  int32_t count_, retryAt_;
  bool retried_ = false;
};

// Records what is printed: "B" begin, "N" new page, "E" end, and after
// each page its number (read from the corner the renderer coloured).
class RecordingPrinter : public IJvPrinter {
 public:
  RecordingPrinter() : image_(16, 16, QImage::Format_RGB32) {}
  std::string Log;
  bool Printing() override { return printing_; }
  void BeginDoc() override {
    printing_ = true;
    Log += "B";
  }
  void EndDoc() override {
    Page();
    printing_ = false;
    Log += "E";
  }
  void NewPage() override {
    Page();
    Log += "N";
  }
  bool Aborted() override { return false; }
  QPainter& Canvas() override {
    image_.fill(Qt::white);
    painter_ = std::make_unique<QPainter>(&image_);
    return *painter_;
  }

 private:
  void Page() {
    if (painter_ == nullptr) return;
    painter_.reset();
    Log += std::to_string(image_.pixelColor(2, 2).red());
  }
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  bool printing_ = false;
};

class PreviewControl : public WidgetsTest {
 protected:
  void SetUp() override { TJvDeviceInfo::ScreenDpiOverride = 96; }
  void TearDown() override { TJvDeviceInfo::ScreenDpiOverride = 0; }
  std::string Render(TJvPreviewControl& Control, const std::string& Name) {
    QImage image(Control.Widget()->size(), QImage::Format_RGB32);
    Control.Widget()->render(&image);
    const std::string file = dir_ / Name;
    image.save(QString::fromStdString(file));
    return file;
  }
  // Four pages at 20 per cent in a window showing one row of one page.
  static void FourRowsOfOnePage(TJvPreviewControl& Control, DigitRenderer& Renderer) {
    Control.SetBounds(0, 0, 400, 300);
    Renderer.PrintPreview = &Control;
    Renderer.CreatePreview(false);
    Control.Options().Scale = 20;
    Control.SetScaleMode(smScale);
  }
  static void PressKey(TJvPreviewControl& Control, uint16_t Key) {
    TMessage m;
    m.Msg = WM_KEYDOWN;
    m.WParam = Key;
    Control.Dispatch(m);
  }
  TempDir dir_;
};

TEST_F(PreviewControl, APageAskedForAgainIsMadeOnce) {
  TJvPreviewControl control(nullptr);
  DigitRenderer renderer(3, 1);
  renderer.PrintPreview = &control;
  renderer.CreatePreview(false);
  EXPECT_EQ(control.GetPageCount(), 3);
  EXPECT_EQ(renderer.Drawn, (std::vector<int32_t>{0, 1, 2}));
  // The control's own drawer is back.
  EXPECT_FALSE(control.OnAddPage);
  TJvCustomPreviewRenderer* none = new DigitRenderer(1, -1);
  EXPECT_THROW(none->CreatePreview(false), EError);
  FreeObject(none);
}

TEST_F(PreviewControl, ColsAndRowsLeaveTheLastSlotEmpty) {
  TJvPreviewControl control(nullptr);
  control.SetBounds(0, 0, 600, 800);
  control.SetColor(clGray);
  DigitRenderer renderer(3, -1);
  renderer.PrintPreview = &control;
  renderer.CreatePreview(false);
  control.Options().Cols = 2;
  control.Options().Rows = 2;
  control.SetScaleMode(smColsRows);
  EXPECT_EQ(control.ColsShown(), 2);
  EXPECT_EQ(control.RowsShown(), 2);
  EXPECT_EQ(control.TotalRows(), 2);
  // The fourth slot (right, bottom) holds no page.
  const QPoint bottomRight(450, 600);
  EXPECT_EQ(control.ItemAtPos(bottomRight, false), 3);
  EXPECT_EQ(control.ItemAtPos(bottomRight, true), -1);
  EXPECT_EQ(control.ItemAtPos(QPoint(150, 200), true), 0);
  // A press selects the page under the pointer.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(450, 200), QPointF(450, 200), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  TMessage m;
  m.Msg = WM_LBUTTONDOWN;
  m.Event = &press;
  control.Dispatch(m);
  EXPECT_EQ(control.SelectedPage(), 1);
  const QImage image(QString::fromStdString(Render(control, "cols_rows.png")));
  // Page colour in the first three slots, work area in the fourth.
  EXPECT_EQ(image.pixelColor(310, 30), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(40, 420), QColor(Qt::white));
  EXPECT_NE(image.pixelColor(450, 600), QColor(Qt::white));
}

TEST_F(PreviewControl, AFullPageFollowsTheWindowSize) {
  TJvPreviewControl control(nullptr);
  control.SetBounds(0, 0, 400, 600);
  DigitRenderer renderer(2, -1);
  renderer.PrintPreview = &control;
  renderer.CreatePreview(false);
  control.SetScaleMode(smFullPage);
  control.Widget()->show();
  const int32_t small = control.Options().Scale;
  control.SetBounds(0, 0, 800, 1200);
  EXPECT_GT(control.Options().Scale, small);
}

TEST_F(PreviewControl, ATurnedPageIsCentredAtItsProportions) {
  const QRect slot(10, 20, 200, 300);
  EXPECT_EQ(TJvPreviewControl::DrawnPageRect(slot, QRect(0, 0, 300, 200)),
            QRect(10, 103, 200, 133));
  EXPECT_EQ(TJvPreviewControl::DrawnPageRect(slot, QRect(0, 0, 100, 400)), slot);
}

TEST_F(PreviewControl, PrintsRangesInOrder) {
  TJvPreviewControl control(nullptr);
  DigitRenderer renderer(3, -1);
  renderer.PrintPreview = &control;
  renderer.CreatePreview(false);
  struct Case {
    int32_t from, to, copies;
    bool collate;
    std::string log;
  } cases[] = {
      {2, 0, 2, false, "B3N3N2N2N1N1E"},
      {0, 1, 2, true, "B1N2N1N2E"},
      {-1, 7, 0, false, "B3E"},  // out of range: the last page, once
  };
  for (const Case& c : cases) {
    RecordingPrinter printer;
    control.PrintRange(&printer, c.from, c.to, c.copies, c.collate);
    EXPECT_EQ(printer.Log, c.log) << c.from << " " << c.to;
  }
}

TEST_F(PreviewControl, TopRowAndDefaultDevice) {
  TJvPreviewControl control(nullptr);
  DigitRenderer renderer(4, -1);
  FourRowsOfOnePage(control, renderer);
  control.SetTopRow(99);
  EXPECT_EQ(control.GetTopRow(), control.TotalRows() - 1);
  control.First();
  EXPECT_EQ(control.GetTopRow(), 0);
  // Keys step the rows.
  for (uint16_t key : {VK_NEXT, VK_DOWN, VK_PRIOR, VK_END}) PressKey(control, key);
  EXPECT_EQ(control.GetTopRow(), control.TotalRows() - 1);
  const TJvDeviceInfo& device = *control.DeviceInfo();
  EXPECT_EQ(device.PhysicalWidth, 794);
  EXPECT_EQ(device.PhysicalHeight, 1122);
  EXPECT_EQ(device.PageWidth, 768);
  EXPECT_EQ(device.OffsetLeft, 13);
}

TEST_F(PreviewControl, TheOwnerSeesEveryScrollAndMayMoveIt) {
  TJvPreviewControl control(nullptr);
  DigitRenderer renderer(4, -1);
  FourRowsOfOnePage(control, renderer);
  std::vector<int32_t> asked;
  int after = 0;
  control.OnVertScroll = [&](TObject*, int32_t& Position) {
    asked.push_back(Position);
    if (asked.size() == 2) Position = 1 << 30;  // held in range: the last row
  };
  control.OnAfterScroll = [&](TObject*) { ++after; };
  PressKey(control, VK_DOWN);
  EXPECT_EQ(control.GetTopRow(), 1);
  PressKey(control, VK_DOWN);
  EXPECT_EQ(control.GetTopRow(), control.TotalRows() - 1);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], 2 * asked[0]);  // whole rows
  EXPECT_EQ(after, 2);
  // The top row set directly is no scroll of the owner's.
  control.SetTopRow(0);
  EXPECT_EQ(after, 2);
}

TEST_F(PreviewControl, TheScrollHintComesAndGoesHalfASecondLater) {
  TJvPreviewControl control(nullptr);
  DigitRenderer renderer(4, -1);
  FourRowsOfOnePage(control, renderer);
  // No text, no hint.
  control.OnScrollHint = [](TObject*, int32_t, std::string&) {};
  PressKey(control, VK_NEXT);
  EXPECT_EQ(control.ScrollHintWindow(), nullptr);
  std::vector<int32_t> asked;
  control.OnScrollHint = [&](TObject*, int32_t Position, std::string& Hint) {
    asked.push_back(Position);
    Hint = "Страница " + std::to_string(control.GetTopRow() + 1);
  };
  PressKey(control, VK_NEXT);
  ASSERT_NE(control.ScrollHintWindow(), nullptr);
  EXPECT_TRUE(control.ScrollHintWindow()->isVisible());
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(control.ScrollHintWindow()->text().toStdString(), os::Cp1251ToUtf8("Страница 3"));
  // Its left edge 12 pixels plus the text's width in from the control's
  // right edge, 6 pixels wider than the text.
  const QRect at = control.ScrollHintWindow()->geometry();
  EXPECT_EQ(at.right() + 1 + 6, control.Widget()->mapToGlobal(QPoint(400, 0)).x());
  QElapsedTimer waited;
  waited.start();
  while (control.ScrollHintWindow()->isVisible() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(control.ScrollHintWindow()->isVisible());
  EXPECT_GE(waited.elapsed(), 400);
}

}  // namespace
