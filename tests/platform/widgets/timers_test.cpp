/*
 * Runs a TTimer on a real Qt event loop until its third tick, then checks that an error thrown
 * from its handler reaches the application's exception event. Ticks holds the handlers of both
 * halves and keeps the tick count, the loop to stop and the reported message.
 */
#include "platform/widgets/timers.h"

#include <QEventLoop>
#include <string>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "tests/support/idle_loop.h"
#include "widgets_fixture.h"

namespace {

struct Ticks {
  int count = 0;
  int stopAfter = 3;
  QEventLoop* loop = nullptr;
  std::string reported;
  void OnTimer(TObject*) {
    // Equality makes the quit happen once, at the third tick; while loop is null, ticks are just
    // counted.
    if (++count == stopAfter && loop != nullptr) loop->quit();
  }
  void OnTimerRaises(TObject*) { throw EError("сбой таймера"); }
  void hnd_Exception(TComEvent& event) {
    reported = static_cast<TEvent_App_Exception*>(event.Data)->E->Message();
    event.Handled = true;
  }
};

class TimersTest : public WidgetsTest {};

TEST_F(TimersTest, TicksWhileEnabledAndHandsErrorsToTheApplication) {
  Ticks ticks;
  auto timer = MakeOwned<TTimer>();
  timer->SetInterval(1);
  timer->SetOnTimer(TNotifyEvent::Bind<&Ticks::OnTimer>(&ticks));
  QEventLoop loop;
  ticks.loop = &loop;
  ASSERT_TRUE(RunLoopWithin(loop, 10000)) << "the third tick never came";
  EXPECT_EQ(ticks.count, 3);
  timer->SetEnabled(false);
  ticks.loop = nullptr;

  TComEventHandler report = TComEventHandler::Bind<&Ticks::hnd_Exception>(&ticks);
  InstallAppEventHandler(kEvAppException, report);
  timer->SetOnTimer(TNotifyEvent::Bind<&Ticks::OnTimerRaises>(&ticks));
  timer->Timer();
  EXPECT_EQ(ticks.reported, "сбой таймера");
  RemoveAppEventHandler(kEvAppException, report);
}

}  // namespace
