#include "uiframework/forms/idle_controllers.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/bus/bus.h"
#include "platform/os/ticks.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/idle_loop.h"
#include "tests/support/idle_worker.h"
#include "tests/support/visual_idle.h"

namespace {

class IdleControllersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartWidgets();
    InstallVisualIdleLayer();
  }
  void TearDown() override { RemoveVisualIdleLayer(); }

  // Root passes until the worker ran or the turns are used up; the runs.
  static int RunsWithin(IdleWorker& worker, int turns = 8) {
    int before = worker.runs;
    for (int i = 0; i < turns && worker.runs == before; ++i) GetIdleManager(nullptr)->Perform();
    return worker.runs - before;
  }
};

TEST_F(IdleControllersTest, ApplicationRootAndControlsUnderTheirParents) {
  EXPECT_EQ(GetIdleManager(nullptr), GetIdleManager(Application()));
  EXPECT_NE(As<TAppIdleController>(FindIdleController(nullptr)), nullptr);
  auto form = MakeOwned<TForm>();
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  auto* edit = new TEdit(form.get());
  edit->SetParent(panel);
  IdleWorker worker(GetIdleManager(edit));
  EXPECT_NE(As<TFormIdleController>(FindIdleController(form.get())), nullptr);
  EXPECT_NE(As<TControlIdleController>(FindIdleController(panel)), nullptr);
  EXPECT_EQ(GetIdleManager(edit)->ProviderClient()->Manager(), GetIdleManager(panel));
  EXPECT_EQ(GetIdleManager(panel)->ProviderClient()->Manager(), GetIdleManager(form.get()));
  EXPECT_EQ(GetIdleManager(form.get())->ProviderClient()->Manager(), GetIdleManager(nullptr));

  EXPECT_EQ(RunsWithin(worker), 0);  // a form is hidden until shown
  form->Show();
  EXPECT_EQ(RunsWithin(worker), 1);
  panel->SetVisible(false);
  EXPECT_EQ(RunsWithin(worker), 0);
  static_cast<TControlIdleController*>(FindIdleController(edit))->SetAlwaysActive(true);
  EXPECT_EQ(RunsWithin(worker), 1);  // runs in the application's manager now
  static_cast<TControlIdleController*>(FindIdleController(edit))->SetAlwaysActive(false);
  EXPECT_EQ(RunsWithin(worker), 0);
  panel->SetVisible(true);
  form->Hide();
  EXPECT_EQ(RunsWithin(worker), 0);
}

TEST_F(IdleControllersTest, ControlWithoutParentMovesUnderItsNewParent) {
  auto form = MakeOwned<TForm>();
  auto* label = new TLabel(nullptr);
  Owned<TLabel> owned(label);
  IdleWorker worker(GetIdleManager(label));
  EXPECT_EQ(GetIdleManager(label)->ProviderClient()->Manager(), GetIdleManager(nullptr));
  EXPECT_EQ(RunsWithin(worker), 1);
  label->SetParent(form.get());  // the form is hidden
  EXPECT_EQ(GetIdleManager(label)->ProviderClient()->Manager(), GetIdleManager(form.get()));
  EXPECT_EQ(RunsWithin(worker), 0);
  label->SetParent(nullptr);
  EXPECT_EQ(RunsWithin(worker), 1);
}

// Inside the modal loop: whose idle work runs while the dialog is up.
struct ModalProbe {
  void Run() {
    if (++turns < 12 && (behind->runs == 0 || inside->runs < 3)) return;
    behindRuns = behind->runs;
    insideRuns = inside->runs;
    dialog->SetModalResult(mrOk);
  }
  TForm* dialog = nullptr;
  IdleWorker* behind = nullptr;
  IdleWorker* inside = nullptr;
  int turns = 0, behindRuns = -1, insideRuns = -1;
};

TEST_F(IdleControllersTest, ModalDialogStopsTheWindowsBehindItButNotItsOwnFrames) {
  auto main = MakeOwned<TForm>();
  main->Show();
  auto dialog = MakeOwned<TForm>();
  auto* frame = new TFrame(dialog.get());
  frame->SetParent(dialog.get());
  IdleWorker behind(GetIdleManager(main.get()));
  IdleWorker inside(GetIdleManager(frame));
  EXPECT_EQ(RunsWithin(behind), 1);
  behind.runs = 0;
  ModalProbe probe{dialog.get(), &behind, &inside};
  auto probeClient =
      MakeOwned<TIdleClient>(GetIdleManager(nullptr), TIdleMethod::Bind<&ModalProbe::Run>(&probe));
  // The event loop of the dialog drives the idle passes.
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  probeClient.reset();
  EXPECT_EQ(probe.behindRuns, 0);
  EXPECT_GE(probe.insideRuns, 3);
  EXPECT_EQ(RunsWithin(behind), 1);  // the dialog is gone
}

TEST_F(IdleControllersTest, KeysAndClicksOnControlsEndBackgroundTime) {
  GetIdleManager(nullptr);  // the driver listens from now on
  auto form = MakeOwned<TForm>();
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  SetComeBackgroundTime();
  edit->Perform(kMsgQtEvent + 1, 0, 0);
  EXPECT_TRUE(IsComeBackgroundTime(100000));
  edit->Perform(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(IsComeBackgroundTime(100000));
  SetComeBackgroundTime();
}

// Work that waits for the user's pause, as the filter row's does; the idle
// passes of the application are counted.
struct PauseWaiter {
  void Run() {
    if (!IsComeBackgroundTime(kDelay)) return client->Wait(ComeBackgroundTimeDue(kDelay));
    ++runs;
    loop->quit();
  }
  void hnd_Pass(TComEvent&) { ++passes; }
  static constexpr int32_t kDelay = 1000;
  TIdleClient* client = nullptr;
  QEventLoop* loop = nullptr;
  int runs = 0;
  int passes = 0;
};

TEST_F(IdleControllersTest, WorkWaitingForThePauseLetsTheLoopSleepUntilThen) {
  os::ManualClock clock(5000);
  os::ScopedClock useClock(&clock);
  PauseWaiter waiter;
  QEventLoop loop;
  waiter.loop = &loop;
  Owned<TIdleClient> client = MakeOwned<TIdleClient>(GetIdleManager(nullptr),
                                                     TIdleMethod::Bind<&PauseWaiter::Run>(&waiter));
  waiter.client = client.get();
  TComEventHandler count = TComEventHandler::Bind<&PauseWaiter::hnd_Pass>(&waiter);
  InstallEventHandler(Application(), kEvAppIdle, count);
  NoteUserActivity();

  // Waiting, the work neither runs nor keeps the loop awake: a handful of
  // passes in 300 ms, where a busy loop makes thousands.
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(waiter.runs, 0);
  EXPECT_LE(waiter.passes, 5);
  EXPECT_EQ(Application()->NextIdleDue(), 6001u);

  // The pause comes with no event at all (the clock moves on another
  // thread): the loop wakes by itself and the work runs. The deadline
  // fails the test instead of hanging it.
  clock.Advance(900);
  bool inTime;
  {
    ClockMover later(clock, 101);
    inTime = RunLoopWithin(loop, 5000);
  }
  EXPECT_EQ(waiter.runs, 1);
  EXPECT_TRUE(inTime);
  RemoveEventHandler(Application(), kEvAppIdle, count);
  SetComeBackgroundTime();
}

}  // namespace
