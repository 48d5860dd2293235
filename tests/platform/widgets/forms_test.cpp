/*
 * Runs forms, the application object and the screen object on real Qt widgets and event loops, and
 * checks what they show, return and report. A recorder class appends one word per event to a
 * shared list, so the tests compare the order of events as well as their number. Where a call
 * blocks in its own loop, as ShowModal, Run and MessageBox do, the step that ends it is queued on
 * a zero-delay timer beforehand. Handlers on the application, the main form pointer and the
 * message box hook outlast a single test, so a test that sets one puts it back before it ends.
 */
#include "platform/widgets/forms.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "core/idle/idle.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "lib/progress/status_line.h"
#include "platform/os/clipboard.h"
#include "platform/os/ticks.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/deadline.h"
#include "tests/support/idle_loop.h"
#include "widgets_fixture.h"

namespace {

class FormWatcher : public TObject {
 public:
  std::vector<std::string> calls;
  bool canClose = true;
  TCloseAction action = caHide;
  std::string exceptionText;
  TObject* exceptionSender = nullptr;
  // Number of terminate requests still to be refused. It is counted down on every request, so with
  // 1 the first request is refused and the second goes through.
  int keepRunning = 0;

  // Claims the event only when it refuses. An allowed query stays unhandled and goes on to
  // OnCloseQuery; a refused one ends here, and OnCloseQuery is not called.
  void hnd_CloseQuery(TComEvent& event) {
    calls.push_back("query");
    static_cast<TEvent_Form_CloseQuery*>(event.Data)->CanClose = canClose;
    event.Handled = !canClose;
  }
  // Leaves the bool alone, so the answer given on the bus stands.
  void OnCloseQuery(TObject*, bool&) { calls.push_back("OnCloseQuery"); }
  void hnd_Close(TComEvent& event) {
    calls.push_back("close");
    static_cast<TEvent_Form_Close*>(event.Data)->Action = action;
  }
  // Logs the action it finds and sets none, so the number shows what hnd_Close wrote into the same
  // record: caNone reads as 0, caHide as 1.
  void hnd_AppClose(TComEvent& event) {
    calls.push_back("app close " +
                    std::to_string(static_cast<TEvent_Form_Close*>(event.Data)->Action));
  }
  void OnShow(TObject*) { calls.push_back("OnShow"); }
  void hnd_Exception(TComEvent& event) {
    auto* d = static_cast<TEvent_App_Exception*>(event.Data);
    // Copied into a string of the watcher, because the test compares it after the click has
    // returned.
    exceptionText = d->E->Message();
    exceptionSender = d->Sender;
    event.Handled = true;
  }
  void OnClickRaises(TObject*) { throw EConvertError("Неверная дата заезда"); }
  void OnClickAborts(TObject*) { throw EAbort("silent"); }
  void OnClickAbortsLogged(TObject*) {
    EAbort e("logged");
    // The flag is set on a named object before the throw, since throw copies that object and the
    // flag travels with the copy. It is what makes this abort reported, where the one in
    // OnClickAborts stays silent.
    e.SetExceptionFlag(0, true);
    throw e;
  }
  void hnd_Terminate(TComEvent& event) {
    // The event data is a bool that asks the application to go on. It is written only for a
    // refusal, while the call is logged either way.
    if (keepRunning-- > 0) *static_cast<bool*>(event.Data) = true;
    calls.push_back("terminate");
  }
  void hnd_Tab(TComEvent& event) {
    calls.push_back("tab");
    event.Handled = true;
  }
};

}  // namespace

class FormsTest : public WidgetsTest {};

