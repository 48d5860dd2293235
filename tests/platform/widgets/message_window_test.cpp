// Messages posted to a hidden window arrive from the event loop in order;
// a window's end drops what waits, and a failing window procedure reaches
// the application's exception handling.
#include "platform/widgets/message_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"

namespace {

class MessageWindowTest : public WidgetsTest {};

struct Receiver {
  std::vector<intptr_t> seen;
  std::string reported;
  void WndProc(TMessage& m) {
    if (m.Msg == 2) throw EConvertError("Неверный номер комнаты");
    seen.push_back(m.LParam);
  }
  void hnd_Exception(TComEvent& event) {
    reported = static_cast<TEvent_App_Exception*>(event.Data)->E->Message();
    event.Handled = true;
  }
};

TEST_F(MessageWindowTest, PostedMessagesArriveLaterAndDieWithTheWindow) {
  Receiver r;
  auto wndProc = TMessageWindow::TWndMethod::Bind<&Receiver::WndProc>(&r);
  {
    TMessageWindow window(wndProc);
    window.PostMessage(1, 0, 10);
    window.PostMessage(1, 0, 20);
    EXPECT_TRUE(r.seen.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(r.seen, (std::vector<intptr_t>{10, 20}));

    auto h = TComEventHandler::Bind<&Receiver::hnd_Exception>(&r);
    InstallAppEventHandler(kEvAppException, h);
    window.PostMessage(2, 0, 0);
    QCoreApplication::processEvents();
    RemoveAppEventHandler(kEvAppException, h);
    EXPECT_EQ(r.reported, "Неверный номер комнаты");

    window.PostMessage(1, 0, 30);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(r.seen.size(), 2u);
}

}  // namespace
