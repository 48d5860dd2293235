// The page control with closable tabs, driven by real mouse events on its
// tab bar: the close box, the middle click, dragging tabs, plain sheets and
// a tab-drawing handler.
#include "uiframework/forms/controls/spage_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>

#include "core/bus/bus.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/mouse_input.h"
#include "tests/support/temp_dir.h"

namespace {

class SPageControlTest : public WidgetsTest {
 protected:
  void SetUp() override {
    form_.SetBounds(0, 0, 420, 160);
    pc_ = new TSPageControl(&form_);
    pc_->SetParent(&form_);
    pc_->SetAlign(alClient);
    for (const char* caption : {"Первая", "Вторая", "Третья"}) AddSheet<TSTabSheet>(caption);
    form_.Show();
    QApplication::processEvents();
  }
  template <class Sheet>
  Sheet* AddSheet(const char* caption) {
    auto* sheet = new Sheet(&form_);
    sheet->SetCaption(caption);
    sheet->SetPageControl(pc_);
    return sheet;
  }
  QWidget* W() { return pc_->Widget(); }
  QPoint BoxCentre(int index) {
    auto* sheet = static_cast<TSTabSheet*>(pc_->Pages(index));
    W()->repaint();  // the box is placed when its tab is drawn
    TRect r = sheet->CloseRect();
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  QPoint TabCentre(int index) {
    TRect r = pc_->TabRect(index);
    return QPoint(r.Left + 12, (r.Top + r.Bottom) / 2);
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (int i = 0; i < pc_->PageCount(); ++i) out.push_back(pc_->Pages(i)->Caption());
    return out;
  }

  TForm form_;
  TSPageControl* pc_ = nullptr;
};

TEST_F(SPageControlTest, CloseBoxClosesOnlyWhenReleasedOverIt) {
  const QPoint box = BoxCentre(2);
  const QPoint away = TabCentre(2);
  SendMouse(W(), QEvent::MouseButtonPress, box);
  EXPECT_EQ(pc_->GetCloseButtonMouseDownTab(), pc_->Pages(2));
  EXPECT_TRUE(pc_->ClosePressed());
  EXPECT_EQ(pc_->ActivePageIndex(), 0);  // the press selects nothing
  SendMouse(W(), QEvent::MouseMove, away);
  EXPECT_FALSE(pc_->ClosePressed());
  SendMouse(W(), QEvent::MouseMove, box);
  EXPECT_TRUE(pc_->ClosePressed());  // pressed again when back over the box
  SendMouse(W(), QEvent::MouseMove, away);
  SendMouse(W(), QEvent::MouseButtonRelease, away);
  EXPECT_EQ(pc_->PageCount(), 3);
  EXPECT_EQ(pc_->GetCloseButtonMouseDownTab(), nullptr);

  ClickAt(W(), BoxCentre(1));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Первая", "Третья"}));
  EXPECT_EQ(pc_->ActivePageIndex(), 0);
}

TEST_F(SPageControlTest, MiddleClickClosesWithoutSelectingAndHandlersDecide) {
  std::vector<int> asked;
  struct Refuse {
    std::vector<int>* asked;
    void Close(TComEvent& e) {
      asked->push_back(*static_cast<int*>(e.Data));
      e.Handled = true;  // the owner closes its own way: here, not at all
    }
  } refuse{&asked};
  auto handler = TComEventHandler::Bind<&Refuse::Close>(&refuse);
  InstallEventHandler(pc_, kEvSPageControlClosePage, handler);
  SendMouse(W(), QEvent::MouseButtonPress, TabCentre(1), Qt::MiddleButton);
  SendMouse(W(), QEvent::MouseButtonRelease, TabCentre(1), Qt::MiddleButton);
  EXPECT_EQ(asked, std::vector<int>{1});
  EXPECT_EQ(pc_->PageCount(), 3);
  RemoveEventHandler(pc_, kEvSPageControlClosePage, handler);

  TTabSheet* first = pc_->Pages(0);
  SendMouse(W(), QEvent::MouseButtonPress, TabCentre(1), Qt::MiddleButton);
  SendMouse(W(), QEvent::MouseButtonRelease, TabCentre(1), Qt::MiddleButton);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Первая", "Третья"}));
  EXPECT_EQ(pc_->ActivePage(), first);
}

TEST_F(SPageControlTest, DraggingATabMovesIt) {
  QTabBar* bar = static_cast<QTabWidget*>(W())->tabBar();
  const QPoint from = TabCentre(0), to = TabCentre(2);
  SendMouse(W(), QEvent::MouseButtonPress, from);
  for (int step = 1; step <= 10; ++step)
    SendMouse(W(), QEvent::MouseMove, from + (to - from) * step / 10);
  SendMouse(W(), QEvent::MouseButtonRelease, to);
  QApplication::processEvents();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Вторая", "Третья", "Первая"}));
  EXPECT_EQ(pc_->ActivePage()->Caption(), "Первая");
  EXPECT_EQ(bar->count(), 3);
}

TEST_F(SPageControlTest, PlainSheetsAndDrawingHandlersGetNoBox) {
  TTabSheet* plain = AddSheet<TTabSheet>("Простая");
  QTabBar* bar = static_cast<QTabWidget*>(W())->tabBar();
  EXPECT_EQ(bar->tabButton(3, QTabBar::RightSide), nullptr);
  EXPECT_NE(bar->tabButton(0, QTabBar::RightSide), nullptr);
  EXPECT_EQ(plain->Caption(), "Простая");
  EXPECT_EQ(pc_->Pages(0)->Caption(), "Первая");  // captions stay as they were
  SendMouse(W(), QEvent::MouseButtonPress, TabCentre(3));
  SendMouse(W(), QEvent::MouseButtonRelease, TabCentre(3));
  EXPECT_EQ(pc_->PageCount(), 4);
  EXPECT_EQ(pc_->ActivePage(), plain);

  TempDir dir;
  QImage boxes = W()->grab().toImage();
  boxes.save(QString::fromStdString(dir / "closable_tabs.png"));

  int drawn = 0;
  struct Drawer {
    int* drawn;
    void Draw(TObject*, TCanvas*, int, const TRect&, bool) { ++*drawn; }
  } drawer{&drawn};
  const QPoint box = BoxCentre(1);
  pc_->SetOnDrawTab(TDrawTabEvent::Bind<&Drawer::Draw>(&drawer));
  W()->repaint();
  EXPECT_GE(drawn, 4);
  EXPECT_EQ(bar->tabButton(0, QTabBar::RightSide), nullptr);
  EXPECT_EQ(static_cast<TSTabSheet*>(pc_->Pages(1))->CloseRect().Right, 0);
  ClickAt(W(), box);
  EXPECT_EQ(pc_->PageCount(), 4);
}

}  // namespace
