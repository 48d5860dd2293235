// Real sizes of controls, forms made as large as their content within the
// work area, heights shared among scroll boxes, centring and the
// resize-reset notification.
#include "uiframework/forms/real_size.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/qt_text.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/forms_install.h"

namespace {

class RealSizeTest : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallFormsLibrary(true);
    Screen()->SetWorkAreaRect(&work_);
    Screen()->SetSystemMetric(smVScrollWidth, 17);
    Screen()->SetSystemMetric(smCaptionButton, 20);
    form_.SetBounds(0, 0, 300, 200);
  }
  void TearDown() override {
    Screen()->SetWorkAreaRect(nullptr);
    Screen()->SetSystemMetric(smVScrollWidth, -1);
    Screen()->SetSystemMetric(smCaptionButton, -1);
    InstallFormsLibrary(false);
  }

  template <class T>
  T* Add(TWinControl* Parent, TAlign Align, int Width, int Height) {
    auto* c = new T(&form_);
    c->SetParent(Parent);
    c->SetBounds(0, 0, Width, Height);
    c->SetAlign(Align);
    return c;
  }
  // A scroll box whose content is a panel of that height.
  TScrollBox* ScrollBoxOf(TAlign Align, int ContentHeight) {
    auto* box = Add<TScrollBox>(&form_, Align, 200, 100);
    if (ContentHeight > 0) Add<TPanel>(box, alNone, 150, ContentHeight);
    return box;
  }

  TRect work_{0, 0, 1000, 500};
  TForm form_;
};

TEST_F(RealSizeTest, PageControlAnswersItsLargestPagePlusItsFrame) {
  auto* pages = Add<TPageControl>(&form_, alNone, 280, 180);
  for (int size : {80, 60}) {
    auto* sheet = new TTabSheet(&form_);
    sheet->SetPageControl(pages);
    Add<TPanel>(sheet, alNone, 2 * size + 20, size);
  }
  form_.Show();
  QCoreApplication::processEvents();
  TTabSheet* first = pages->Pages(0);
  int ncW = pages->Width() - first->Width(), ncH = pages->Height() - first->Height();
  EXPECT_GT(ncH, 0);  // the tabs
  TSize real = CalcRealSize(pages);
  EXPECT_EQ(real.cx, 180 + ncW);
  EXPECT_EQ(real.cy, 80 + ncH);
}

TEST_F(RealSizeTest, ScrollBoxFrameAndVisibleScrollBarAreNonClient) {
  TScrollBox* box = ScrollBoxOf(alNone, 400);
  form_.Show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(box->HasVertScroll());
  TSize nc = GetNCSize(box);
  EXPECT_EQ(nc.cx, 4 + 17);
  EXPECT_EQ(nc.cy, 4);
  box->SetSingleBorder(false);
  EXPECT_EQ(GetNCSize(box).cy, 0);
}

TEST_F(RealSizeTest, FormTallerThanTheWorkAreaStops16PixelsAboveItsEnd) {
  TScrollBox* top = ScrollBoxOf(alTop, 600);
  TScrollBox* rest = ScrollBoxOf(alClient, 300);
  form_.Show();
  QCoreApplication::processEvents();
  ResizeForm(&form_);
  EXPECT_EQ(form_.Height(), 500 - 16);
  // The boxes share the height in proportion to their content.
  EXPECT_NEAR(double(top->Height()) / rest->Height(), 604.0 / 304.0, 0.05);
  EXPECT_EQ(top->Height() + rest->Height(), form_.ClientHeight());
}

// The window manager's title bar and lower edge come on top of the form's
// height: a tall form leaves them room and is placed with its title bar on
// the screen.
TEST_F(RealSizeTest, ATallFormKeepsItsTitleBarAndEdgesOnTheWorkArea) {
  Screen()->SetSystemMetric(smDecorationTop, 30);
  Screen()->SetSystemMetric(smDecorationBottom, 4);
  ScrollBoxOf(alClient, 900);
  form_.Show();
  QCoreApplication::processEvents();
  ResizeForm(&form_);
  RepositionForm(&form_);
  Screen()->SetSystemMetric(smDecorationTop, -1);
  Screen()->SetSystemMetric(smDecorationBottom, -1);
  EXPECT_EQ(form_.Height(), 500 - 30 - 4 - 16);
  EXPECT_GE(form_.Top() - 30, work_.Top);
  EXPECT_LE(form_.Top() + form_.Height() + 4, work_.Bottom);
}