TEST_F(FormsTest, ACloseQueryVetoKeepsTheFormOpen) {
  TForm form;
  FormWatcher w;
  form.SetOnShow(TNotifyEvent::Bind<&FormWatcher::OnShow>(&w));
  form.SetOnCloseQuery(TCloseQueryEvent::Bind<&FormWatcher::OnCloseQuery>(&w));
  InstallEventHandler(&form, kEvFormCloseQuery,
                      TComEventHandler::Bind<&FormWatcher::hnd_CloseQuery>(&w));
  form.Show();
  w.canClose = false;
  form.Close();
  EXPECT_TRUE(form.Widget()->isVisible());
  EXPECT_EQ(w.calls, (std::vector<std::string>{"OnShow", "query"}));

  // Asked again, and allowed: the close event and its application-level twin
  // see one record, and the action decides.
  w.calls.clear();
  w.canClose = true;
  // With caNone the form stays visible although the query allowed the closing, and the log gets
  // its first four entries. The second Close, with caHide, adds the other four and hides the form.
  w.action = caNone;
  InstallEventHandler(&form, kEvFormClose, TComEventHandler::Bind<&FormWatcher::hnd_Close>(&w));
  InstallAppEventHandler(kEvAppFormClose, TComEventHandler::Bind<&FormWatcher::hnd_AppClose>(&w));
  form.Close();
  EXPECT_TRUE(form.Widget()->isVisible());
  w.action = caHide;
  form.Close();
  EXPECT_FALSE(form.Widget()->isVisible());
  EXPECT_EQ(w.calls, (std::vector<std::string>{"query", "OnCloseQuery", "close", "app close 0",
                                               "query", "OnCloseQuery", "close", "app close 1"}));
  // This handler sits on the application and points at the local watcher, so it has to go before
  // the watcher does.
  RemoveAppEventHandler(kEvAppFormClose, TComEventHandler::Bind<&FormWatcher::hnd_AppClose>(&w));
}

TEST_F(FormsTest, TheWindowsCloseButtonAsksTheForm) {
  TForm form;
  FormWatcher w;
  w.canClose = false;
  InstallEventHandler(&form, kEvFormCloseQuery,
                      TComEventHandler::Bind<&FormWatcher::hnd_CloseQuery>(&w));
  form.Show();
  // Closes the Qt widget itself and not through TForm::Close. The refusal has to travel back to
  // Qt, or the widget would hide.
  form.Widget()->close();
  EXPECT_TRUE(form.Widget()->isVisible());
  EXPECT_EQ(w.calls, std::vector<std::string>{"query"});
}

TEST_F(FormsTest, ExceptionsOfHandlersReachTheApplication) {
  FormWatcher w;
  struct Case {
    const char* what;
    TNotifyEvent handler;
    // Empty means that nothing may be reported, neither a text nor a sender.
    std::string reported;
  };
  const Case cases[] = {
      {"an error", TNotifyEvent::Bind<&FormWatcher::OnClickRaises>(&w), "Неверная дата заезда"},
      {"a silent abort", TNotifyEvent::Bind<&FormWatcher::OnClickAborts>(&w), ""},
      {"an abort marked for the log", TNotifyEvent::Bind<&FormWatcher::OnClickAbortsLogged>(&w),
       "logged"},
  };
  InstallAppEventHandler(kEvAppException, TComEventHandler::Bind<&FormWatcher::hnd_Exception>(&w));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm form;
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetOnClick(c.handler);
    // The watcher serves all the cases. Without the reset the silent abort, which comes second,
    // would still show the text and sender of the first case.
    w.exceptionText.clear();
    w.exceptionSender = nullptr;
    // The handler throws while Qt delivers the click. The exception has to be caught before it
    // gets back into Qt code, so click() returns normally in every case.
    static_cast<QPushButton*>(button->Widget())->click();
    EXPECT_EQ(w.exceptionText, c.reported);
    EXPECT_EQ(w.exceptionSender, c.reported.empty() ? nullptr : button);
  }
  RemoveAppEventHandler(kEvAppException, TComEventHandler::Bind<&FormWatcher::hnd_Exception>(&w));
}

TEST_F(FormsTest, TheTabKeyGoesThroughTheBusBeforeMovingOn) {
  TForm form;
  auto* first = new TEdit(&form);
  auto* second = new TEdit(&form);
  first->SetParent(&form);
  second->SetParent(&form);
  form.Show();
  // Qt gives the keyboard focus only to a widget of the active window, so the form is made active
  // before SetFocus.
  QApplication::setActiveWindow(form.Widget());
  first->SetFocus();
  form.TabKey(first, false);
  EXPECT_TRUE(second->Focused());
  // The second edit is the last one, so moving on from it wraps round to the first.
  form.TabKey(second, false);
  EXPECT_TRUE(first->Focused());
  FormWatcher w;
  InstallEventHandler(first, kEvFormTab, TComEventHandler::Bind<&FormWatcher::hnd_Tab>(&w));
  // The same call moved the focus earlier. Now the handler claims the event, and the focus stays
  // where it was.
  form.TabKey(first, false);
  EXPECT_TRUE(first->Focused());
  EXPECT_EQ(w.calls, std::vector<std::string>{"tab"});
}

TEST_F(FormsTest, AModalFormEndsWithItsButtonsAnswer) {
  TForm form;
  auto* ok = new TButton(&form);
  ok->SetParent(&form);
  ok->SetModalResult(mrOk);
  // Queued before ShowModal, because nothing after that call runs until the form is answered. The
  // click lands inside the modal loop, hands the button's mrOk to the form and so ends the loop.
  QTimer::singleShot(0, ok->Widget(), [ok] { static_cast<QPushButton*>(ok->Widget())->click(); });
  Deadline deadline;
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(deadline.Expired());
  EXPECT_FALSE(form.Widget()->isVisible());
}

TEST_F(FormsTest, TheScreenKnowsTheRunningModalFormsAndNestedProcessing) {
  TForm outer, inner;
  struct Seen {
    int level = -1;
    TCustomForm* focused = nullptr;
    bool modal = false, processing = false;
  } seenInner, seenOuter;
  EXPECT_EQ(Screen()->ModalLevel(), 0);
  EXPECT_FALSE(outer.Modal());
  // The outer timer fires inside outer.ShowModal at level 1 and opens the inner form from there,
  // which makes level 2. The inner timer answers mrOk, inner.ShowModal returns, and only then is
  // the outer form answered with mrCancel. The locals may be captured by reference because both
  // modal calls return before the test goes on.
  QTimer::singleShot(0, outer.Widget(), [&] {
    seenOuter = {Screen()->ModalLevel(), Screen()->FocusedForm(), outer.Modal(), false};
    QTimer::singleShot(0, inner.Widget(), [&] {
      // Assigns the whole record, processing included, so it has to come before the timer that
      // sets processing to true.
      seenInner = {Screen()->ModalLevel(), Screen()->FocusedForm(), inner.Modal(), false};
      // Queued right before ProcessMessages so that it fires within that call, the one moment when
      // the flag should be true.
      QTimer::singleShot(0, [&] { seenInner.processing = IsInProcessMessages(); });
      Application()->ProcessMessages();
      inner.SetModalResult(mrOk);
    });
    inner.ShowModal();
    outer.SetModalResult(mrCancel);
  });
  Deadline deadline;
  EXPECT_EQ(outer.ShowModal(), mrCancel);
  EXPECT_FALSE(deadline.Expired());
  EXPECT_EQ(seenOuter.level, 1);
  EXPECT_EQ(seenOuter.focused, &outer);
  EXPECT_TRUE(seenOuter.modal);
  EXPECT_EQ(seenInner.level, 2);
  EXPECT_EQ(seenInner.focused, &inner);
  EXPECT_TRUE(seenInner.modal);
  EXPECT_TRUE(seenInner.processing);
  EXPECT_FALSE(IsInProcessMessages());
  EXPECT_EQ(Screen()->ModalLevel(), 0);
}

TEST_F(FormsTest, IdleClientsRunWhenTheLoopGoesIdle) {
  int runs = 0;
  QEventLoop loop;
  // Quits its own loop: QCoreApplication::exit would leave every later
  // loop of the thread quitting at once.
  struct Work {
    int* runs;
    QEventLoop* loop;
    void Run() {
      if (++*runs == 3) loop->quit();
    }
  } work{&runs, &loop};
  // Declared after the loop and the work it calls, so it is destroyed before them and cannot reach
  // them once they are gone.
  Owned<TIdleClient> client =
      MakeOwned<TIdleClient>(Application()->IdleManager(), TIdleMethod::Bind<&Work::Run>(&work));
  EXPECT_TRUE(RunLoopWithin(loop, 5000));
  EXPECT_EQ(runs, 3);

  // Without work waiting the driver says so, and nothing keeps waking the loop.
  client->Enabled = false;
  EXPECT_FALSE(Application()->Idle());
  client->Enabled = true;
  EXPECT_TRUE(Application()->Idle());
}