TEST_F(RealSizeTest, ContentThatFitsSetsTheSizeAndCaptionWidens) {
  Add<TPanel>(&form_, alNone, 120, 90);
  form_.SetCaption("Регистрация иностранного гражданина в гостинице");
  ResizeForm(&form_);
  QFontMetrics metrics(QApplication::font());
  int caption = metrics.horizontalAdvance(ToQString(form_.Caption())) + 5 * 20;
  EXPECT_EQ(form_.Width(), std::max(caption, 120));
  EXPECT_EQ(form_.ClientHeight(), 90 + 3);

  // Without the real-size flag nothing changes.
  form_.SetResizeFlags(kResizeToContent);
  form_.SetBounds(0, 0, 300, 200);
  ResizeForm(&form_);
  EXPECT_EQ(form_.Width(), 300);
  EXPECT_EQ(form_.Height(), 200);
}

TEST_F(RealSizeTest, EmptiedPanelComesBackAndAZeroShareEndsTheSharing) {
  // A panel above a splitter left with no height gets 60.
  auto* emptied = Add<TPanel>(&form_, alTop, 300, 0);
  Add<TSplitter>(&form_, alTop, 300, 3);
  // A box whose share of the height rounds to nothing keeps its minimum.
  TScrollBox* huge = ScrollBoxOf(alClient, 50000);
  TScrollBox* tiny = ScrollBoxOf(alBottom, 0);
  tiny->SetHeight(1);
  tiny->Constraints()->SetMinHeight(40);
  form_.Show();
  QCoreApplication::processEvents();
  ResizeForm(&form_);
  EXPECT_EQ(emptied->Height(), kEmptiedPanelHeight);
  EXPECT_EQ(tiny->Height(), 40);
  EXPECT_GT(huge->Height(), 0);
}

TEST_F(RealSizeTest, CentringAndResizeResetNotification) {
  Screen()->SetSystemMetric(smMaximizedWidth, 1008);
  Screen()->SetSystemMetric(smMaximizedHeight, 708);
  Screen()->SetSystemMetric(smSizeFrameX, 4);
  Screen()->SetSystemMetric(smSizeFrameY, 4);
  RepositionForm(&form_);
  EXPECT_EQ(form_.Left(), (1008 - 8 - 300) / 2);
  EXPECT_EQ(form_.Top(), (708 - 8 - 200) / 2);
  for (TSystemMetric m : {smMaximizedWidth, smMaximizedHeight, smSizeFrameX, smSizeFrameY})
    Screen()->SetSystemMetric(m, -1);

  // The first panel keeps the notice from its child; the second passes it.
  auto* keeps = Add<TPanel>(&form_, alNone, 10, 10);
  auto* inner = Add<TPanel>(keeps, alNone, 5, 5);
  auto* passes = Add<TPanel>(&form_, alNone, 10, 10);
  auto* reached = Add<TPanel>(passes, alNone, 5, 5);
  struct Log {
    std::vector<TObject*> got;
    TObject* stopper = nullptr;
    void Hear(TComEvent& event) {
      auto* m = static_cast<TMessage*>(event.Data);
      if (m->Msg != CM_RESIZERESET) return;
      got.push_back(EventObject(event));
      if (EventObject(event) == stopper) m->Result = 1;
    }
  } log{{}, keeps};
  for (TPanel* p : {keeps, inner, passes, reached})
    InstallEventHandler(p, kEvControlMessage, TComEventHandler::Bind<&Log::Hear>(&log));
  SendResizeResetNotification(&form_);
  EXPECT_EQ(log.got, (std::vector<TObject*>{keeps, passes, reached}));
}

}  // namespace