// Idle work that waits on a manual clock, and the idle passes of the loop.
struct Sleeper {
  void hnd_Pass(TComEvent&) { ++passes; }
  // With the clock at 1000 this asks for 61000, the value NextIdleDue is checked against.
  void Wait() { client->Wait(os::TickCount() + 60000); }
  void Due() {
    ++runs;
    loop->quit();
  }
  // Filled in after the client is made, since the client needs the bound method first. Wait uses
  // it, so it has to be set before the loop runs.
  TIdleClient* client = nullptr;
  QEventLoop* loop = nullptr;
  int passes = 0;
  int runs = 0;
};

TEST_F(FormsTest, TheLoopSleepsUntilTheEarliestIdleWorkIsDue) {
  os::ManualClock clock(1000);
  os::ScopedClock useClock(&clock);
  Sleeper sleeper;
  QEventLoop loop;
  sleeper.loop = &loop;
  TComEventHandler count = TComEventHandler::Bind<&Sleeper::hnd_Pass>(&sleeper);
  InstallEventHandler(Application(), kEvAppIdle, count);

  // A client waiting out a delay does no work: the loop does not keep
  // waking for it (a handful of passes where a spinning loop makes
  // thousands).
  Owned<TIdleClient> waiting = MakeOwned<TIdleClient>(Application()->IdleManager(),
                                                      TIdleMethod::Bind<&Sleeper::Wait>(&sleeper));
  sleeper.client = waiting.get();
  // This timer follows real time while the manual clock stands still at 1000. The loop therefore
  // spends its 300 ms with the client's delay never running out.
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GE(sleeper.passes, 1);
  EXPECT_LE(sleeper.passes, 5);
  EXPECT_EQ(Application()->NextIdleDue(), 61000u);

  // A gated client runs when its period is over, with no other event to
  // wake the loop: the clock moves on another thread, and the loop wakes
  // by itself. The deadline fails the test instead of hanging it.
  Owned<TIdleClient> gated = MakeOwned<TIdleClient>(Application()->IdleManager(),
                                                    TIdleMethod::Bind<&Sleeper::Due>(&sleeper));
  // The first client still waits for 61000, so the loop has to wake for the earlier of the two
  // times and not for the one it already knew.
  new ThIdleClient_TimeOut(gated.get(), 200);
  ClockMover later(clock, 200);
  bool inTime = RunLoopWithin(loop, 5000);
  // These are EXPECT and not ASSERT checks, so a failure still reaches the removal of the handler
  // below.
  EXPECT_EQ(sleeper.runs, 1);
  EXPECT_TRUE(inTime);
  RemoveEventHandler(Application(), kEvAppIdle, count);
}

TEST_F(FormsTest, ATerminateHandlerCanKeepTheApplicationRunning) {
  FormWatcher w;
  w.keepRunning = 1;
  InstallAppEventHandler(kEvAppTerminate, TComEventHandler::Bind<&FormWatcher::hnd_Terminate>(&w));
  QTimer::singleShot(0, [] { Application()->Terminate(); });
  // Queues its request through a second timer, so that it comes in a later turn of the loop than
  // the first. The first request takes keepRunning from 1 to 0 and is refused; the second finds 0
  // and lets Run return.
  QTimer::singleShot(0, [] { QTimer::singleShot(0, [] { Application()->Terminate(); }); });
  Application()->Run();
  EXPECT_EQ(w.calls, (std::vector<std::string>{"terminate", "terminate"}));
  RemoveAppEventHandler(kEvAppTerminate, TComEventHandler::Bind<&FormWatcher::hnd_Terminate>(&w));
}

TEST_F(FormsTest, MessageBoxesAreDesktopDialogs) {
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("Delete")));
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(MessageBox("Delete the booking?", kMbKindConfirmation | kMbYesNo), kMbResultNo);
}

TEST_F(FormsTest, ClipboardTextIsTheDesktops) {
  // The length is given because the data holds its own closing zero: 8 characters of one byte each
  // and the zero make 9. Built from the bare literal, the string would stop before the zero.
  os::CurrentClipboard()->Replace({{os::kClipboardText, std::string("Номер 12\0", 9)}});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"Номер 12"));
  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"Счёт"));
  std::string bytes;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardText, &bytes));
  EXPECT_EQ(bytes, std::string("Счёт\0", 5));
  // Code page 1251 has no such character, so Get fails instead of handing out a changed text.
  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"中"));
  EXPECT_FALSE(os::CurrentClipboard()->Get(os::kClipboardText, &bytes));
}

TEST_F(FormsTest, TheStatusLineIsTheMainFormsStatusBar) {
  TForm form;
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  Application()->SetMainForm(&form);
  TStatusLockHandle lock = nullptr;
  // Fills in the handle that UnLockStatusLine needs to take the text away again. The bar shows the
  // text with a space in front.
  LockStatusLine("Идёт пересчёт", lock);
  EXPECT_EQ(bar->SimpleText(), " Идёт пересчёт");
  UnLockStatusLine(lock);
  EXPECT_EQ(bar->SimpleText(), "");
  // The form is a local, so the application must let go of it before it is destroyed.
  Application()->SetMainForm(nullptr);
}

TEST_F(FormsTest, ALongerStatusTextIsShownWholeBeforeTheLayoutRunsAgain) {
  TForm form;
  form.SetBounds(0, 0, 400, 120);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  bar->SetAlign(alBottom);
  bar->SetSimpleText("Запись 1 из 23");
  form.Show();
  // Lays the label out for the first text, of 14 characters. The next one has 15 and no events are
  // processed after it, so the label has to widen within SetSimpleText itself.
  QCoreApplication::processEvents();
  // A window drawn right after a move shows the line as it now reads.
  bar->SetSimpleText("Запись 23 из 23");
  auto* label = bar->Widget()->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
}

TEST_F(FormsTest, ANewFormIsAnnouncedOnTheMainFormBeforeItJoinsTheScreen) {
  struct Seen {
    TObject* form = nullptr;
    int countThen = -1;
    void hnd(TComEvent& event) {
      form = static_cast<TObject*>(event.Data);
      // Read during the event, because afterwards the count would already include the new form.
      countThen = Screen()->FormCount();
    }
  } seen;
  TForm main;
  Application()->SetMainForm(&main);
  // Installed before the dialog exists, since the announcement comes while it is being
  // constructed.
  InstallEventHandler(&main, kEvScreenAddForm, TComEventHandler::Bind<&Seen::hnd>(&seen));
  int before = Screen()->FormCount();
  {
    TForm dialog;
    EXPECT_EQ(seen.form, &dialog);
    EXPECT_EQ(seen.countThen, before);
    EXPECT_EQ(Screen()->FormCount(), before + 1);
  }
  EXPECT_EQ(Screen()->FormCount(), before);
  Application()->SetMainForm(nullptr);
}

namespace {
// Global because the box procedure is a plain function and gets no pointer to the test's data.
std::vector<std::string> gShownTexts;
int CaptureBox(const std::string& text, int, int) {
  gShownTexts.push_back(text);
  return kMbResultOk;
}
}  // namespace

// An error without a message never shows as an empty box: it names its
// kind and where it came from; one with a message shows that.
TEST_F(FormsTest, AnErrorWithoutTextNamesItsOrigin) {
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = CaptureBox;
  gShownTexts.clear();
  TForm form;
  form.SetName("frmPredReg");
  auto* scan = new TButton(&form);
  scan->SetName("btnScan");
  // Being generic, it throws the error with its own type; a parameter of type Exception would cut
  // EInvalidOperation down to its base and lose the name the text needs. HandleException gets only
  // the sender, so it has to be called inside the catch block, while the error is still the
  // current one.
  const auto fail = [&](auto error, TObject* sender) {
    try {
      throw error;
    } catch (...) {
      Application()->HandleException(sender);
    }
  };
  fail(EInvalidOperation(""), scan);
  // Blanks and line ends alone count as no message, and without a sender the origin is given as
  // unknown.
  fail(Exception(" \r\n"), nullptr);
  fail(EInvalidOperation("Запись не найдена"), scan);
  // Put back before the ASSERT below, which leaves the test when it fails.
  MessageBoxWindowProc = saved;
  ASSERT_EQ(gShownTexts.size(), 3u);
  EXPECT_EQ(gShownTexts[0],
            "Ошибка EInvalidOperation без описания. Источник: frmPredReg.btnScan (TButton)");
  EXPECT_EQ(gShownTexts[1], "Ошибка Exception без описания. Источник: неизвестен");
  EXPECT_EQ(gShownTexts[2], "Запись не найдена");
}
